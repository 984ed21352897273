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

std::optional<std::string> stringProperty(const net::PropertyTable& t, std::string_view key) {
    const std::string* v = net::propertyAs<std::string>(t, key);
    return v ? std::optional<std::string>(*v) : std::nullopt;
}

std::optional<int> byteProperty(const net::PropertyTable& t, std::string_view key) {
    const uint8_t* v = net::propertyAs<uint8_t>(t, key);
    return v ? std::optional<int>(*v) : std::nullopt;
}

const net::PropertyTable* memberProperties(const net::RoomClient& c, PlayerRef p) {
    const net::RoomMember* m = c.player(p);
    return m && !m->inactive ? &m->properties : nullptr;
}

std::string memberNickname(const net::RoomClient& c, PlayerRef p) {
    const net::RoomMember* m = c.player(p);
    return m ? m->nickname : std::string();
}

std::vector<PlayerRef> activeMembers(const net::RoomClient& c) {
    std::vector<PlayerRef> out;
    if (const net::ClientRoom* room = c.room())
        for (const net::RoomMember& m : room->members())
            if (!m.inactive) out.push_back(m.player);
    return out;
}

std::string localTeamName(const net::RoomClient& c) {
    return stringProperty(localProperties(c), lobby::PlayerProps::TeamName).value_or(std::string());
}

TableChange::TableChange(const Value& payload) {
    const Value::Array* a = payload.get<Value::Array>();
    if (a && !a->empty() && (*a)[0].get<PlayerRef>()) items_ = a;
}

PlayerRef TableChange::player() const {
    return items_ ? *(*items_)[0].get<PlayerRef>() : PlayerRef{};
}

bool TableChange::touches(std::string_view key) const {
    if (!items_) return true;
    for (size_t i = 1; i < items_->size(); ++i)
        if (const std::string* k = (*items_)[i].get<std::string>(); k && *k == key) return true;
    return false;
}

PlayerRef eventPlayer(const Value& payload) {
    const PlayerRef* p = payload.get<PlayerRef>();
    return p ? *p : PlayerRef{};
}

bool setLocalProperty(net::RoomClient& c, std::string_view key, Value value) {
    return c.setLocalPlayerProperties({{std::string(key), std::move(value)}});
}

bool setRoomProperty(net::RoomClient& c, std::string_view key, Value value) {
    return c.setRoomProperties({{std::string(key), std::move(value)}});
}

} // namespace brix::match
