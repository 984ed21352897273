/*
 * Keeps a room's members, objects and replay log in step, and answers the questions asked before
 * they change. A spawn enters through addObject and a call through addBufferedCall; entries join
 * and leave the log together with a call to account, which adjusts the totals and the sender's
 * share. The add functions check no limits, so spawnRefusal or callRefusal has to be asked first;
 * both only compute. The view index leads from a view id to the object's id, which is its first
 * view. checkInvariants recounts all this from the log and the objects and compares it with the
 * kept counters.
 */
#include "platform/net/ServerRoom.h"

#include "platform/net/NetLimits.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace brix::net {

ServerMember& ServerRoom::addMember(ServerMember m) {
    // Inserting at the lower bound keeps members sorted by actor, which lowestActive relies on.
    // The returned reference, like the pointers from member(), holds only until members_ next
    // changes.
    auto it = std::lower_bound(members_.begin(), members_.end(), m.actor,
                               [](const ServerMember& a, int32_t actor) { return a.actor < actor; });
    return *members_.insert(it, std::move(m));
}

void ServerRoom::removeMember(int32_t actor) {
    std::erase_if(members_, [&](const ServerMember& m) { return m.actor == actor; });
}

ServerMember* ServerRoom::member(int32_t actor) {
    for (ServerMember& m : members_)
        if (m.actor == actor) return &m;
    return nullptr;
}

const ServerMember* ServerRoom::member(int32_t actor) const {
    // The other overload only searches, so casting const away changes nothing, and the result is
    // const again.
    return const_cast<ServerRoom*>(this)->member(actor);
}

ServerMember* ServerRoom::memberByUser(std::string_view userId) {
    for (ServerMember& m : members_)
        if (m.userId == userId) return &m;
    return nullptr;
}

bool ServerRoom::isActive(int32_t actor) const {
    const ServerMember* m = member(actor);
    return m && !m->inactive;
}

int ServerRoom::activeCount() const {
    return static_cast<int>(
        std::count_if(members_.begin(), members_.end(), [](auto& m) { return !m.inactive; }));
}

int32_t ServerRoom::lowestActive() const {
    // Members are sorted by actor, so the first active one has the lowest number. Numbers start at
    // 1, which leaves 0 free to mean nobody.
    for (const ServerMember& m : members_)
        if (!m.inactive) return m.actor;
    return 0;
}

bool ServerRoom::full() const {
    // Slots count inactive members too, so someone who may rejoin still takes a place. A
    // maxPlayers of 0 leaves only the general slot limit.
    if (slotCount() >= kMaxRoomSlots) return true;
    return maxPlayers > 0 && slotCount() >= maxPlayers;
}

const ServerObject* ServerRoom::objectByView(int32_t viewId) const {
    auto it = viewIndex_.find(viewId);
    if (it == viewIndex_.end()) return nullptr;
    // at() throws if the index names a missing object, so addObject and removeObject must change
    // the index and the objects together.
    return &objects_.at(it->second);
}

int32_t ServerRoom::controllerOf(const ServerObject& o) const {
    // A room-owned object goes to the master even while the actor that spawned it is active.
    if (!o.roomOwned && isActive(o.owner)) return o.owner;
    return master;
}

// A spawn entry does not record how many views it brought, so the object is passed along with it;
// calls pass null. On removal this means accounting while the object still exists.
void ServerRoom::account(const ReplayEntry& e, const ServerObject* spawned, bool add) {
    // The counters are unsigned: a removal must take off exactly what was added, or they wrap
    // round to huge values.
    auto apply = [add](size_t& v, size_t n) { v = add ? v + n : v - n; };
    apply(replayBytes_, e.bytes.size());
    ReplayShare& share = shares_[e.sender];
    if (e.spawn) {
        apply(share.views, spawned ? spawned->viewIds.size() : 0);
        apply(share.spawnBytes, e.bytes.size());
    } else {
        apply(share.calls, 1);
        apply(share.callBytes, e.bytes.size());
        apply(callCount_, 1);
        apply(callBytes_, e.bytes.size());
    }
    // A share that falls to zero is erased, so shares_ lists only actors with something in the
    // log. checkInvariants compares the number of shares and would report a leftover.
    if (!add && share.calls == 0 && share.callBytes == 0 && share.views == 0 && share.spawnBytes == 0)
        shares_.erase(e.sender);
}

void ServerRoom::addObject(ServerObject o, std::vector<uint8_t> spawnBytes) {
    // The object needs at least one view id, and its first must not be in use: emplace below would
    // keep the existing object while the log gained a second spawn.
    int32_t id = o.viewIds.front();
    for (int32_t v : o.viewIds)
        viewIndex_[v] = id;
    ReplayEntry e{true, id, o.roomOwned ? 0 : o.owner, {}, std::move(spawnBytes)};
    // Accounting reads the sizes of both the entry and the object, so it comes before either is
    // moved away.
    account(e, &o, true);
    replay_.push_back(std::move(e));
    objects_.emplace(id, std::move(o));
}

void ServerRoom::removeObject(int32_t objectId) {
    auto it = objects_.find(objectId);
    if (it == objects_.end()) return;
    // These references point into the map, so the log and the index are cleaned first and the
    // object is erased last.
    const ServerObject& o = it->second;
    const std::vector<int32_t>& views = o.viewIds;
    std::erase_if(replay_, [&](const ReplayEntry& e) {
        // With views 5 and 6, this drops the spawn stored under 5 and the calls addressed to 5 or
        // 6. The predicate runs once per entry, so each dropped entry is accounted for once.
        bool drop =
            e.spawn ? e.viewId == objectId : std::find(views.begin(), views.end(), e.viewId) != views.end();
        if (drop) account(e, &o, false);
        return drop;
    });
    for (int32_t v : views)
        viewIndex_.erase(v);
    objects_.erase(it);
}

std::vector<int32_t> ServerRoom::objectsOwnedBy(int32_t actor) const {
    std::vector<int32_t> ids;
    for (const auto& [id, o] : objects_)
        if (!o.roomOwned && o.owner == actor) ids.push_back(id);
    return ids;
}

std::vector<int32_t> ServerRoom::usedViewIds() const {
    std::vector<int32_t> ids;
    ids.reserve(viewIndex_.size());
    for (const auto& [id, o] : objects_)
        ids.insert(ids.end(), o.viewIds.begin(), o.viewIds.end());
    return ids;
}

ReplayShare ServerRoom::shareOf(int32_t actor) const {
    auto it = shares_.find(actor);
    return it == shares_.end() ? ReplayShare{} : it->second;
}

std::string ServerRoom::spawnRefusal(int32_t owner, size_t views, size_t bytes) const {
    ReplayShare s = shareOf(owner);
    // The room's own objects, under owner 0, have a separate byte limit and no view limit of their
    // own; the room-wide view limit covers them and the members' objects alike. Landing exactly on
    // a limit still fits.
    size_t maxBytes = owner == 0 ? kMaxRoomSpawnBytes : kMaxSpawnBytesPerMember;
    if (owner != 0 && s.views + views > kMaxViewsPerMember)
        return "a member may hold at most " + std::to_string(kMaxViewsPerMember) + " views";
    if (s.spawnBytes + bytes > maxBytes)
        return "spawns of " + std::string(owner == 0 ? "the room" : "this member") + " exceed " +
               std::to_string(maxBytes) + " bytes";
    if (viewCount() + views > kMaxRoomViews) return "room holds too many objects";
    return {};
}

std::string ServerRoom::callRefusal(int32_t sender, int32_t viewId, std::string_view method, size_t bytes,
                                    bool replaces) const {
    // Works on copies of the counters, so asking changes nothing.
    ReplayShare mine = shareOf(sender);
    size_t roomCalls = callCount_, roomBytes = callBytes_;
    if (replaces) {
        // Takes off what the new call would replace. The room total loses every replaced entry,
        // the sender's share only the sender's own: with 10 calls held, 2 of them replaced, the
        // check below sees 8 + 1 = 9.
        for (const ReplayEntry& e : replay_) {
            if (!replacedBy(e, viewId, method)) continue;
            --roomCalls;
            roomBytes -= e.bytes.size();
            if (e.sender == sender) {
                --mine.calls;
                mine.callBytes -= e.bytes.size();
            }
        }
    }
    if (mine.calls + 1 > kMaxBufferedCallsPerMember ||
        mine.callBytes + bytes > kMaxBufferedCallBytesPerMember)
        return "this member's buffered calls are at their limit (" +
               std::to_string(kMaxBufferedCallsPerMember) + " calls, " +
               std::to_string(kMaxBufferedCallBytesPerMember) + " bytes)";
    if (roomCalls + 1 > kMaxBufferedCalls || roomBytes + bytes > kMaxBufferedCallBytes)
        return "room's buffered calls are at their limit";
    return {};
}

void ServerRoom::addBufferedCall(int32_t viewId, int32_t sender, std::string_view method,
                                 std::span<const uint8_t> bytes, bool replaces) {
    // Replaced calls go first and the new one is appended, so it takes its place at the end of the
    // log and late joiners get it after everything sent before it.
    if (replaces)
        std::erase_if(replay_, [&](const ReplayEntry& e) {
            bool drop = replacedBy(e, viewId, method);
            if (drop) account(e, nullptr, false);
            return drop;
        });
    // The span only refers to the caller's bytes, so the entry makes its own copy.
    ReplayEntry e{false, viewId, sender, std::string(method),
                  std::vector<uint8_t>(bytes.begin(), bytes.end())};
    account(e, nullptr, true);
    replay_.push_back(std::move(e));
}

void ServerRoom::removeBufferedCallsOf(int32_t actor) {
    std::erase_if(replay_, [&](const ReplayEntry& e) {
        // Spawn entries stay here; they leave the log through removeObject, which also clears the
        // object and its index entries.
        bool drop = !e.spawn && e.sender == actor && viewBlockOf(e.viewId) != 0;
        if (drop) account(e, nullptr, false);
        return drop;
    });
}

std::vector<const ReplayEntry*> ServerRoom::replayOf(int32_t objectId) const {
    // The pointers refer to entries inside replay_ and hold only until the log next changes. An
    // unknown object gives an empty list.
    std::vector<const ReplayEntry*> out;
    auto it = objects_.find(objectId);
    if (it == objects_.end()) return out;
    const std::vector<int32_t>& views = it->second.viewIds;
    for (const ReplayEntry& e : replay_)
        if (e.spawn ? e.viewId == objectId : std::find(views.begin(), views.end(), e.viewId) != views.end())
            out.push_back(&e);
    return out;
}

RoomInfo ServerRoom::info() const {
    RoomInfo r;
    r.name = name_;
    // A room without an order of its own (0) is listed by its id.
    r.order = order ? order : id_;
    r.playerCount = slotCount();
    r.maxPlayers = maxPlayers;
    r.open = open;
    r.visible = visible;
    // Only whether a password is set goes into the info, not its text.
    r.locked = !password.empty();
    // Lobby keys with no matching property are skipped, and the rest keep the order of lobbyKeys.
    for (const std::string& k : lobbyKeys) {
        auto it = properties.find(k);
        if (it != properties.end()) r.lobbyProperties.emplace_back(k, it->second);
    }
    return r;
}

void ServerRoom::checkInvariants(std::vector<std::string>& problems) const {
    auto bad = [&](const std::string& what) { problems.push_back("room '" + name_ + "': " + what); };
    // Starting from 0 means that an actor number of 0 or below is reported as well, not only
    // duplicates and wrong order.
    int32_t prev = 0;
    std::set<std::string> users;
    for (const ServerMember& m : members_) {
        if (m.actor <= prev) bad("members not sorted by unique actor number");
        if (m.actor >= nextActor) bad("actor number not below the next one");
        if (m.inactive != (m.connection == 0)) bad("inactive flag and connection disagree");
        if (!users.insert(m.userId).second) bad("user id twice in the room");
        for (const auto& [k, v] : m.properties)
            if (v.isNull()) bad("null value stored in a player table");
        prev = m.actor;
    }
    // A newly constructed room has neither members nor a master and fails this check and the next,
    // so run the checks once the first member is in.
    if (activeCount() == 0) bad("room without an active member");
    if (!isActive(master)) bad("master is not an active member");
    for (const auto& [k, v] : properties)
        if (v.isNull()) bad("null value stored in the room table");
    size_t views = 0;
    for (const auto& [id, o] : objects_) {
        if (o.viewIds.empty() || o.viewIds.front() != id) bad("object id is not its first view id");
        for (int32_t v : o.viewIds) {
            ++views;
            auto it = viewIndex_.find(v);
            if (it == viewIndex_.end() || it->second != id) bad("view index out of step");
            if (!isValidViewId(v)) bad("invalid view id stored");
            if (viewBlockOf(v) != (o.roomOwned ? 0 : o.owner)) bad("view id outside its owner's block");
        }
    }
    // Each view of each object was looked up above, so a larger index can only hold ids that no
    // object has.
    if (views != viewIndex_.size()) bad("view index holds stale entries");
    if (views > kMaxRoomViews) bad("too many views");
    size_t bytes = 0, spawns = 0;
    // Shares are rebuilt from the log alone, independently of the counters account keeps, so a
    // missed or doubled call to it shows up here.
    std::unordered_map<int32_t, ReplayShare> shares;
    for (const ReplayEntry& e : replay_) {
        bytes += e.bytes.size();
        ReplayShare& s = shares[e.sender];
        if (e.spawn) {
            ++spawns;
            auto o = objects_.find(e.viewId);
            if (o == objects_.end()) {
                bad("spawn replayed for a missing object");
                // Without the object its view count is unknown, so the rest of this entry's share
                // is left uncounted.
                continue;
            }
            if (e.sender != (o->second.roomOwned ? 0 : o->second.owner))
                bad("spawn charged to another share");
            s.views += o->second.viewIds.size();
            s.spawnBytes += e.bytes.size();
        } else {
            ++s.calls;
            s.callBytes += e.bytes.size();
        }
    }
    if (spawns != objects_.size()) bad("objects and spawn entries differ");
    if (bytes != replayBytes_) bad("replay byte count out of step");
    size_t calls = 0, callBytes = 0;
    for (const auto& [actor, s] : shares) {
        ReplayShare kept = shareOf(actor);
        if (kept.calls != s.calls || kept.callBytes != s.callBytes || kept.views != s.views ||
            kept.spawnBytes != s.spawnBytes)
            bad("replay share of actor " + std::to_string(actor) + " out of step");
        calls += s.calls;
        callBytes += s.callBytes;
    }
    // The loop above visits only actors found in the log; a kept share with no entries behind it
    // shows up only in the sizes.
    if (shares.size() != shares_.size()) bad("replay shares hold stale entries");
    if (calls != callCount_ || callBytes != callBytes_) bad("buffered call totals out of step");
    if (callCount_ > kMaxBufferedCalls || callBytes_ > kMaxBufferedCallBytes)
        bad("buffered calls over the limit");
}

std::string ServerRoom::digest() const {
    std::ostringstream os;
    // The region is cast because a uint8_t would print as a character. The password appears only
    // as its length and replay entries only by size, so rooms that differ just in those contents
    // give the same digest.
    os << "room " << id_ << ' ' << name_ << ' ' << gameVersion_ << '/' << int(region_) << " max "
       << maxPlayers << " open " << open << " vis " << visible << " clean " << cleanupOnLeave << " ttl "
       << rejoinSeconds << " pw " << password.size() << " master " << master << " next " << nextActor << '\n';
    for (const auto& k : lobbyKeys)
        os << " lk " << k << '\n';
    for (const auto& [k, v] : properties)
        os << " p " << k << '=' << v.toString() << '\n';
    for (const ServerMember& m : members_) {
        os << " m " << m.actor << ' ' << m.connection << ' ' << m.userId << ' ' << m.nickname << ' '
           << m.inactive << '\n';
        for (const auto& [k, v] : m.properties)
            os << "  p " << k << '=' << v.toString() << '\n';
    }
    for (const auto& [id, o] : objects_)
        os << " o " << id << ' ' << o.owner << ' ' << o.roomOwned << '\n';
    for (const ReplayEntry& e : replay_)
        os << " r " << e.spawn << ' ' << e.viewId << ' ' << e.sender << ' ' << e.method << ' '
           << e.bytes.size() << '\n';
    return os.str();
}

} // namespace brix::net
