// The protocol between RoomClient and RoomServer: one plain struct per message, grouped into one
// variant per direction. MessageCodec turns them into bytes and back; the server and the client act
// only on whole, fully decoded messages. Client kinds and server kinds use disjoint tag ranges, so a
// message sent the wrong way is refused by the decoder.
#pragma once

#include "platform/core/Value.h"
#include "platform/net/NetLimits.h"
#include "platform/net/NetTypes.h"

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace brix::net {

enum class ClientKind : uint8_t {
    Hello = 1,
    Goodbye,
    Ping,
    JoinLobby,
    LeaveLobby,
    CreateRoom,
    JoinRoom,
    LeaveRoom,
    SetProperties,
    SetNickname,
    SetMaster,
    SetRoomFlags,
    Spawn,
    Destroy,
    Rpc,
    StateStream,
};

enum class ServerKind : uint8_t {
    Welcome = 64,
    Error,
    Pong,
    JoinedLobby,
    LeftLobby,
    RoomList,
    RoomJoined,
    JoinFailed,
    LeftRoom,
    PlayerEntered,
    PlayerLeft,
    MasterChanged,
    PropertiesChanged,
    PropertiesRefused,
    NicknameChanged,
    RoomFlagsChanged,
    Spawned,
    Destroyed,
    RpcCall,
    StateRelay,
    Redirect,
};

// ---- client to server ----

struct Hello {
    uint16_t protocol = kProtocolVersion;
    std::string gameVersion;
    uint8_t region = 0;
    // The token an earlier Welcome gave: the session's identity (its user id, and with it any slot
    // kept for a rejoin) goes on. Empty or unknown: a new identity.
    std::string sessionToken;
    // The ticket of a Redirect: another server of the cluster sent this client here, and the
    // identity it gave goes on on this server. The server checks it before it answers.
    std::string ticket{};
};
struct Goodbye {};
struct Ping {
    double clientTime = 0;
};
struct JoinLobby {};
struct LeaveLobby {};
struct CreateRoom {
    std::string name;
    int32_t maxPlayers = 0; // 0 = no limit (the server's slot cap still holds)
    bool open = true;
    bool visible = true;
    bool cleanupOnLeave = true;
    float rejoinSeconds = 0; // how long a dropped member's slot is kept; 0 = not at all
    std::vector<std::string> lobbyKeys;
    PropertyTable properties;
    std::string password; // kept by the server only; empty = open to all
    std::string nickname;
    PropertyTable playerProperties;
    // Chosen by the client for one create and sent again when the request is repeated: however
    // often it arrives, and at whichever server, one room at most is made for it.
    std::string creationId{};
};
struct JoinRoom {
    std::string name;
    std::string password;
    bool rejoin = false;
    std::string nickname;
    PropertyTable playerProperties;
};
struct LeaveRoom {
    bool becomeInactive = false; // keep the slot for a rejoin (when the room keeps slots)
};
struct SetProperties {
    uint32_t requestId = 0;
    int32_t actor = 0;        // 0 = the room's table, else that member's table
    PropertyTable properties; // a Null value removes the key
    bool hasExpected = false;
    PropertyTable expected; // compare-and-set: every key must hold this value (Null = absent)
};
struct SetNickname {
    std::string nickname;
};
struct SetMaster {
    int32_t actor = 0;
};
struct SetRoomFlags {
    enum : uint8_t { Open = 1, Visible = 2, MaxPlayers = 4 };
    uint8_t mask = 0;
    bool open = true;
    bool visible = true;
    int32_t maxPlayers = 0;
};
struct Spawn {
    std::vector<int32_t> viewIds; // the first is the object's id
    std::string resource;
    Vec3 position;
    Quat rotation;
    Value::Array data;
    bool roomOwned = false;
};
struct Destroy {
    int32_t viewId = 0;
};
struct Rpc {
    int32_t viewId = 0;
    std::string method;
    RpcTarget target = RpcTarget::All;
    int32_t targetActor = 0; // for RpcTarget::Player
    Value::Array args;
    // Buffered calls only: this call sets a state that earlier calls of the same method on the same
    // view set before, so the room keeps only the newest.
    bool replaces = false;
};
// One view's state in a stream. A whole state (count 0) carries every value; a change carries
// only the values that `mask` names (bit i: value i of the view's `count` values), the receiver
// keeping the others from earlier states.
struct StateEntry {
    int32_t viewId = 0;
    Value::Array state;
    uint8_t count = 0;
    uint64_t mask = 0;
    bool operator==(const StateEntry&) const = default;
};
inline constexpr size_t kMaxStateValues = 64; // values of one view's state that a change can name
struct StateStream {
    uint32_t sequence = 0;
    std::vector<StateEntry> entries;
};

using ClientMessage =
    std::variant<Hello, Goodbye, Ping, JoinLobby, LeaveLobby, CreateRoom, JoinRoom, LeaveRoom, SetProperties,
                 SetNickname, SetMaster, SetRoomFlags, Spawn, Destroy, Rpc, StateStream>;

// ---- server to client ----

struct Welcome {
    ConnectionId connectionId = 0;
    std::string userId;       // issued by the server, never chosen by the client
    std::string sessionToken; // secret: proves the identity on a later Hello
    double serverTime = 0;
};
struct ErrorReply {
    ErrorCode code = ErrorCode::None;
    uint8_t request = 0; // the ClientKind refused (0 = none)
    int32_t subject = 0; // what it was about: a view id, a request id, an actor
    std::string reason;
};
struct Pong {
    double clientTime = 0;
    double serverTime = 0;
};
struct JoinedLobby {};
struct LeftLobby {};
// One room as the lobby lists it. The password never appears here, only whether there is one.
struct RoomInfo {
    std::string name;
    uint32_t order = 0; // creation order; the list is sorted by it
    int32_t playerCount = 0;
    int32_t maxPlayers = 0;
    bool open = true;
    bool visible = true;
    bool locked = false;
    std::vector<std::pair<std::string, Value>> lobbyProperties; // in the published key order
    bool operator==(const RoomInfo&) const = default;
};
struct RoomListUpdate {
    bool reset = false; // true: replaces the whole list
    std::vector<RoomInfo> rooms;
    std::vector<std::string> removed;
};
struct MemberInfo {
    int32_t actor = 0;
    std::string nickname;
    bool inactive = false;
    PropertyTable properties;
};
struct RoomJoined {
    bool created = false;
    bool rejoined = false;
    std::string name;
    int32_t maxPlayers = 0;
    bool open = true;
    bool visible = true;
    bool locked = false;
    bool cleanupOnLeave = true;
    float rejoinSeconds = 0;
    std::vector<std::string> lobbyKeys;
    PropertyTable properties;
    std::vector<MemberInfo> members;
    int32_t masterActor = 0;
    int32_t localActor = 0;
    std::vector<int32_t> usedViewIds; // views alive in the room; their spawns follow this message
    double serverTime = 0;
};
struct JoinFailed {
    bool create = false;
    ErrorCode code = ErrorCode::None;
    std::string reason;
};
struct LeftRoom {};
struct PlayerEntered {
    MemberInfo member;
    bool rejoined = false;
};
struct PlayerLeft {
    int32_t actor = 0;
    bool inactive = false; // the slot is kept for a rejoin
};
struct MasterChanged {
    int32_t actor = 0;
};
struct PropertiesChanged {
    int32_t actor = 0; // 0 = the room's table
    int32_t sender = 0;
    uint32_t requestId = 0;
    PropertyTable properties; // Null = removed
};
struct PropertiesRefused {
    int32_t actor = 0;
    uint32_t requestId = 0;
    ErrorCode code = ErrorCode::None;
    std::string reason;
    PropertyTable current; // the server's values of every key involved (Null = absent)
};
struct NicknameChanged {
    int32_t actor = 0;
    std::string nickname;
};
struct RoomFlagsChanged {
    bool open = true;
    bool visible = true;
    int32_t maxPlayers = 0;
};
struct Spawned {
    int32_t owner = 0; // the actor that spawned it
    bool roomOwned = false;
    std::vector<int32_t> viewIds;
    std::string resource;
    Vec3 position;
    Quat rotation;
    Value::Array data;
    double timestamp = 0;
};
struct Destroyed {
    int32_t viewId = 0;
};
struct RpcCall {
    int32_t sender = 0;
    double timestamp = 0;
    int32_t viewId = 0;
    std::string method;
    Value::Array args;
};
struct StateRelay {
    int32_t sender = 0;
    double timestamp = 0;
    uint32_t sequence = 0;
    std::vector<StateEntry> entries;
};

// The room asked for (to create or to join) is on another server of the cluster: the client
// connects there, says Hello with the ticket, and sends its request again.
struct Redirect {
    std::string address; // "host:port"
    std::string ticket;  // single use, short-lived, for this user and this room
};

using ServerMessage =
    std::variant<Welcome, ErrorReply, Pong, JoinedLobby, LeftLobby, RoomListUpdate, RoomJoined, JoinFailed,
                 LeftRoom, PlayerEntered, PlayerLeft, MasterChanged, PropertiesChanged, PropertiesRefused,
                 NicknameChanged, RoomFlagsChanged, Spawned, Destroyed, RpcCall, StateRelay, Redirect>;

} // namespace brix::net
