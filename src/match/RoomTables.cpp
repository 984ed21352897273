/*
 * Thin typed lookups over the network client's property tables and member list. A missing key, a
 * value of another type, or an absent member or room comes back as nullopt, nullptr or an empty
 * result, so a caller tests the result instead of checking beforehand. The two writers wrap one
 * key and value in a table and pass on the client's bool.
 */
#include "match/RoomTables.h"

#include "lobby/room_properties.h"
#include "platform/net/NetBinding.h"

namespace brix::match {

net::RoomClient* roomClient(Engine& e) {
    NetBinding* b = NetBinding::of(e);
    return b ? &b->client() : nullptr;
}

std::optional<int> intProperty(const net::PropertyTable& t, std::string_view key) {
    const int32_t* v = net::propertyAs<int32_t>(t, key);
    return v ? std::optional<int>(*v) : std::nullopt;
}

std::optional<std::string_view> stringProperty(const net::PropertyTable& t, std::string_view key) {
    const std::string* v = net::propertyAs<std::string>(t, key);
    return v ? std::optional<std::string_view>(*v) : std::nullopt;
}

// The value must be stored as a uint8_t: an int32_t gives nothing here, just as a byte gives
// nothing from intProperty. Widening to int keeps results within 0 to 255.
std::optional<int> byteProperty(const net::PropertyTable& t, std::string_view key) {
    const uint8_t* v = net::propertyAs<uint8_t>(t, key);
    return v ? std::optional<int>(*v) : std::nullopt;
}

// An inactive member counts as gone here, while memberNickname still gives its name.
const net::PropertyTable* memberProperties(const net::RoomClient& c, PlayerRef p) {
    const net::RoomMember* m = c.player(p);
    return m && !m->inactive ? &m->properties : nullptr;
}

std::string_view memberNickname(const net::RoomClient& c, PlayerRef p) {
    const net::RoomMember* m = c.player(p);
    return m ? std::string_view(m->nickname) : std::string_view();
}

std::vector<PlayerRef> activeMembers(const net::RoomClient& c) {
    std::vector<PlayerRef> out;
    if (const net::ClientRoom* room = c.room())
        for (const net::RoomMember& m : room->members())
            if (!m.inactive) out.push_back(m.player);
    return out;
}

std::string_view localTeamName(const net::RoomClient& c) {
    return stringProperty(localProperties(c), lobby::PlayerProps::TeamName).value_or(std::string_view());
}

bool setLocalProperty(net::RoomClient& c, std::string_view key, Value value) {
    return c.setLocalPlayerProperties({{std::string(key), std::move(value)}});
}

bool setRoomProperty(net::RoomClient& c, std::string_view key, Value value) {
    return c.setRoomProperties({{std::string(key), std::move(value)}});
}

} // namespace brix::match
