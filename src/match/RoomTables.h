// Reads and writes of the room's replicated tables as the match code needs them: typed reads
// that give nothing for a missing key (or one of another type) and copy no string (views into the
// client's copy of the table, valid until that table next changes), the room's active members in
// the service's order, and one-key writes of the local player's and the room's properties.
// Used by the match manager, the HUD rows and the kill feed.
#pragma once

#include "platform/core/Engine.h"
#include "platform/net/RoomClient.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brix::match {

// The client program's room client, or nullptr when it has no network binding.
net::RoomClient* roomClient(Engine& e);

std::optional<int> intProperty(const net::PropertyTable& t, std::string_view key);
std::optional<std::string_view> stringProperty(const net::PropertyTable& t, std::string_view key);
std::optional<int> byteProperty(const net::PropertyTable& t, std::string_view key);

// The table of a member of the current room, or nullptr when it is not (or no longer) there.
const net::PropertyTable* memberProperties(const net::RoomClient& c, PlayerRef p);
// A member's nickname; empty when the member is gone.
std::string_view memberNickname(const net::RoomClient& c, PlayerRef p);
// The active members of the room in the service's order (actor number), the local one included.
std::vector<PlayerRef> activeMembers(const net::RoomClient& c);

// The local player's own table, also outside a room.
inline const net::PropertyTable& localProperties(const net::RoomClient& c) {
    return c.localPlayerProperties();
}
std::string_view localTeamName(const net::RoomClient& c);


// One-key writes without a condition (the service merges key by key).
bool setLocalProperty(net::RoomClient& c, std::string_view key, Value value);
bool setRoomProperty(net::RoomClient& c, std::string_view key, Value value);

} // namespace brix::match
