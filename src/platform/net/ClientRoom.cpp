/*
 * Looks up members and objects in the room copy and keeps its view bookkeeping consistent. An
 * object's views are indexed on arrival and unindexed on removal, and both mark the cached list of
 * controlled views stale. A local destroy moves the views into the reserved set until
 * settleDestroy() releases them.
 */
#include "platform/net/ClientRoom.h"

namespace brix::net {

const RoomMember* ClientRoom::member(PlayerRef p) const {
    for (const RoomMember& m : members_)
        if (m.player == p) return &m;
    return nullptr;
}

RoomMember* ClientRoom::memberMutable(int32_t actor) {
    for (RoomMember& m : members_)
        if (m.player.actor == actor) return &m;
    return nullptr;
}

// Every indexed view must name a stored object, since at() throws otherwise.
const NetObject* ClientRoom::objectByView(int32_t viewId) const {
    auto it = viewIndex_.find(viewId);
    return it == viewIndex_.end() ? nullptr : &objects_.at(it->second);
}

// Falls back to the master for room-owned objects and for owners who are absent or inactive.
PlayerRef ClientRoom::controllerOf(const NetObject& o) const {
    if (!o.roomOwned) {
        const RoomMember* owner = member(o.owner);
        if (owner && !owner->inactive) return o.owner;
    }
    return master_;
}

const std::vector<int32_t>& ClientRoom::controlledViews() const {
    if (controlledStale_) {
        controlled_.clear();
        for (const auto& [id, o] : objects_)
            if (controllerOf(o) == local_) controlled_.insert(controlled_.end(), o.viewIds.begin(), o.viewIds.end());
        controlledStale_ = false;
    }
    return controlled_;
}

void ClientRoom::addObject(NetObject o) {
    controlledStale_ = true;
    // The list must not be empty. With views 7 and 8, both are indexed to object 7.
    int32_t id = o.viewIds.front();
    for (int32_t v : o.viewIds) {
        viewIndex_[v] = id;
        reserved_.erase(v);
    }
    objects_[id] = std::move(o);
}

void ClientRoom::removeObject(int32_t objectId) {
    auto it = objects_.find(objectId);
    if (it == objects_.end()) {
        reserved_.erase(objectId);
        return;
    }
    controlledStale_ = true;
    for (int32_t v : it->second.viewIds) {
        viewIndex_.erase(v);
        reserved_.erase(v);
        sentStates_.forget(v);
        knownStates_.erase(v);
    }
    objects_.erase(it);
}

void ClientRoom::destroyLocally(int32_t objectId) {
    auto it = objects_.find(objectId);
    if (it == objects_.end()) return;
    // Copied first because removeObject() erases the object, and reserved only afterwards because
    // it also clears reservations.
    std::vector<int32_t> views = it->second.viewIds;
    removeObject(objectId);
    reserved_.insert(views.begin(), views.end());
    pendingDestroys_[objectId] = std::move(views);
}

void ClientRoom::settleDestroy(int32_t objectId) {
    auto it = pendingDestroys_.find(objectId);
    if (it == pendingDestroys_.end()) return;
    // Views that came back with a restored object are its own again, not reservations.
    for (int32_t v : it->second)
        if (!viewIndex_.count(v)) reserved_.erase(v);
    pendingDestroys_.erase(it);
}

} // namespace brix::net
