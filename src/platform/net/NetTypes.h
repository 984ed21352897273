// Shared vocabulary of the room service: ids, regions, call targets, error codes and the property
// table. Used by the codec, the server, the transports and the client alike.
#pragma once

#include "platform/core/Value.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace brix::net {

// A server-side connection (one transport session of one client).
using ConnectionId = uint32_t;

// Property tables keep their keys sorted, so every client iterates them in the same order.
using PropertyTable = std::map<std::string, Value, std::less<>>;

// Exact-type reads of a table: nullptr when the key is missing or holds another type (an int32
// never reads as a byte, nor a byte as an int32).
inline const Value* findProperty(const PropertyTable& t, std::string_view key) {
    auto it = t.find(key);
    return it == t.end() ? nullptr : &it->second;
}
template <class T> const T* propertyAs(const PropertyTable& t, std::string_view key) {
    const Value* v = findProperty(t, key);
    return v ? v->get<T>() : nullptr;
}

// Service regions, numbered as the service numbers them.
enum class Region : uint8_t { Eu = 0, Us = 1, Asia = 2, Jp = 3, Au = 5, Ru = 11 };

const char* regionToken(Region r);                             // "eu", "us", ...
std::optional<Region> regionFromToken(std::string_view token); // inverse of regionToken
std::optional<Region> regionFromCode(uint8_t code);            // only the known codes

// How a message travels: reliable traffic arrives once and in order; unreliable traffic (state
// streams) may be dropped or reordered by the transport.
enum class Delivery : uint8_t { Reliable, Unreliable };

// Who receives a remote call. "All" variants run on the sender at once (the client does that);
// "ViaServer" variants go to the server first and come back to everyone, the sender included,
// in the server's order. "Buffered" variants are kept by the room and replayed to late joiners.
enum class RpcTarget : uint8_t {
    All = 0,
    Others = 1,
    MasterClient = 2,
    AllBuffered = 3,
    OthersBuffered = 4,
    AllViaServer = 5,
    AllBufferedViaServer = 6,
    Player = 7, // one member, named by actor number
};
inline constexpr uint8_t kRpcTargetCount = 8;
bool isBuffered(RpcTarget t);
const char* rpcTargetName(RpcTarget t);

enum class ErrorCode : uint8_t {
    None = 0,
    ProtocolError,       // undecodable or out-of-sequence message
    UnsupportedProtocol, // hello with another protocol version
    InvalidRegion,
    InvalidArgument, // empty or over-long name, bad count, ...
    NotConnected,
    AlreadyInRoom,
    NotInRoom,
    RoomNameTaken,
    RoomNotFound,
    RoomFull,
    RoomClosed,
    WrongPassword,
    AlreadyJoined, // the user id is active in that room already
    NoRejoinSlot,
    NotAuthorized, // the sender does not control what it tried to change
    NotMaster,
    ConditionFailed, // compare-and-set: an expected value differed
    InvalidViewId,
    ViewIdInUse,
    UnknownObject,
    UnknownPlayer,
    LimitExceeded,
    Unavailable, // what the request needs (another server, the room registry) cannot be reached now
};
inline constexpr uint8_t kErrorCodeCount = 24;
const char* errorCodeName(ErrorCode c);

// Why a client lost its connection.
enum class DisconnectCause : uint8_t {
    None,
    ClientDisconnect, // this client asked for it
    ConnectionLost,   // the transport dropped the link
    ServerClosed,     // the server refused or closed the session
    SwitchedOffline,  // the online session was closed by switching to offline mode
};
const char* disconnectCauseName(DisconnectCause c);

// Outside text made safe for a log line: control characters become '?', and it is cut to 100 bytes.
std::string printable(std::string_view s);

} // namespace brix::net
