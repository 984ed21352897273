// The room service's server logic, independent of any transport. A transport reports sessions
// opening and closing and hands over each received message as bytes; the server decodes it whole,
// stamps it with the session's real identity, checks it and answers through ServerOutput. Rooms and
// lobbies are partitioned by game version and region: clients of different partitions never see
// each other. Everything runs on the caller's thread; time is whatever advanceTime() says.
//
// Semantics worth knowing (the client relies on them):
// - Actor numbers start at 1 and are never reused within a room. The creator is the first master;
//   when the master leaves or drops, the active member with the lowest actor number takes over.
// - A member that drops (or leaves asking to stay inactive) keeps its slot for the room's
//   rejoinSeconds, if that is above 0; meanwhile it is listed as inactive, still counts as a slot,
//   and its objects are controlled by the master. The same user may resume the slot with a rejoin
//   or a plain join (password still checked) and gets its actor number, properties and objects
//   back. A plain leave, or an expired slot, removes the member for good.
// - Identity: the server gives every new session a user id and a secret 128-bit session token
//   from the system's random source; a later Hello that presents the token continues that
//   identity (an older connection still holding it is dropped), so no client can claim another's
//   slot. A token outlives its connection while its user holds a kept slot, and briefly after.
// - A room is removed when its last active member goes. The lobby lists a room while it is
//   visible, open and has a free place; the list travels as changes, a few times a second, except
//   that a room leaving it is told at once.
// - Each connection is held to the limits of RoomServerLimits; past one it is told why and closed.
// - With cleanupOnLeave, a member removed for good takes its objects (not room-owned ones) and the
//   buffered calls it sent with it; calls on room views (view block 0) stay with the room.
// - Only controllers may destroy or stream an object (its owner while active, else the master); a
//   refused destroy is answered with the object's spawn and buffered calls, then the refusal, since
//   the sender has already removed its copy. A destroy is confirmed to its sender too;
//   only the master may spawn room-owned objects or change the room's open, visible and
//   max-players flags; a member may write only its own player table.
// - In a cluster (setCluster), the lobby lists the rooms of every live server; a create goes where
//   the cluster places it, and a create or join for a room of another server is answered with a
//   Redirect there. A Hello with an admission takes the identity the admission carries, and the
//   connection's first room request must be the one the admission is for. A connection has at most
//   one request waiting on the cluster; meanwhile its other room requests are refused.
#pragma once

#include "platform/net/MessageCodec.h"
#include "platform/net/Messages.h"
#include "platform/net/RoomCluster.h"
#include "platform/net/ServerRoom.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace brix::net {

class ServerOutput;

// What one connection may ask of the server. A connection that goes past one is told why (an
// ErrorReply with LimitExceeded) and closed; rates are token buckets on the server's clock.
struct RoomServerLimits {
    double messagesPerSecond = 300; // sustained; a client streams and pings far below this
    double messageBurst = 900;
    double bytesPerSecond = 128 * 1024;
    double byteBurst = 1024 * 1024; // a room creation may carry a 64 KiB table
    int roomsPerMinute = 10;        // create requests, granted or not
    // Joining or leaving the lobby (each join is sent the whole list), or a join that a cluster sends
    // to another server (each makes an admission).
    double lobbyRequestsPerSecond = 2;
    double lobbyRequestBurst = 6;
    // Room-list changes reach the lobbies at most this often; a room that stops being listed
    // (gone, hidden, closed or full) leaves the lists at once.
    double listInterval = 0.2;

    // For the in-process network, whose clients are the programs of one process stepped in
    // lockstep: the same limits, with list changes sent every step.
    static RoomServerLimits inProcess() {
        RoomServerLimits l;
        l.listInterval = 0;
        return l;
    }
};

struct RoomServerStats {
    uint64_t messagesIn = 0;
    uint64_t bytesIn = 0;
    uint64_t messagesOut = 0; // one per recipient
    uint64_t bytesOut = 0;
    uint64_t decodeErrors = 0;
    uint64_t refusals = 0;
    uint64_t kicked = 0; // connections closed for going past a limit
};

class RoomServer {
public:
    explicit RoomServer(ServerOutput& output, RoomServerLimits limits = {}) : out_(output), limits_(limits) {}
    RoomServer(const RoomServer&) = delete;
    RoomServer& operator=(const RoomServer&) = delete;

    void connectionOpened(ConnectionId id);
    // lost: the transport dropped the session (the member may keep its slot); otherwise a close.
    void connectionClosed(ConnectionId id, bool lost);
    // Decode and handle one message; an undecodable one is answered with a ProtocolError and changes nothing.
    void receive(ConnectionId id, std::span<const uint8_t> bytes);
    void handle(ConnectionId id, const ClientMessage& msg);
    // Sets the server clock and expires the inactive slots whose time is up.
    void advanceTime(double now);
    // Sends the room-list changes collected since the last flush to the lobbies.
    void flush();

    // Joins the server to a cluster (nullptr: alone again); it must outlive the server or be reset.
    void setCluster(RoomCluster* cluster) { cluster_ = cluster; }
    // The cluster's answers (see RoomCluster); one for a connection that has gone is dropped.
    void placed(uint64_t request, const ClusterPlacement& placement);
    void routed(uint64_t request, const ClusterRoute& route);
    void admissionRedeemed(uint64_t request, const std::optional<ClusterAdmission>& admission);
    // A room of another server came, changed or went: its partition's lobbies are told as for a
    // room of this server (at once when it leaves the list).
    void remoteRoomChanged(std::string_view gameVersion, uint8_t region, const std::string& name);
    template <class F> void forEachRoom(F&& f) const {
        for (const auto& [id, room] : rooms_)
            f(*room);
    }

    // One line for each room creation, join, leave and refusal (nothing secret is in them).
    void setLogger(std::function<void(std::string_view)> log) { log_ = std::move(log); }
    double time() const { return now_; }
    const RoomServerStats& stats() const { return stats_; }
    const RoomServerLimits& limits() const { return limits_; }
    // A room is in the lobby's list while it is visible, open and has a free place.
    static bool listed(const ServerRoom& room);
    static bool listed(const RoomInfo& room);
    const ServerRoom* findRoom(std::string_view gameVersion, Region region, std::string_view name) const;
    size_t roomCount() const { return rooms_.size(); }
    size_t connectionCount() const { return conns_.size(); }
    // The room a connection is in (its server-side id), 0 when none: a transport gathers what one
    // room's members sent so that their relays travel together.
    uint32_t roomOfConnection(ConnectionId id) const {
        auto it = conns_.find(id);
        return it == conns_.end() ? 0 : it->second.roomId;
    }
    // Every broken invariant, described; empty when the whole state is consistent.
    std::vector<std::string> checkInvariants() const;
    // A text rendering of the whole state, to show that a refused message changed nothing.
    std::string digest() const;

private:
    struct Conn {
        ConnectionId id = 0;
        bool greeted = false;
        std::string userId;
        std::string token;
        std::string gameVersion;
        uint8_t region = 0;
        bool inLobby = false;
        uint32_t roomId = 0;
        int32_t actor = 0;
        bool kicked = false; // closed for a broken limit: nothing more is handled
        double refilledAt = 0;
        double messageTokens = 0, byteTokens = 0, lobbyTokens = 0;
        std::vector<double> creates; // times of the create requests of the last minute
        uint64_t pending = 0;        // the request the cluster has yet to answer, 0 when none
        std::string pendingRoom;     // the room it is about
        std::optional<CreateRoom> pendingCreate;
        std::optional<ClusterAdmission> admission; // what the admission of its Hello allows, until used
    };
    // What a session token stands for.
    struct Session {
        std::string userId;
        ConnectionId live = 0; // the connection that holds it now, 0 while none does
        int keptSlots = 0;     // rooms keeping a slot of this user for a rejoin
        double idleSince = 0;
    };
    using PartitionKey = std::pair<std::string, uint8_t>;
    struct Partition {
        std::map<std::string, uint32_t, std::less<>> roomsByName;
        std::set<ConnectionId> lobby;
        std::set<std::string> dirty; // room names whose list entry changed since the last flush
        std::set<std::string> shown; // room names the lobby members were last told are listed
    };

    // Dispatch per message kind.
    void onHello(Conn& c, const Hello& m);
    // Gives the connection its identity and welcomes it: the session of `token` goes on, else the
    // session of user `userId` here (an admission's), else a new one (for `userId` when given).
    void greet(Conn& c, std::string token, const std::string& userId);
    void onGoodbye(Conn& c);
    void onJoinLobby(Conn& c);
    void onLeaveLobby(Conn& c);
    void onCreateRoom(Conn& c, const CreateRoom& m);
    void onJoinRoom(Conn& c, const JoinRoom& m);
    void onLeaveRoom(Conn& c, const LeaveRoom& m);
    void onSetProperties(Conn& c, const SetProperties& m);
    void onSetNickname(Conn& c, const SetNickname& m);
    void onSetMaster(Conn& c, const SetMaster& m);
    void onSetRoomFlags(Conn& c, const SetRoomFlags& m);
    void onSpawn(Conn& c, const Spawn& m);
    void onDestroy(Conn& c, const Destroy& m);
    void onRpc(Conn& c, const Rpc& m);
    void onStateStream(Conn& c, const StateStream& m);

    // Rooms.
    // Why a create cannot be served, or nothing.
    std::optional<std::pair<ErrorCode, std::string>> createRefusal(const CreateRoom& m) const;
    void makeRoom(Conn& c, const CreateRoom& m, uint32_t order);
    // A repeat of the create that made `room`: the creator comes back to it.
    bool sameCreation(const ServerRoom& room, const Conn& c, const CreateRoom& m) const;
    void enterExisting(Conn& c, ServerRoom& room, const JoinRoom& m, bool create);
    void createFailed(Conn& c, const std::string& name, ErrorCode code, std::string reason);
    void joinFailed(Conn& c, const std::string& name, ErrorCode code, std::string reason);
    // Cluster requests.
    uint64_t newRequest(Conn& c, const std::string& room);
    Conn* answered(uint64_t request);
    void redirect(Conn& c, const std::string& address, const std::string& admission, const std::string& what);
    // The list entry of `name` (a room here first, else another server's) when it is listed.
    bool listedEntry(const PartitionKey& key, const Partition& p, const std::string& name,
                     RoomInfo& out) const;
    ServerRoom* roomOf(const Conn& c);
    Partition& partitionOf(const Conn& c) { return partitions_[PartitionKey(c.gameVersion, c.region)]; }
    void leaveLobby(Conn& c);
    void admit(Conn& c, ServerRoom& room, int32_t actor, bool created, bool rejoined);
    // Takes a member out of the active set: inactive (slot kept) or removed for good.
    void departMember(ServerRoom& room, int32_t actor, bool keepSlot);
    // The connection leaves its room, if any; keepSlot keeps it for a rejoin where the room keeps slots.
    void departRoom(Conn& c, bool keepSlot);
    void removeRoom(ServerRoom& room);
    // Session bookkeeping: a kept slot holds its user's session alive.
    Session* sessionOfUser(const std::string& userId);
    void releaseSession(Conn& c);
    void expireSessions();
    void markDirty(const ServerRoom& room);
    // The whole list (reset) or the given changes: `updated` entries, and `removed` names.
    void sendRoomList(ConnectionId to, bool reset, const std::vector<RoomInfo>& updated,
                      const std::vector<std::string>& removed);
    // Every listed room of the partition, this server's and the cluster's, in list order.
    std::vector<RoomInfo> listedRooms(const PartitionKey& key, const Partition& p) const;

    // Output.
    void sendBytes(ConnectionId to, std::span<const uint8_t> bytes, Delivery d = Delivery::Reliable);
    template <class T> void sendTo(ConnectionId to, const T& msg, Delivery d = Delivery::Reliable);
    // Sends the message to every active member of the room except `except` (0 = nobody excepted).
    template <class T>
    void broadcast(const ServerRoom& room, const T& msg, int32_t except, Delivery d = Delivery::Reliable);
    void broadcastBytes(const ServerRoom& room, std::span<const uint8_t> bytes, int32_t except, Delivery d);
    void refuse(const Conn& c, ClientKind request, ErrorCode code, std::string reason, int32_t subject = 0);
    // Refills the buckets and takes one message of `bytes`; false (and the connection closed)
    // when the connection went past a limit.
    bool withinRates(Conn& c, ClientKind kind, size_t bytes);
    bool withinLobbyRate(Conn& c, ClientKind request);
    bool withinCreateRate(Conn& c);
    void kick(Conn& c, ClientKind request, std::string reason);

    void logLine(const std::string& line) {
        if (log_) log_(line);
    }
    std::string who(const Conn& c) const;

    ServerOutput& out_;
    RoomServerLimits limits_;
    RoomCluster* cluster_ = nullptr;
    uint32_t nextRequest_ = 1;
    std::function<void(std::string_view)> log_;
    double now_ = 0;
    double nextListAt_ = 0;
    std::map<ConnectionId, Conn> conns_;
    std::map<PartitionKey, Partition> partitions_;
    std::map<uint32_t, std::unique_ptr<ServerRoom>> rooms_;
    std::unordered_map<std::string, Session> sessions_;        // by token
    std::unordered_map<std::string, std::string> tokenOfUser_; // user id -> token
    double nextSessionSweep_ = 0;
    size_t keptSlots_ = 0; // inactive members in all rooms: only then is there anything to expire
    uint32_t nextRoomId_ = 1;
    RoomServerStats stats_;
    std::vector<uint8_t> scratch_; // encode buffer, reused for every outgoing message
    ClientMessage decoded_;        // decode target, reused
};

template <class T> void RoomServer::sendTo(ConnectionId to, const T& msg, Delivery d) {
    if (encodeOne(msg, scratch_)) sendBytes(to, scratch_, d);
}

template <class T>
void RoomServer::broadcast(const ServerRoom& room, const T& msg, int32_t except, Delivery d) {
    if (encodeOne(msg, scratch_)) broadcastBytes(room, scratch_, except, d);
}

} // namespace brix::net
