// What the registry keeps in Redis, as bytes: the names of rooms, their list entries, the claims
// on room names, and tickets. Room names and property values come from players, so none of them
// ever becomes part of a key as it is: a room is named in keys by the hex digits of its encoded
// partition and name, and in hash and stream fields by those encoded bytes, which Redis stores as
// given. Everything read back is outside input and is decoded with every check of the wire codec.
#pragma once

#include "platform/net/Messages.h"
#include "platform/net/RoomCluster.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace brix::registry {

inline constexpr size_t kServerIdChars = 32; // 128 random bits as hex digits

// A room's partition and name, as the registry names it.
struct RoomName {
    std::string gameVersion;
    uint8_t region = 0;
    std::string name;
    bool operator<(const RoomName& o) const;
};

std::string encodeRoomName(const RoomName& room);
bool decodeRoomName(std::string_view bytes, RoomName& out);

// A room's list entry; decoding checks it names `name`.
std::string encodeRoomEntry(const net::RoomInfo& info);
bool decodeRoomEntry(std::string_view bytes, const std::string& name, net::RoomInfo& out);

// Who holds a room name: the server, the room's list order and the create it was made for. The
// stored value starts with the owner's id, which the claim script reads; see RegistryScripts.h.
struct Claim {
    std::string owner;
    uint32_t order = 0;
    std::string creationId;
    std::string userId;
    bool operator==(const Claim&) const = default;
};
std::string claimBody(const std::string& creationId, const std::string& userId); // after "owner order:"
std::string encodeClaim(const Claim& c);
bool decodeClaim(std::string_view bytes, Claim& out);

// A ticket's value: the server it is for, and what it grants there.
std::string encodeTicket(const std::string& server, const net::ClusterTicket& t);
bool decodeTicket(std::string_view bytes, std::string& server, net::ClusterTicket& out);

std::string hexOf(std::string_view bytes);
// Lower-case hex digits, exactly `digits` of them.
bool isHex(std::string_view s, size_t digits);

} // namespace brix::registry
