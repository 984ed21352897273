/*
 * Turns room names, list entries, claims and tickets into byte strings for Redis and back. Each
 * encoder writes its fields in a fixed order with a length limit on each text, and its decoder
 * reads them in the same order, so the two must change together. Encoders built on the writer give
 * an empty string when a field does not fit. Decoders return false for bytes that are cut short,
 * run on too long or break a rule, and may leave their output partly filled, so it counts only
 * after true.
 */
#include "platform/registry/RegistryRecords.h"

#include "platform/net/MessageCodec.h"
#include "platform/net/NetLimits.h"
#include "platform/net/WireReader.h"
#include "platform/net/WireWriter.h"

#include <charconv>
#include <tuple>
#include <vector>

namespace brix::registry {
namespace {

// A view, not a copy: the text must outlive whatever reads from it.
std::span<const uint8_t> bytesOf(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

std::string textOf(const std::vector<uint8_t>& b) {
    return std::string(b.begin(), b.end());
}

} // namespace

// Orders by partition first, then name; std::set<RoomName> relies on it, so every field that tells
// rooms apart must take part.
bool RoomName::operator<(const RoomName& o) const {
    return std::tie(gameVersion, region, name) < std::tie(o.gameVersion, o.region, o.name);
}

std::string encodeRoomName(const RoomName& room) {
    std::vector<uint8_t> out;
    net::WireWriter w(out);
    w.str(room.gameVersion, net::kMaxGameVersionBytes);
    w.u8(room.region);
    w.str(room.name, net::kMaxRoomNameBytes);
    return w.ok() ? textOf(out) : std::string();
}

bool decodeRoomName(std::string_view bytes, RoomName& out) {
    net::WireReader r(bytesOf(bytes));
    out.gameVersion = r.str(net::kMaxGameVersionBytes);
    out.region = r.u8();
    out.name = r.str(net::kMaxRoomNameBytes);
    // atEnd refuses trailing bytes, so a valid name with extra data behind it does not pass as the
    // same room.
    return r.ok() && r.atEnd() && !out.name.empty() && net::regionFromCode(out.region);
}

// The entry is the list update a lobby would be sent with this one room in it, so it is read back
// by the same code, with the same checks, as the lists clients receive.
std::string encodeRoomEntry(const net::RoomInfo& info) {
    std::vector<uint8_t> out;
    return net::encodeOne(net::RoomListUpdate{false, {info}, {}}, out) ? textOf(out) : std::string();
}

bool decodeRoomEntry(std::string_view bytes, const std::string& name, net::RoomInfo& out) {
    net::ServerMessage msg;
    std::string error;
    if (!net::decodeServerMessage(bytesOf(bytes), msg, error)) return false;
    auto* list = std::get_if<net::RoomListUpdate>(&msg);
    // Exactly one room and nothing else: a reset, a removal or a second room is a valid list
    // update but not an entry.
    if (!list || list->reset || list->rooms.size() != 1 || !list->removed.empty()) return false;
    // The name inside must equal the one it was stored under, or a room would be filed under one
    // name and shown under another.
    if (list->rooms[0].name != name || list->rooms[0].playerCount < 0 || list->rooms[0].maxPlayers < 0)
        return false;
    out = std::move(list->rooms[0]);
    return true;
}

// Kept apart from encodeClaim because placeRoom hands the claim script this part alone, before the
// order is known.
std::string claimBody(const std::string& creationId, const std::string& userId) {
    std::vector<uint8_t> out;
    net::WireWriter w(out);
    w.str(creationId, net::kMaxCreationIdBytes);
    w.str(userId, net::kMaxUserIdBytes);
    return w.ok() ? textOf(out) : std::string();
}

// For order 7 the value is the 32 digits of the owner, then "7:", then the body. The owner has a
// fixed width, so no separator follows it.
std::string encodeClaim(const Claim& c) {
    return c.owner + std::to_string(c.order) + ":" + claimBody(c.creationId, c.userId);
}

bool decodeClaim(std::string_view bytes, Claim& out) {
    if (bytes.size() < kServerIdChars || !isHex(bytes.substr(0, kServerIdChars), kServerIdChars)) return false;
    out.owner = std::string(bytes.substr(0, kServerIdChars));
    std::string_view rest = bytes.substr(kServerIdChars);
    // The first colon ends the order, which is digits only; colons later in the body do no harm.
    size_t colon = rest.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    // Fails on a non-digit before the colon and on an order above 4294967295, which does not fit
    // 32 bits.
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + colon, out.order);
    if (ec != std::errc() || end != rest.data() + colon) return false;
    net::WireReader r(bytesOf(rest.substr(colon + 1)));
    out.creationId = r.str(net::kMaxCreationIdBytes);
    out.userId = r.str(net::kMaxUserIdBytes);
    return r.ok() && r.atEnd();
}

// Holds the target server's id so that redeemTicket can refuse a ticket meant for another server.
// A join carries an empty creationId and order 0.
std::string encodeTicket(const std::string& server, const net::ClusterTicket& t) {
    std::vector<uint8_t> out;
    net::WireWriter w(out);
    w.str(server, kServerIdChars);
    w.str(t.userId, net::kMaxUserIdBytes);
    w.str(t.gameVersion, net::kMaxGameVersionBytes);
    w.u8(t.region);
    w.str(t.room, net::kMaxRoomNameBytes);
    w.boolean(t.create);
    w.str(t.creationId, net::kMaxCreationIdBytes);
    w.u32(t.order);
    return w.ok() ? textOf(out) : std::string();
}

bool decodeTicket(std::string_view bytes, std::string& server, net::ClusterTicket& out) {
    net::WireReader r(bytesOf(bytes));
    server = r.str(kServerIdChars);
    out.userId = r.str(net::kMaxUserIdBytes);
    out.gameVersion = r.str(net::kMaxGameVersionBytes);
    out.region = r.u8();
    out.room = r.str(net::kMaxRoomNameBytes);
    out.create = r.boolean();
    out.creationId = r.str(net::kMaxCreationIdBytes);
    out.order = r.u32();
    // The user and the room must be named; gameVersion and creationId may be empty.
    return r.ok() && r.atEnd() && isHex(server, kServerIdChars) && !out.userId.empty() && !out.room.empty();
}

std::string hexOf(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // Unsigned, so that bytes from 0x80 up do not become negative indexes; 0x4a gives "4a".
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

// Upper case is refused, so an id or ticket has one spelling and plain string comparison is
// enough.
bool isHex(std::string_view s, size_t digits) {
    if (s.size() != digits) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

} // namespace brix::registry
