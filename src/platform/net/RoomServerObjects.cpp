// Replicated objects and the relayed traffic: spawn and destroy with their authority checks,
// remote calls by target (buffered ones kept in the room's replay log) and state streams.
#include "platform/net/NetLimits.h"
#include "platform/net/RoomServer.h"

#include <algorithm>

namespace brix::net {

// The checks run first and nothing is sent or stored until they have passed, so a refused spawn
// leaves the room as it was. The refusal names the first view id as its subject, or 0 when the
// list is empty.
void RoomServer::onSpawn(Conn& c, const Spawn& m) {
    ServerRoom* room = roomOf(c);
    int32_t subject = m.viewIds.empty() ? 0 : m.viewIds.front();
    auto no = [&](ErrorCode code, std::string reason) {
        refuse(c, ClientKind::Spawn, code, std::move(reason), subject);
    };
    if (!room) return no(ErrorCode::NotInRoom, "not in a room");
    if (m.viewIds.empty() || m.viewIds.size() > kMaxViewsPerSpawn)
        return no(ErrorCode::InvalidArgument,
                  "a spawn needs 1 to " + std::to_string(kMaxViewsPerSpawn) + " view ids");
    if (m.resource.empty()) return no(ErrorCode::InvalidArgument, "empty resource path");
    if (m.roomOwned && room->master != c.actor)
        return no(ErrorCode::NotMaster, "only the master client can spawn room objects");
    // Room objects take their ids from block 0 and a player's own objects from the block of its
    // actor number, so two actors cannot claim the same id.
    int32_t block = m.roomOwned ? 0 : c.actor;
    for (size_t i = 0; i < m.viewIds.size(); ++i) {
        int32_t v = m.viewIds[i];
        if (!isValidViewId(v) || viewBlockOf(v) != block)
            return no(ErrorCode::InvalidViewId,
                      "view id " + std::to_string(v) + " is outside the sender's range");
        if (isSceneViewId(v))
            return no(ErrorCode::InvalidViewId,
                      "view id " + std::to_string(v) + " is reserved for scene views");
        // The second test looks only at the ids before position i, which catches an id repeated
        // inside one request. For {v, v} the first pass searches an empty range and the second
        // finds v.
        if (room->viewInUse(v) ||
            std::find(m.viewIds.begin(), m.viewIds.begin() + i, v) != m.viewIds.begin() + i)
            return no(ErrorCode::ViewIdInUse, "view id " + std::to_string(v) + " is in use");
    }
    Spawned s{c.actor, m.roomOwned, m.viewIds, m.resource, m.position, m.rotation, m.data, now_};
    // The encoded bytes in scratch_ serve three times: their size is held against the room's
    // limits, they go out to the members, and they are kept with the object for later joiners.
    // Nothing in between may encode into scratch_ again.
    if (!encodeOne(s, scratch_)) return no(ErrorCode::InvalidArgument, "spawn does not encode");
    std::string full = room->spawnRefusal(block, m.viewIds.size(), scratch_.size());
    if (!full.empty()) return no(ErrorCode::LimitExceeded, full);
    broadcastBytes(*room, scratch_, c.actor, Delivery::Reliable);
    room->addObject(ServerObject{m.viewIds, c.actor, m.roomOwned}, scratch_);
}

void RoomServer::onDestroy(Conn& c, const Destroy& m) {
    ServerRoom* room = roomOf(c);
    auto no = [&](ErrorCode code, std::string reason) {
        refuse(c, ClientKind::Destroy, code, std::move(reason), m.viewId);
    };
    if (!room) return no(ErrorCode::NotInRoom, "not in a room");
    const ServerObject* o = room->objectByView(m.viewId);
    if (!o) return no(ErrorCode::UnknownObject, "no object with view id " + std::to_string(m.viewId));
    // The first view id stands for the whole object in the replay lookup, the removal and the
    // Destroyed message, whichever of its ids the request named.
    int32_t id = o->viewIds.front();
    if (room->controllerOf(*o) != c.actor) {
        // The sender took its copy away already (it saw itself in control, a hand-over had not
        // reached it yet): it gets the object back as a late joiner would, before the refusal.
        for (const ReplayEntry* e : room->replayOf(id))
            sendBytes(c.id, e->bytes);
        return no(ErrorCode::NotAuthorized, "cannot destroy an object this client does not control");
    }
    room->removeObject(id);
    // The destroyer hears it too: that answer releases the view ids it kept aside.
    broadcast(*room, Destroyed{id}, 0);
}

// The call is encoded once into scratch_, stored if its target is buffered and then relayed by
// target. The view id must be valid, but the object need not exist for the call to be relayed.
void RoomServer::onRpc(Conn& c, const Rpc& m) {
    ServerRoom* room = roomOf(c);
    auto no = [&](ErrorCode code, std::string reason) {
        refuse(c, ClientKind::Rpc, code, std::move(reason), m.viewId);
    };
    if (!room) return no(ErrorCode::NotInRoom, "not in a room");
    if (!isValidViewId(m.viewId))
        return no(ErrorCode::InvalidViewId, "invalid view id " + std::to_string(m.viewId));
    if (m.method.empty()) return no(ErrorCode::InvalidArgument, "empty method name");
    if (m.target == RpcTarget::Player && !room->isActive(m.targetActor))
        return no(ErrorCode::UnknownPlayer, "no active player " + std::to_string(m.targetActor));

    if (!encodeRpcCall(c.actor, now_, m.viewId, m.method, m.args, scratch_))
        return no(ErrorCode::InvalidArgument, "call does not encode");
    if (isBuffered(m.target)) {
        // A call on a player's object that no longer exists is relayed but not kept: nothing could
        // ever remove it again.
        bool keep = viewBlockOf(m.viewId) == 0 || room->viewInUse(m.viewId);
        if (keep) {
            // The limit check and the storing come before the relay, so a buffered call the room
            // has no space for reaches nobody, and members never see a call that late joiners
            // would miss for that reason.
            std::string full = room->callRefusal(c.actor, m.viewId, m.method, scratch_.size(), m.replaces);
            if (!full.empty()) return no(ErrorCode::LimitExceeded, full);
            room->addBufferedCall(m.viewId, c.actor, m.method, scratch_, m.replaces);
        }
    }
    switch (m.target) {
    case RpcTarget::All:
    case RpcTarget::Others:
    case RpcTarget::AllBuffered:
    case RpcTarget::OthersBuffered:
        broadcastBytes(*room, scratch_, c.actor, Delivery::Reliable);
        break;
    // Actor numbers start at 1, so 0 excludes nobody and the sender gets its own call back through
    // the server, in contrast to the targets above, which leave it out.
    case RpcTarget::AllViaServer:
    case RpcTarget::AllBufferedViaServer:
        broadcastBytes(*room, scratch_, 0, Delivery::Reliable);
        break;
    case RpcTarget::MasterClient:
        // The master must be an active member here, since its connection is used unchecked.
        // departMember and onSetMaster keep to that. When the sender is the master, the call comes
        // back to it.
        sendBytes(room->member(room->master)->connection, scratch_);
        break;
    case RpcTarget::Player:
        sendBytes(room->member(m.targetActor)->connection, scratch_);
        break;
    }
}

// One entry the sender does not control refuses the whole stream, so no part of it is relayed.
void RoomServer::onStateStream(Conn& c, const StateStream& m) {
    ServerRoom* room = roomOf(c);
    auto no = [&](ErrorCode code, std::string reason, int32_t view) {
        refuse(c, ClientKind::StateStream, code, std::move(reason), view);
    };
    if (!room) return no(ErrorCode::NotInRoom, "not in a room", 0);
    if (m.entries.empty()) return no(ErrorCode::InvalidArgument, "empty state stream", 0);
    for (const StateEntry& e : m.entries) {
        const ServerObject* o = room->objectByView(e.viewId);
        // 0 matches no actor, so a view without an object is refused unless its id lies in block
        // 0. Those ids fall to the master below.
        int32_t controller = o ? room->controllerOf(*o) : 0;
        if (!o && isValidViewId(e.viewId) && viewBlockOf(e.viewId) == 0)
            controller = room->master; // scene view
        if (controller != c.actor)
            return no(ErrorCode::NotAuthorized, "cannot stream view " + std::to_string(e.viewId), e.viewId);
    }
    // A stream that does not encode is dropped without a refusal. Delivery is unreliable, and
    // nothing is kept for late joiners.
    if (encodeStateRelay(c.actor, now_, m.sequence, m.entries, scratch_))
        broadcastBytes(*room, scratch_, c.actor, Delivery::Unreliable);
}

} // namespace brix::net
