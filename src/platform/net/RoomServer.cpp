// Sessions, dispatch, the lobby and room list, output helpers and the consistency checks.
// Room operations are in RoomServerRooms.cpp, objects, calls and streams in RoomServerObjects.cpp.
#include "platform/net/RoomServer.h"

#include "platform/net/MessageCodec.h"
#include "platform/net/NetLimits.h"
#include "platform/net/ServerOutput.h"

#include <algorithm>
#include <sstream>
#include <tuple>

namespace brix::net {
namespace {

// Takes each message from a connection through rate limits, decoding and the check for a first
// Hello, then hands it to the handler for its type. Lobbies belong to partitions, one per game
// version and region, and room changes are noted there as dirty names that flush() turns into list
// updates. Sessions outlive their connections for a while so that a user can come back under the
// same identity. Connections, sessions, rooms and partitions refer to each other by id or name,
// and checkInvariants() tests that these references agree.
bool inListOrder(const RoomInfo& a, const RoomInfo& b) {
    return std::tie(a.order, a.name) < std::tie(b.order, b.name);
}

} // namespace

void RoomServer::connectionOpened(ConnectionId id) {
    Conn& c = conns_[id];
    // Clears whatever may be stored under this id. The token buckets start full, so a new client
    // can send a burst right away, and the refill time starts now so that no earlier time is
    // credited.
    c = Conn{};
    c.id = id;
    c.refilledAt = now_;
    c.messageTokens = limits_.messageBurst;
    c.byteTokens = limits_.byteBurst;
    c.lobbyTokens = limits_.lobbyRequestBurst;
}

bool RoomServer::listed(const ServerRoom& room) {
    return room.visible && room.open && !room.full();
}

bool RoomServer::listed(const RoomInfo& room) {
    // A maxPlayers of 0 leaves just the general slot limit; with 4, the room is full from the
    // fourth player on.
    bool full = room.playerCount >= kMaxRoomSlots || (room.maxPlayers > 0 && room.playerCount >= room.maxPlayers);
    return room.visible && room.open && !full;
}

std::string RoomServer::who(const Conn& c) const {
    return "connection " + std::to_string(c.id) + (c.userId.empty() ? std::string() : " (" + c.userId + ")");
}

// Sends the reason before closing. The connection stays in conns_ until connectionClosed(), so the
// kicked flag is what makes receive() and handle() drop anything that still arrives from it.
void RoomServer::kick(Conn& c, ClientKind request, std::string reason) {
    logLine(who(c) + " closed: " + reason);
    refuse(c, request, ErrorCode::LimitExceeded, std::move(reason));
    ++stats_.kicked;
    c.kicked = true;
    // Out of its room and the lobby now, so nobody waits on a connection that is on its way out.
    departRoom(c, false);
    leaveLobby(c);
    out_.close(c.id);
}

// Token buckets, refilled by the time passed and capped at the burst size. With a burst of 20 and
// 10 a second, half a second of quiet adds 5 tokens, but a bucket at 18 stops at 20. Lobby tokens
// are refilled here as well and spent in withinLobbyRate().
bool RoomServer::withinRates(Conn& c, ClientKind kind, size_t bytes) {
    // A clock that steps back counts as no time passed, so it cannot take tokens away.
    double dt = std::max(0.0, now_ - c.refilledAt);
    c.refilledAt = now_;
    c.messageTokens = std::min(limits_.messageBurst, c.messageTokens + dt * limits_.messagesPerSecond);
    c.byteTokens = std::min(limits_.byteBurst, c.byteTokens + dt * limits_.bytesPerSecond);
    c.lobbyTokens = std::min(limits_.lobbyRequestBurst, c.lobbyTokens + dt * limits_.lobbyRequestsPerSecond);
    if (c.messageTokens < 1) {
        kick(c, kind, "more than " + std::to_string(int(limits_.messagesPerSecond)) + " messages a second");
        return false;
    }
    // A message has to fit in the bucket whole, so one larger than byteBurst gets the sender
    // kicked even after a long silence.
    if (c.byteTokens < double(bytes)) {
        kick(c, kind, "more than " + std::to_string(int(limits_.bytesPerSecond)) + " bytes a second");
        return false;
    }
    c.messageTokens -= 1;
    c.byteTokens -= double(bytes);
    return true;
}

bool RoomServer::withinLobbyRate(Conn& c, ClientKind request) {
    if (c.lobbyTokens < 1) {
        kick(c, request,
             "more than " + std::to_string(limits_.lobbyRequestsPerSecond) + " lobby requests a second");
        return false;
    }
    c.lobbyTokens -= 1;
    return true;
}

// Counts the creates of the last 60 seconds, not of a calendar minute. With a limit of 5 and
// creates at 0, 10, 20, 30 and 40, another at 59 is too many, while at 60 the first has dropped
// out.
bool RoomServer::withinCreateRate(Conn& c) {
    std::erase_if(c.creates, [&](double t) { return now_ - t >= 60.0; });
    if (int(c.creates.size()) >= limits_.roomsPerMinute) {
        kick(c, ClientKind::CreateRoom,
             "more than " + std::to_string(limits_.roomsPerMinute) + " rooms created a minute");
        return false;
    }
    c.creates.push_back(now_);
    return true;
}

void RoomServer::connectionClosed(ConnectionId id, bool lost) {
    auto it = conns_.find(id);
    if (it == conns_.end()) return;
    Conn& c = it->second;
    // Room, lobby and session are released while c still exists; it is a reference into conns_ and
    // ends with the erase. A lost connection may keep its slot in the room, a closed one gives it
    // up.
    departRoom(c, lost);
    leaveLobby(c);
    releaseSession(c);
    conns_.erase(it);
}

// Goes from user to token to session. The pointer leads into sessions_, so it must not be used
// after that session is erased.
RoomServer::Session* RoomServer::sessionOfUser(const std::string& userId) {
    auto t = tokenOfUser_.find(userId);
    if (t == tokenOfUser_.end()) return nullptr;
    auto s = sessions_.find(t->second);
    return s == sessions_.end() ? nullptr : &s->second;
}

void RoomServer::releaseSession(Conn& c) {
    auto s = sessions_.find(c.token);
    // If a newer connection has taken the session over, live holds its id, and the old connection
    // closing must not mark the session idle.
    if (s == sessions_.end() || s->second.live != c.id) return;
    s->second.live = 0;
    s->second.idleSince = now_;
}

void RoomServer::expireSessions() {
    // An idle token is kept while a room keeps its user's slot, and for a short grace otherwise
    // (a reconnection after a brief loss keeps its identity).
    constexpr double kGraceSeconds = 60;
    for (auto it = sessions_.begin(); it != sessions_.end();) {
        const Session& s = it->second;
        if (s.live == 0 && s.keptSlots == 0 && now_ - s.idleSince >= kGraceSeconds) {
            // Both maps lose the entry together, this one first, because s refers to the session
            // that the next line destroys.
            tokenOfUser_.erase(s.userId);
            it = sessions_.erase(it);
        } else {
            ++it;
        }
    }
}

void RoomServer::receive(ConnectionId id, std::span<const uint8_t> bytes) {
    auto it = conns_.find(id);
    if (it == conns_.end() || it->second.kicked) return;
    ++stats_.messagesIn;
    stats_.bytesIn += bytes.size();
    // Charged before decoding, so malformed messages use up the sender's allowance like any
    // others.
    if (!withinRates(it->second, ClientKind(peekKind(bytes)), bytes.size())) return;
    std::string error;
    if (!decodeClientMessage(bytes, decoded_, error)) {
        ++stats_.decodeErrors;
        refuse(it->second, ClientKind(peekKind(bytes)), ErrorCode::ProtocolError,
               "malformed message: " + error);
        return;
    }
    handle(id, decoded_);
}

void RoomServer::handle(ConnectionId id, const ClientMessage& msg) {
    auto it = conns_.find(id);
    if (it == conns_.end() || it->second.kicked) return;
    Conn& c = it->second;
    if (!c.greeted && !std::holds_alternative<Hello>(msg)) {
        // The kind is worked out from the position in the variant, so the variant's types have to
        // stay in the order of ClientKind, which begins at 1.
        refuse(c, static_cast<ClientKind>(msg.index() + 1), ErrorCode::ProtocolError, "hello expected first");
        return;
    }
    // std::visit needs an overload for every type in ClientMessage, so a new message type does not
    // compile until it has a handler here.
    struct Visitor {
        RoomServer& s;
        Conn& c;
        void operator()(const Hello& m) { s.onHello(c, m); }
        void operator()(const Goodbye&) { s.onGoodbye(c); }
        // Returns the client's own time beside the server's, which lets the client work out the
        // round trip and the clock difference from one answer.
        void operator()(const Ping& m) { s.sendTo(c.id, Pong{m.clientTime, s.now_}); }
        void operator()(const JoinLobby&) { s.onJoinLobby(c); }
        void operator()(const LeaveLobby&) { s.onLeaveLobby(c); }
        void operator()(const CreateRoom& m) { s.onCreateRoom(c, m); }
        void operator()(const JoinRoom& m) { s.onJoinRoom(c, m); }
        void operator()(const LeaveRoom& m) { s.onLeaveRoom(c, m); }
        void operator()(const SetProperties& m) { s.onSetProperties(c, m); }
        void operator()(const SetNickname& m) { s.onSetNickname(c, m); }
        void operator()(const SetMaster& m) { s.onSetMaster(c, m); }
        void operator()(const SetRoomFlags& m) { s.onSetRoomFlags(c, m); }
        void operator()(const Spawn& m) { s.onSpawn(c, m); }
        void operator()(const Destroy& m) { s.onDestroy(c, m); }
        void operator()(const Rpc& m) { s.onRpc(c, m); }
        void operator()(const StateStream& m) { s.onStateStream(c, m); }
    };
    std::visit(Visitor{*this, c}, msg);
}

void RoomServer::onGoodbye(Conn& c) {
    departRoom(c, false);
    leaveLobby(c);
}

// Does nothing outside a room. The slot is kept only if the caller asks for it and the room has a
// rejoin time.
void RoomServer::departRoom(Conn& c, bool keepSlot) {
    ServerRoom* room = roomOf(c);
    if (!room) return;
    int32_t actor = c.actor;
    // Cleared before departMember() runs, so the connection already counts as outside the room
    // while the others are told; the actor number is saved first for that call.
    c.roomId = 0;
    c.actor = 0;
    departMember(*room, actor, keepSlot && room->rejoinSeconds > 0);
}

void RoomServer::onJoinLobby(Conn& c) {
    if (!withinLobbyRate(c, ClientKind::JoinLobby)) return;
    if (c.roomId) {
        refuse(c, ClientKind::JoinLobby, ErrorCode::AlreadyInRoom, "leave the room before joining the lobby");
        return;
    }
    PartitionKey key(c.gameVersion, c.region);
    Partition& p = partitions_[key];
    c.inLobby = true;
    p.lobby.insert(c.id);
    sendTo(c.id, JoinedLobby{});
    std::vector<RoomInfo> rooms = listedRooms(key, p);
    // shown holds the names the lobby has been told of. flush() announces a removal just for
    // those, so rooms in this first list have to be entered too.
    for (const RoomInfo& r : rooms)
        p.shown.insert(r.name);
    sendRoomList(c.id, true, rooms, {});
}

void RoomServer::onLeaveLobby(Conn& c) {
    if (!withinLobbyRate(c, ClientKind::LeaveLobby)) return;
    if (!c.inLobby) {
        refuse(c, ClientKind::LeaveLobby, ErrorCode::InvalidArgument, "not in the lobby");
        return;
    }
    leaveLobby(c);
    sendTo(c.id, LeftLobby{});
}

void RoomServer::leaveLobby(Conn& c) {
    if (!c.inLobby) return;
    c.inLobby = false;
    // The partition is found by version and region again, so these must not change while the
    // connection is in the lobby. An emptied partition is left for flush() to remove.
    auto it = partitions_.find(PartitionKey(c.gameVersion, c.region));
    if (it != partitions_.end()) it->second.lobby.erase(c.id);
}

ServerRoom* RoomServer::roomOf(const Conn& c) {
    if (!c.roomId) return nullptr;
    auto it = rooms_.find(c.roomId);
    return it == rooms_.end() ? nullptr : it->second.get();
}

void RoomServer::markDirty(const ServerRoom& room) {
    // Stores the name and not the room, so several changes before a flush become one entry, and
    // flush() sees the room as it is by then, or that it is gone.
    partitions_[PartitionKey(room.gameVersion(), room.region())].dirty.insert(room.name());
    if (cluster_) cluster_->roomChanged(room);
}

std::vector<RoomInfo> RoomServer::listedRooms(const PartitionKey& key, const Partition& p) const {
    std::vector<RoomInfo> rooms;
    for (const auto& [name, id] : p.roomsByName)
        if (listed(*rooms_.at(id))) rooms.push_back(rooms_.at(id)->info());
    if (cluster_) {
        std::vector<const RoomInfo*> remote;
        cluster_->remoteRooms(key.first, key.second, remote);
        // A room of this server hides a remote one of the same name. The entries are copied
        // because the cluster's pointers last only until it is next serviced.
        for (const RoomInfo* r : remote)
            if (listed(*r) && !p.roomsByName.count(r->name)) rooms.push_back(*r);
    }
    std::sort(rooms.begin(), rooms.end(),
              inListOrder);
    return rooms;
}

void RoomServer::sendRoomList(ConnectionId to, bool reset, const std::vector<RoomInfo>& updated,
                              const std::vector<std::string>& removed) {
    // Chunks of about 64 KiB keep every message far below the size limit however many rooms there are.
    constexpr size_t kChunkBytes = 64 * 1024;
    constexpr size_t kChunkItems = 1024; // and far below the codec's list limit
    RoomListUpdate msg;
    msg.reset = reset;
    size_t bytes = 0;
    // Sends the chunk when it is full, or whatever it is when last is set. 2500 short removed
    // names go out as 1024, 1024 and 452. An item is added before the test, so a chunk can exceed
    // the byte mark by its last item.
    auto flushChunk = [&](bool last) {
        if (!last && bytes < kChunkBytes && msg.rooms.size() + msg.removed.size() < kChunkItems) return;
        sendTo(to, msg);
        // The fresh message has reset off again; a second chunk with it set would wipe the rooms
        // the first one brought.
        msg = RoomListUpdate{};
        bytes = 0;
    };
    for (const std::string& name : removed) {
        msg.removed.push_back(name);
        bytes += name.size() + 2;
        flushChunk(false);
    }
    for (const RoomInfo& room : updated) {
        msg.rooms.push_back(room);
        bytes += 32 + room.name.size();
        for (const auto& [k, v] : room.lobbyProperties)
            bytes += k.size() + v.toString().size() + 8;
        flushChunk(false);
    }
    // A reset is sent even with no rooms, so that the client clears its old list.
    if (reset || !msg.rooms.empty() || !msg.removed.empty()) flushChunk(true);
}

void RoomServer::flush() {
    // Removals go out at once; entries that changed wait for the list's next turn.
    const bool listTurn = now_ >= nextListAt_;
    if (listTurn) nextListAt_ = now_ + limits_.listInterval;
    for (auto& [key, p] : partitions_) {
        if (p.dirty.empty()) continue;
        std::vector<std::string> removed;
        std::vector<RoomInfo> updated;
        RoomInfo entry;
        for (auto it = p.dirty.begin(); it != p.dirty.end();) {
            // A room that can be listed stays dirty until the list's turn, when its latest state
            // is sent once. One that cannot is settled right away.
            if (listedEntry(key, p, *it, entry)) {
                if (listTurn) {
                    updated.push_back(std::move(entry));
                    p.shown.insert(*it);
                    it = p.dirty.erase(it);
                } else {
                    ++it;
                }
                continue;
            }
            // A room that appeared and vanished between two turns was not shown to anybody, so its
            // removal is not announced.
            if (p.shown.erase(*it)) removed.push_back(*it);
            it = p.dirty.erase(it);
        }
        if (removed.empty() && updated.empty()) continue;
        std::sort(updated.begin(), updated.end(),
                  inListOrder);
        for (ConnectionId id : p.lobby)
            sendRoomList(id, false, updated, removed);
    }
    // Partitions with no room and no lobby member are forgotten.
    std::erase_if(partitions_, [](const auto& kv) {
        // Waiting dirty names also keep a partition alive, or changes held back for the list's
        // turn would be lost.
        return kv.second.roomsByName.empty() && kv.second.lobby.empty() && kv.second.dirty.empty();
    });
}

void RoomServer::sendBytes(ConnectionId to, std::span<const uint8_t> bytes, Delivery d) {
    ++stats_.messagesOut;
    stats_.bytesOut += bytes.size();
    out_.send(to, bytes, d);
}

void RoomServer::broadcastBytes(const ServerRoom& room, std::span<const uint8_t> bytes, int32_t except,
                                Delivery d) {
    // Inactive members keep a slot but have no live connection. except is an actor number; one
    // that no member has sends to all active members.
    for (const ServerMember& m : room.members())
        if (!m.inactive && m.actor != except) sendBytes(m.connection, bytes, d);
}

void RoomServer::refuse(const Conn& c, ClientKind request, ErrorCode code, std::string reason,
                        int32_t subject) {
    ++stats_.refusals;
    // Shortened first so that a long reason, which may contain text from the client, does not make
    // the reply itself too long to send.
    if (reason.size() > kMaxReasonBytes) reason.resize(kMaxReasonBytes);
    logLine("refused request " + std::to_string(int(request)) + " of " + who(c) + ": " + errorCodeName(code) +
            ": " + printable(reason));
    sendTo(c.id, ErrorReply{code, static_cast<uint8_t>(request), subject, std::move(reason)});
}

// Looks among this server's own rooms alone; rooms held elsewhere in the cluster are not found
// here.
const ServerRoom* RoomServer::findRoom(std::string_view gameVersion, Region region,
                                       std::string_view name) const {
    auto p = partitions_.find(PartitionKey(std::string(gameVersion), static_cast<uint8_t>(region)));
    if (p == partitions_.end()) return nullptr;
    auto it = p->second.roomsByName.find(name);
    return it == p->second.roomsByName.end() ? nullptr : rooms_.at(it->second).get();
}

// Compares the tables that must agree and describes each mismatch; an empty result means that none
// was found. It changes nothing, so it can run between any two messages.
std::vector<std::string> RoomServer::checkInvariants() const {
    std::vector<std::string> problems;
    for (const auto& [id, room] : rooms_) {
        room->checkInvariants(problems);
        auto p = partitions_.find(PartitionKey(room->gameVersion(), room->region()));
        if (p == partitions_.end() || p->second.roomsByName.count(room->name()) == 0 ||
            p->second.roomsByName.at(room->name()) != id)
            problems.push_back("room '" + room->name() + "' missing from its partition index");
        for (const ServerMember& m : room->members()) {
            if (m.inactive) continue;
            auto c = conns_.find(m.connection);
            if (c == conns_.end() || c->second.roomId != id || c->second.actor != m.actor)
                problems.push_back("member " + std::to_string(m.actor) + " of '" + room->name() +
                                   "' and its connection disagree");
        }
    }
    // Counts the kept slots again from the rooms' inactive members, to compare with the running
    // counts in the sessions and in keptSlots_.
    std::unordered_map<std::string, int> kept;
    for (const auto& [id, room] : rooms_)
        for (const ServerMember& m : room->members())
            if (m.inactive) ++kept[m.userId];
    for (const auto& [token, s] : sessions_) {
        auto k = kept.find(s.userId);
        if (s.keptSlots != (k == kept.end() ? 0 : k->second))
            problems.push_back("session of " + s.userId + " counts its kept slots wrong");
        auto t = tokenOfUser_.find(s.userId);
        if (t == tokenOfUser_.end() || t->second != token) problems.push_back("user index out of step");
    }
    // The loop has shown whether each session has its index entry, so a different size points to
    // entries without a session.
    if (tokenOfUser_.size() != sessions_.size()) problems.push_back("user index holds stale entries");
    size_t keptTotal = 0;
    for (const auto& [user, n] : kept)
        keptTotal += size_t(n);
    if (keptTotal != keptSlots_) problems.push_back("count of kept slots out of step");
    for (const auto& [key, p] : partitions_) {
        for (const auto& [name, id] : p.roomsByName)
            if (!rooms_.count(id) || rooms_.at(id)->name() != name)
                problems.push_back("partition index names a missing room '" + name + "'");
        for (ConnectionId cid : p.lobby) {
            auto c = conns_.find(cid);
            if (c == conns_.end() || !c->second.inLobby || c->second.roomId != 0 ||
                PartitionKey(c->second.gameVersion, c->second.region) != key)
                problems.push_back("lobby lists a connection that is not in it");
        }
    }
    // The check from the other side: the rooms' members were followed to their connections above,
    // and here each connection is followed to its room and session, which finds references that
    // just one side holds.
    for (const auto& [cid, c] : conns_) {
        if (c.roomId) {
            auto r = rooms_.find(c.roomId);
            const ServerMember* m = r == rooms_.end() ? nullptr : r->second->member(c.actor);
            if (!m || m->connection != cid || m->inactive)
                problems.push_back("connection " + std::to_string(cid) + " points at a room it is not in");
        }
        if (c.inLobby && c.roomId) problems.push_back("connection in the lobby and a room at once");
        if (c.greeted) {
            auto s = sessions_.find(c.token);
            if (s == sessions_.end() || s->second.live != cid || s->second.userId != c.userId)
                problems.push_back("connection " + std::to_string(cid) + " and its session disagree");
        }
        if (!c.greeted && (c.inLobby || c.roomId)) problems.push_back("connection acting before its hello");
    }
    return problems;
}

// Writes the state as text for comparing servers or moments. Of a connection it takes identity and
// place, not rate tokens or times, so two digests can match although the clocks differ.
std::string RoomServer::digest() const {
    std::ostringstream os;
    os << "nextRoom " << nextRoomId_ << '\n';
    for (const auto& [cid, c] : conns_)
        os << "conn " << cid << ' ' << c.greeted << ' ' << c.userId << ' ' << c.gameVersion << '/'
           << int(c.region) << " lobby " << c.inLobby << " room " << c.roomId << " actor " << c.actor << '\n';
    for (const auto& [key, p] : partitions_) {
        os << "partition " << key.first << '/' << int(key.second) << " lobby " << p.lobby.size() << " dirty";
        for (const auto& n : p.dirty)
            os << ' ' << n;
        os << '\n';
    }
    for (const auto& [id, room] : rooms_)
        os << room->digest();
    return os.str();
}

} // namespace brix::net
