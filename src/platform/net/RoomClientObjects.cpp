// Replicated objects (spawn with view ids allocated here, destroy), remote calls by target, and
// the state streams of the views this client controls.
#include "platform/net/MessageCodec.h"
#include "platform/net/NetLimits.h"
#include "platform/net/RoomClient.h"

#include <algorithm>

namespace brix::net {

// Creates, destroys, calls and streams the room's replicated objects on the client's side.
// Outgoing operations check their arguments, send the message, then change the local tables and
// tell the host, so a failed send leaves the objects as they were. Incoming spawns and state
// relays go into room_ first and on to the host after, and an error reply to a spawn takes the
// early local copy back. Host calls may leave the room, so the loops that make them ask inRoom()
// again after each one.
std::vector<int32_t> RoomClient::allocateViewIds(int32_t block, int count) {
    std::vector<int32_t> ids;
    // The room's block starts after the ids reserved for views placed in scenes.
    const int32_t first = block == 0 ? kSceneViewIds + 1 : 1;
    const int32_t kSlots = kViewIdsPerActor - first;
    int32_t& hint = room_->nextViewHint_[block];
    // Starts at the hint and wraps round, looking at each slot at most once. For block 3 with hint
    // 0 and nothing taken, a count of 2 gives offsets 1 and 2.
    for (int32_t tries = 0; tries < kSlots && int(ids.size()) < count; ++tries) {
        int32_t offset = (hint + tries) % kSlots + first;
        int32_t v = block * kViewIdsPerActor + offset;
        if (!room_->viewTaken(v) && std::find(ids.begin(), ids.end(), v) == ids.end()) ids.push_back(v);
    }
    // All or nothing: with too few free slots the hint stays as it was and the caller gets an
    // empty list.
    if (int(ids.size()) < count) return {};
    // From id back to slot index, plus one: offset 2 with first 1 gives 2, so the next search
    // begins at offset 3 and an id just freed is not taken again at once. The result may equal
    // kSlots; the modulo in the loop wraps it.
    hint = ids.back() % kViewIdsPerActor - first + 1;
    return ids;
}

std::vector<int32_t> RoomClient::spawn(std::string_view resource, Vec3 position, Quat rotation,
                                       Value::Array data, bool roomOwned, int viewCount) {
    if (!inRoom()) return fail("not in a room"), std::vector<int32_t>{};
    if (resource.empty() || resource.size() > kMaxResourceBytes)
        return fail("resource path empty or longer than 256 bytes"), std::vector<int32_t>{};
    if (viewCount < 1 || viewCount > int(kMaxViewsPerSpawn))
        return fail("a spawn has 1 to 16 views"), std::vector<int32_t>{};
    if (roomOwned && !isMasterClient())
        return fail("only the master client can spawn room objects"), std::vector<int32_t>{};
    PlayerRef me = room_->local_;
    // Room objects draw from block 0 and a player's objects from the block of its actor number, so
    // clients pick ids without asking the server first.
    std::vector<int32_t> ids = allocateViewIds(roomOwned ? 0 : me.actor, viewCount);
    if (ids.empty()) return fail("no free view ids left"), std::vector<int32_t>{};
    Spawn m{ids, std::string(resource), position, rotation, std::move(data), roomOwned};
    if (!sendMessage(m)) return {};
    room_->addObject(NetObject{ids, m.resource, me, roomOwned});
    if (host_)
        host_->createObject(
            NetSpawnInfo{ids, m.resource, position, rotation, m.data, me, roomOwned, true, networkTime()});
    return ids;
}

bool RoomClient::destroy(int32_t viewId) {
    if (!inRoom()) return fail("not in a room");
    const NetObject* o = room_->objectByView(viewId);
    if (!o) return fail("no object holds view " + std::to_string(viewId));
    if (room_->controllerOf(*o) != room_->local_) return fail("this client does not control the object");
    // The caller may give any view of the object; the message and the object table name it by its
    // first. Copied out so that nothing reads o after the removal.
    int32_t id = o->viewIds.front();
    if (!sendMessage(Destroy{id})) return false;
    // Gone here at once; should the server refuse (the control passed on meanwhile), it sends the
    // object again.
    room_->destroyLocally(id);
    if (host_) host_->destroyObject(id);
    return true;
}

const NetObject* RoomClient::object(int32_t viewId) const {
    return inRoom() ? room_->objectByView(viewId) : nullptr;
}

bool RoomClient::isMine(int32_t viewId) const {
    const NetObject* o = object(viewId);
    return o && room_->controllerOf(*o) == room_->local_;
}

void RoomClient::runLocally(int32_t viewId, const std::string& method, const Value::Array& args) {
    if (host_) host_->deliverRpc(viewId, method, args, RpcInfo{room_->local_, networkTime()});
}

bool RoomClient::rpc(int32_t viewId, std::string_view method, RpcTarget target, Value::Array args) {
    if (!inRoom()) return fail("not in a room");
    if (target == RpcTarget::Player) return fail("a call to one player names the player");
    if (method.empty() || method.size() > kMaxMethodBytes)
        return fail("method name empty or longer than 64 bytes");
    if (!isValidViewId(viewId)) return fail("invalid view id " + std::to_string(viewId));
    bool toSelfOnly = target == RpcTarget::MasterClient && isMasterClient();
    bool runHere = toSelfOnly || target == RpcTarget::All || target == RpcTarget::AllBuffered;
    Rpc m{viewId, std::string(method), target,
          0,      std::move(args),     isBuffered(target) && replacing_.count(method)};
    // Nothing is sent in this case, but the call is still encoded, so arguments that could not
    // reach a remote master are refused for a local one too.
    if (toSelfOnly) {
        std::string error;
        if (!encodeMessage(ClientMessage(m), tx_, &error)) return fail("cannot encode the call: " + error);
    } else if (!sendMessage(m)) {
        return false;
    }
    if (runHere) runLocally(viewId, m.method, m.args);
    return true;
}

bool RoomClient::rpc(int32_t viewId, std::string_view method, PlayerRef target, Value::Array args) {
    if (!inRoom()) return fail("not in a room");
    if (method.empty() || method.size() > kMaxMethodBytes)
        return fail("method name empty or longer than 64 bytes");
    if (!isValidViewId(viewId)) return fail("invalid view id " + std::to_string(viewId));
    const RoomMember* member = room_->member(target);
    if (!member || member->inactive) return fail("no such active player");
    Rpc m{viewId, std::string(method), RpcTarget::Player, target.actor, std::move(args)};
    if (target == room_->local_) {
        std::string error;
        if (!encodeMessage(ClientMessage(m), tx_, &error)) return fail("cannot encode the call: " + error);
        runLocally(viewId, m.method, m.args);
        return true;
    }
    return sendMessage(m);
}

void RoomClient::setReplacingMethods(std::vector<std::string> methods) {
    replacing_ = std::set<std::string, std::less<>>(methods.begin(), methods.end());
}

void RoomClient::setSendRate(double perSecond) {
    // Written as a negation so that NaN is turned away along with zero and negative rates.
    if (!(perSecond > 0)) return;
    sendRate_ = perSecond;
    streamStart_ = now_;
    streamTicks_ = 0;
    nextStreamAt_ = now_ + 1.0 / sendRate_;
}

void RoomClient::streamState() {
    if (!host_ || !inRoom() || offline_) return;
    if (now_ + 1e-9 < nextStreamAt_) return;
    // Ticks are counted from a fixed start, so the rate does not drift with the frame times; missed
    // ticks are skipped, not sent in a burst.
    double interval = 1.0 / sendRate_;
    // At 10 ticks a second from start 0, with tick 2 due at 0.2 and now_ at 0.35, tick 3 (0.3) is
    // passed over and tick 4 (0.4) comes next: one message covers both.
    do {
        ++streamTicks_;
        nextStreamAt_ = streamStart_ + double(streamTicks_) * interval;
    } while (nextStreamAt_ <= now_ + 1e-9);
    if (room_->playerCount() < 2) return; // nobody to stream to
    // A copy, as collecting may spawn or destroy objects; it keeps its capacity between ticks.
    streamViews_ = room_->controlledViews();
    StateStream msg;
    for (int32_t v : streamViews_) {
        Value::Array state;
        bool collected = host_->collectState(v, state);
        if (!inRoom()) return; // the host left the room while collecting
        if (collected)
            msg.entries.push_back(
                room_->sentStates_.entry(v, std::move(state), streamSeq_ + 1, wholeStatesNext_));
    }
    // Cleared once a tick has gone through all the views. The earlier returns leave it set, so a
    // tick that sent nothing for lack of players does not use it up.
    wholeStatesNext_ = false;
    if (msg.entries.empty()) return;
    msg.sequence = ++streamSeq_;
    sendMessage(msg, Delivery::Unreliable);
}

void RoomClient::onSpawned(const Spawned& m) {
    if (m.viewIds.empty() || room_->objects_.count(m.viewIds.front())) return;
    NetObject o{m.viewIds, m.resource, PlayerRef{m.owner}, m.roomOwned};
    // The room decides who controls the object, as the controller need not be the owner named in
    // the message.
    bool mine = room_->controllerOf(o) == room_->local_;
    room_->addObject(o);
    if (host_)
        host_->createObject(NetSpawnInfo{m.viewIds, m.resource, m.position, m.rotation, m.data,
                                         PlayerRef{m.owner}, m.roomOwned, mine, m.timestamp});
}

void RoomClient::onStateRelay(const StateRelay& m) {
    // Streams are unreliable: keep only what is newer than the last state seen from that sender.
    auto it = lastSeqFrom_.find(m.sender);
    // The difference is read as signed so that 32-bit numbers may wrap: after 4294967295, a 1
    // gives 2 and counts as newer, while a repeated 7 gives 0 and is dropped.
    if (it != lastSeqFrom_.end() && int32_t(m.sequence - it->second) <= 0) return;
    lastSeqFrom_[m.sender] = m.sequence;
    if (!host_) return;
    RpcInfo info{PlayerRef{m.sender}, m.timestamp};
    for (const StateEntry& e : m.entries) {
        Value::Array* known = nullptr;
        if (e.count == 0) {
            known = &(room_->knownStates_[e.viewId] = e.state);
        } else {
            // A change applies on top of a whole state; before the first one arrives there is
            // nothing to apply it to.
            auto it = room_->knownStates_.find(e.viewId);
            // A different size means the change was made against another whole state than the one
            // held, so its indices would not fit.
            if (it == room_->knownStates_.end() || it->second.size() != e.count) continue;
            known = &it->second;
            // The change carries values for the set bits alone, in index order. With count 3 and
            // mask 101 (binary), the first value goes to index 0, the second to index 2, and index
            // 1 keeps what it had.
            size_t j = 0;
            for (size_t i = 0; i < e.count; ++i)
                if (e.mask >> i & 1) (*known)[i] = e.state[j++];
        }
        host_->applyState(e.viewId, *known, info);
        if (!inRoom()) return; // the host left the room while applying
    }
}

void RoomClient::onError(const ErrorReply& m) {
    ClientKind request = static_cast<ClientKind>(m.request);
    if (request == ClientKind::Spawn && room_) {
        // The server never accepted the object: take the local copy back.
        auto it = room_->objects_.find(m.subject);
        // The owner is compared so that a refusal cannot remove another player's object that holds
        // the same id.
        if (it != room_->objects_.end() && it->second.owner == room_->local_) {
            room_->removeObject(m.subject);
            if (host_) host_->destroyObject(m.subject);
        }
    }
    if (request == ClientKind::Destroy && room_) room_->settleDestroy(m.subject);
    if (request == ClientKind::JoinLobby && state_ == ClientState::JoiningLobby)
        state_ = ClientState::ConnectedToMaster;
    NetEvent e{NetEventKind::RequestRefused};
    e.code = m.code;
    e.reason = m.reason;
    e.subject = m.subject;
    emit(e);
}

} // namespace brix::net
