/*
 * Turns message structs into bytes and back through one field list per message type. Encoding
 * writes a kind byte, walks the field list with the writing adapter, and empties the output if the
 * writer reports a failure. Decoding checks the size and the kind byte, builds the matching
 * variant alternative, walks the same field list with the reading adapter, then checks for errors
 * and leftover bytes. Failures are kept in the writer or reader and looked at once at the end, so
 * the field lists carry no error handling. Kind bytes are computed from variant positions, which
 * ties the order of the variants to that of the kind enums.
 */
#include "platform/net/MessageCodec.h"

#include "platform/net/StateCodec.h"
#include "platform/net/WireReader.h"
#include "platform/net/WireWriter.h"

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <type_traits>

namespace brix::net {
namespace {

// Every message's fields are listed once, in fields(io, msg) below, and run through one of these two
// adapters: the writer and the reader can therefore never disagree about the layout.
struct Out {
    // Borrowed from the encode function, which also asks it for the result. The adapter's methods
    // take const references under the same names as the reading side's, so one templated field
    // list compiles against both.
    WireWriter& w;
    void u8(const uint8_t& v) { w.u8(v); }
    void u16(const uint16_t& v) { w.u16(v); }
    void u32(const uint32_t& v) { w.u32(v); }
    void i32(const int32_t& v) { w.i32(v); }
    void f32(const float& v) { w.f32(v); }
    void f64(const double& v) { w.f64(v); }
    void b(const bool& v) { w.boolean(v); }
    void vec3(const Vec3& v) { w.vec3(v); }
    void quat(const Quat& v) { w.quat(v); }
    void str(const std::string& s, size_t max) { w.str(s, max); }
    void value(const Value& v) { w.value(v); }
    void values(const Value::Array& a) { w.values(a); }
    void table(const PropertyTable& t) { w.table(t); }
    // The byte is written even for a bad value. The recorded failure is what counts, since the
    // encode function then throws the whole buffer away.
    template <class E> void en(const E& e, uint8_t count) {
        if (static_cast<uint8_t>(e) >= count) w.fail("enum value out of range");
        w.u8(static_cast<uint8_t>(e));
    }
    void ints(const std::vector<int32_t>& v) {
        w.count(v.size());
        for (int32_t x : v)
            w.i32(x);
    }
    void strs(const std::vector<std::string>& v, size_t max) {
        w.count(v.size());
        for (const std::string& s : v)
            w.str(s, max);
    }
    // minBytes matters only to the reading side and stays in the signature so that both adapters
    // accept the same call. The loop stops at the first failure, because the output will be
    // discarded anyway.
    template <class T, class F> void list(const std::vector<T>& v, size_t /*minBytes*/, F&& each) {
        w.count(v.size());
        for (const T& x : v) {
            if (!w.ok()) return;
            // The callback takes a mutable element because the reader fills it through the same
            // lambda. Dropping const is harmless here, as this adapter's methods only read what
            // they are given.
            each(const_cast<T&>(x));
        }
    }
    void var32(const uint32_t& v) { w.varint(v); }
    void vari32(const int32_t& v) { w.svarint(v); }
    // Network time to the millisecond.
    void millis(const double& t) {
        // Rounds to the nearest millisecond: 12.3456 s becomes 12346 and is read back as 12.346.
        // Zero, negative, infinite and NaN times are all sent as 0, as the varint is unsigned. The
        // t > 0 test comes first and is already false for NaN.
        w.varint(t > 0 && std::isfinite(t) ? uint64_t(std::llround(t * 1000.0)) : 0);
    }
    // Writes view id, count byte, then either the number of values (whole state) or the mask
    // (change), then the values. A change carries no separate number of values, since the reader
    // derives it from the bits set in the mask.
    void stateEntry(const StateEntry& e) {
        w.svarint(e.viewId);
        w.u8(e.count);
        if (e.count == 0) {
            // A count of 0 marks a whole state, so the real number of values has to follow. The
            // entry's mask is neither checked nor sent in this case.
            w.count(e.state.size());
        } else if (e.count > kMaxStateValues || (e.count < 64 && (e.mask >> e.count) != 0) ||
                   size_t(std::popcount(e.mask)) != e.state.size()) {
            w.fail("state change whose mask does not match its values");
            return;
        } else {
            w.varint(e.mask);
        }
        for (const Value& v : e.state) {
            if (!w.ok()) return;
            if (v.type() == ValueType::Object)
                w.fail("object handles are local to one client and cannot be sent");
            writeStateValue(w, v);
        }
    }
};

// The mirror of the writing adapter: each method must consume exactly what its namesake there
// produced, so a change to one needs the same change to the other. Methods return no status; a
// failed read is remembered by the reader and found by decodeImpl.
struct In {
    WireReader& r;
    void u8(uint8_t& v) { v = r.u8(); }
    void u16(uint16_t& v) { v = r.u16(); }
    void u32(uint32_t& v) { v = r.u32(); }
    void i32(int32_t& v) { v = r.i32(); }
    void f32(float& v) { v = r.f32(); }
    void f64(double& v) { v = r.f64(); }
    void b(bool& v) { v = r.boolean(); }
    void vec3(Vec3& v) { v = r.vec3(); }
    void quat(Quat& v) { v = r.quat(); }
    void str(std::string& s, size_t max) { s = r.str(max); }
    void value(Value& v) { v = r.value(); }
    void values(Value::Array& a) { a = r.values(); }
    void table(PropertyTable& t) { t = r.table(); }
    template <class E> void en(E& e, uint8_t count) {
        uint8_t raw = r.u8();
        if (raw >= count) r.fail("enum value out of range");
        // The cast also happens after a failure, so the field may briefly hold a value outside the
        // enum. That is acceptable only because decodeImpl returns false and the caller must not
        // use the message.
        e = static_cast<E>(raw);
    }
    void ints(std::vector<int32_t>& v) {
        size_t n = r.count(4);
        v.resize(n);
        for (size_t i = 0; i < n; ++i)
            v[i] = r.i32();
    }
    void strs(std::vector<std::string>& v, size_t max) {
        // 2 is the least a string can take: its 16-bit length with no characters after it.
        size_t n = r.count(2);
        v.clear();
        v.reserve(n);
        for (size_t i = 0; i < n && r.ok(); ++i)
            v.push_back(r.str(max));
    }
    // minBytes is the smallest encoding of one element and goes to the reader along with the
    // count. Each element is default-constructed in place and then filled by the callback, so a
    // field the callback does not read keeps its default. The loop ends at the first failed read.
    template <class T, class F> void list(std::vector<T>& v, size_t minBytes, F&& each) {
        size_t n = r.count(minBytes);
        v.clear();
        v.reserve(n);
        for (size_t i = 0; i < n && r.ok(); ++i)
            each(v.emplace_back());
    }
    void var32(uint32_t& v) {
        // Read as 64 bits and range-checked before narrowing. Without the check 4294967296 would
        // silently turn into 0.
        uint64_t x = r.varint();
        if (x > UINT32_MAX) r.fail("number out of range");
        v = uint32_t(x);
    }
    void vari32(int32_t& v) {
        int64_t x = r.svarint();
        if (x > INT32_MAX || x < INT32_MIN) r.fail("number out of range");
        v = int32_t(x);
    }
    void millis(double& t) { t = double(r.varint()) / 1000.0; }
    // Reads the layout of the writing side's stateEntry and repeats its mask checks, as the bytes
    // may come from a sender that did not make them. The mask is assigned only for a change; a
    // whole state keeps the 0 of the freshly made entry.
    void stateEntry(StateEntry& e) {
        int64_t view = r.svarint();
        if (view > INT32_MAX || view < INT32_MIN) r.fail("view id out of range");
        e.viewId = int32_t(view);
        e.count = r.u8();
        size_t n = 0;
        if (e.count == 0) {
            n = r.count(1);
        } else {
            e.mask = r.varint();
            if (e.count > kMaxStateValues || (e.count < 64 && (e.mask >> e.count) != 0))
                r.fail("state change whose mask does not match its values");
            // The number of values is the number of set bits: mask binary 10010 gives two values,
            // for indexes 1 and 4. They are stored next to each other in state, so a value's place
            // there is not its index in the view.
            n = size_t(std::popcount(e.mask));
            // A mask can name up to 64 values, and more values than bytes left cannot be complete.
            // Failing here keeps the reserve below from allocating for them.
            if (n > r.remaining()) r.fail("truncated message");
        }
        e.state.clear();
        e.state.reserve(r.ok() ? n : 0);
        for (size_t i = 0; i < n && r.ok(); ++i)
            e.state.push_back(readStateValue(r));
        // A failure part way leaves no half-filled state whose size disagrees with the mask.
        if (!r.ok()) e.state.clear();
    }
};

// ---- client messages ----
template <class IO> void fields(IO& io, const Hello& cm) {
    // The field lists take a const message so that encoding can pass one, and cast const away for
    // the reader's sake. Writing through it is valid when decoding because decodeAlternative
    // passes a non-const object it has just created. The order of the calls is the wire layout, so
    // reordering, adding or removing one breaks peers built with the old list.
    auto& m = const_cast<Hello&>(cm);
    io.u16(m.protocol);
    io.str(m.gameVersion, kMaxGameVersionBytes);
    io.u8(m.region);
    io.str(m.sessionToken, kMaxSessionTokenBytes);
    io.str(m.ticket, kMaxTicketBytes);
}
// A message without fields is its kind byte alone. Anything after that byte is refused by the
// trailing-byte check in decodeImpl.
template <class IO> void fields(IO&, const Goodbye&) {}
template <class IO> void fields(IO& io, const Ping& cm) {
    io.f64(const_cast<Ping&>(cm).clientTime);
}
template <class IO> void fields(IO&, const JoinLobby&) {}
template <class IO> void fields(IO&, const LeaveLobby&) {}
template <class IO> void fields(IO& io, const CreateRoom& cm) {
    auto& m = const_cast<CreateRoom&>(cm);
    io.str(m.name, kMaxRoomNameBytes);
    io.i32(m.maxPlayers);
    io.b(m.open);
    io.b(m.visible);
    io.b(m.cleanupOnLeave);
    io.f32(m.rejoinSeconds);
    io.strs(m.lobbyKeys, kMaxKeyBytes);
    io.table(m.properties);
    io.str(m.password, kMaxPasswordBytes);
    io.str(m.nickname, kMaxNicknameBytes);
    io.table(m.playerProperties);
    io.str(m.creationId, kMaxCreationIdBytes);
}
template <class IO> void fields(IO& io, const JoinRoom& cm) {
    auto& m = const_cast<JoinRoom&>(cm);
    io.str(m.name, kMaxRoomNameBytes);
    io.str(m.password, kMaxPasswordBytes);
    io.b(m.rejoin);
    io.str(m.nickname, kMaxNicknameBytes);
    io.table(m.playerProperties);
}
template <class IO> void fields(IO& io, const LeaveRoom& cm) {
    io.b(const_cast<LeaveRoom&>(cm).becomeInactive);
}
template <class IO> void fields(IO& io, const SetProperties& cm) {
    auto& m = const_cast<SetProperties&>(cm);
    io.u32(m.requestId);
    io.i32(m.actor);
    io.table(m.properties);
    io.b(m.hasExpected);
    // Sent even when hasExpected is false, as the layout has no optional fields; the flag tells
    // the receiver whether the table means anything.
    io.table(m.expected);
}
template <class IO> void fields(IO& io, const SetNickname& cm) {
    io.str(const_cast<SetNickname&>(cm).nickname, kMaxNicknameBytes);
}
template <class IO> void fields(IO& io, const SetMaster& cm) {
    io.i32(const_cast<SetMaster&>(cm).actor);
}
template <class IO> void fields(IO& io, const SetRoomFlags& cm) {
    auto& m = const_cast<SetRoomFlags&>(cm);
    // All three settings follow whatever the mask says, so the message has the same shape for each
    // combination of bits.
    io.u8(m.mask);
    io.b(m.open);
    io.b(m.visible);
    io.i32(m.maxPlayers);
}
template <class IO> void fields(IO& io, const Spawn& cm) {
    auto& m = const_cast<Spawn&>(cm);
    io.ints(m.viewIds);
    io.str(m.resource, kMaxResourceBytes);
    io.vec3(m.position);
    io.quat(m.rotation);
    io.values(m.data);
    io.b(m.roomOwned);
}
template <class IO> void fields(IO& io, const Destroy& cm) {
    io.i32(const_cast<Destroy&>(cm).viewId);
}
template <class IO> void fields(IO& io, const Rpc& cm) {
    auto& m = const_cast<Rpc&>(cm);
    io.i32(m.viewId);
    io.str(m.method, kMaxMethodBytes);
    io.en(m.target, kRpcTargetCount);
    // Present for every target, not only for a call to a single player, which keeps the layout
    // independent of the enum value.
    io.i32(m.targetActor);
    io.values(m.args);
    io.b(m.replaces);
}
// Shared by the client's stream and the server's relay, so entries look the same in both
// directions. 3 is the shortest entry: one byte each for a small view id, the count and a small
// mask, with no values.
template <class IO> void stateEntries(IO& io, std::vector<StateEntry>& entries) {
    io.list(entries, 3, [&](StateEntry& e) { io.stateEntry(e); });
}
template <class IO> void fields(IO& io, const StateStream& cm) {
    auto& m = const_cast<StateStream&>(cm);
    io.var32(m.sequence);
    stateEntries(io, m.entries);
}

// ---- server messages ----
template <class IO> void fields(IO& io, const Welcome& cm) {
    auto& m = const_cast<Welcome&>(cm);
    io.u32(m.connectionId);
    io.str(m.userId, kMaxUserIdBytes);
    io.str(m.sessionToken, kMaxSessionTokenBytes);
    io.f64(m.serverTime);
}
template <class IO> void fields(IO& io, const ErrorReply& cm) {
    auto& m = const_cast<ErrorReply&>(cm);
    io.en(m.code, kErrorCodeCount);
    io.u8(m.request);
    io.i32(m.subject);
    io.str(m.reason, kMaxReasonBytes);
}
template <class IO> void fields(IO& io, const Pong& cm) {
    auto& m = const_cast<Pong&>(cm);
    io.f64(m.clientTime);
    io.f64(m.serverTime);
}
template <class IO> void fields(IO&, const JoinedLobby&) {}
template <class IO> void fields(IO&, const LeftLobby&) {}
template <class IO> void fields(IO& io, const RoomListUpdate& cm) {
    auto& m = const_cast<RoomListUpdate&>(cm);
    io.b(m.reset);
    // 16 is a lower bound for one room: 2 bytes of name length, 12 for the three 32-bit numbers
    // and 2 for the inner list's length, with the flags on top. The inner 3 is an empty key's
    // length plus a value's type tag. Recheck these bounds when a field is removed, as one that is
    // too high could turn away valid lists.
    io.list(m.rooms, 16, [&](RoomInfo& r) {
        io.str(r.name, kMaxRoomNameBytes);
        io.u32(r.order);
        io.i32(r.playerCount);
        io.i32(r.maxPlayers);
        io.b(r.open);
        io.b(r.visible);
        io.b(r.locked);
        io.list(r.lobbyProperties, 3, [&](std::pair<std::string, Value>& p) {
            io.str(p.first, kMaxKeyBytes);
            io.value(p.second);
        });
    });
    io.strs(m.removed, kMaxRoomNameBytes);
}
// One member's layout, used both for the list in RoomJoined and for the single member in
// PlayerEntered.
template <class IO> void member(IO& io, MemberInfo& m) {
    io.i32(m.actor);
    io.str(m.nickname, kMaxNicknameBytes);
    io.b(m.inactive);
    io.table(m.properties);
}
template <class IO> void fields(IO& io, const RoomJoined& cm) {
    auto& m = const_cast<RoomJoined&>(cm);
    io.b(m.created);
    io.b(m.rejoined);
    io.str(m.name, kMaxRoomNameBytes);
    io.i32(m.maxPlayers);
    io.b(m.open);
    io.b(m.visible);
    io.b(m.locked);
    io.b(m.cleanupOnLeave);
    io.f32(m.rejoinSeconds);
    io.strs(m.lobbyKeys, kMaxKeyBytes);
    io.table(m.properties);
    // 9 is the smallest member: 4 bytes of actor, 2 of nickname length, 1 flag and 2 for an empty
    // table.
    io.list(m.members, 9, [&](MemberInfo& mi) { member(io, mi); });
    io.i32(m.masterActor);
    io.i32(m.localActor);
    io.ints(m.usedViewIds);
    io.f64(m.serverTime);
}
template <class IO> void fields(IO& io, const JoinFailed& cm) {
    auto& m = const_cast<JoinFailed&>(cm);
    io.b(m.create);
    io.en(m.code, kErrorCodeCount);
    io.str(m.reason, kMaxReasonBytes);
}
template <class IO> void fields(IO&, const LeftRoom&) {}
template <class IO> void fields(IO& io, const PlayerEntered& cm) {
    auto& m = const_cast<PlayerEntered&>(cm);
    member(io, m.member);
    io.b(m.rejoined);
}
template <class IO> void fields(IO& io, const PlayerLeft& cm) {
    auto& m = const_cast<PlayerLeft&>(cm);
    io.i32(m.actor);
    io.b(m.inactive);
}
template <class IO> void fields(IO& io, const MasterChanged& cm) {
    io.i32(const_cast<MasterChanged&>(cm).actor);
}
template <class IO> void fields(IO& io, const PropertiesChanged& cm) {
    auto& m = const_cast<PropertiesChanged&>(cm);
    io.i32(m.actor);
    io.i32(m.sender);
    io.u32(m.requestId);
    io.table(m.properties);
}
template <class IO> void fields(IO& io, const PropertiesRefused& cm) {
    auto& m = const_cast<PropertiesRefused&>(cm);
    io.i32(m.actor);
    io.u32(m.requestId);
    io.en(m.code, kErrorCodeCount);
    io.str(m.reason, kMaxReasonBytes);
    io.table(m.current);
}
template <class IO> void fields(IO& io, const NicknameChanged& cm) {
    auto& m = const_cast<NicknameChanged&>(cm);
    io.i32(m.actor);
    io.str(m.nickname, kMaxNicknameBytes);
}
template <class IO> void fields(IO& io, const RoomFlagsChanged& cm) {
    auto& m = const_cast<RoomFlagsChanged&>(cm);
    io.b(m.open);
    io.b(m.visible);
    io.i32(m.maxPlayers);
}
template <class IO> void fields(IO& io, const Spawned& cm) {
    auto& m = const_cast<Spawned&>(cm);
    io.i32(m.owner);
    io.b(m.roomOwned);
    io.ints(m.viewIds);
    io.str(m.resource, kMaxResourceBytes);
    io.vec3(m.position);
    io.quat(m.rotation);
    io.values(m.data);
    io.f64(m.timestamp);
}
template <class IO> void fields(IO& io, const Destroyed& cm) {
    io.i32(const_cast<Destroyed&>(cm).viewId);
}
// Takes loose fields instead of an RpcCall so that encodeRpcCall can use it without assembling a
// struct. The RpcCall field list goes through here too, so what encodeRpcCall writes is what the
// decoder reads. The casts follow the same rule as in the field lists: only the reader writes, and
// then into a message being decoded.
template <class IO>
void rpcCallFields(IO& io, const int32_t& sender, const double& ts, const int32_t& view,
                   const std::string& method, const Value::Array& args) {
    io.i32(const_cast<int32_t&>(sender));
    io.f64(const_cast<double&>(ts));
    io.i32(const_cast<int32_t&>(view));
    io.str(const_cast<std::string&>(method), kMaxMethodBytes);
    io.values(const_cast<Value::Array&>(args));
}
template <class IO> void fields(IO& io, const RpcCall& m) {
    rpcCallFields(io, m.sender, m.timestamp, m.viewId, m.method, m.args);
}
template <class IO>
void stateRelayFields(IO& io, const int32_t& sender, const double& ts, const uint32_t& seq,
                      const std::vector<StateEntry>& entries) {
    // Sender, time and sequence use variable-length forms here, where RpcCall spends fixed-width
    // fields. The price is that the timestamp arrives rounded to the millisecond.
    io.vari32(const_cast<int32_t&>(sender));
    io.millis(const_cast<double&>(ts));
    io.var32(const_cast<uint32_t&>(seq));
    stateEntries(io, const_cast<std::vector<StateEntry>&>(entries));
}
template <class IO> void fields(IO& io, const StateRelay& m) {
    stateRelayFields(io, m.sender, m.timestamp, m.sequence, m.entries);
}

template <class IO> void fields(IO& io, const Redirect& cm) {
    auto& m = const_cast<Redirect&>(cm);
    io.str(m.address, kMaxAddressBytes);
    io.str(m.ticket, kMaxTicketBytes);
}

// Position of T among the alternatives of V, found at compile time. If T is not there, the result
// is the number of alternatives, which kindOf uses as its "not in this variant" answer.
template <class V, class T, size_t I = 0> constexpr size_t indexOf() {
    if constexpr (I >= std::variant_size_v<V>) {
        return I;
    } else if constexpr (std::is_same_v<std::variant_alternative_t<I, V>, T>) {
        return I;
    } else {
        return indexOf<V, T, I + 1>();
    }
}

// Adds the position in the variant to the first kind of that direction: Ping is at index 2, so 1 +
// 2 = 3, and Pong, also at index 2, gets 64 + 2 = 66. This equals the enum only while variant and
// enum list the messages in the same order, so a new message must go to the same place in both.
template <class T> constexpr uint8_t kindOf() {
    if constexpr (indexOf<ClientMessage, T>() < std::variant_size_v<ClientMessage>)
        return static_cast<uint8_t>(static_cast<uint8_t>(ClientKind::Hello) + indexOf<ClientMessage, T>());
    else
        return static_cast<uint8_t>(static_cast<uint8_t>(ServerKind::Welcome) + indexOf<ServerMessage, T>());
}

template <class T> bool encodeImpl(const T& msg, std::vector<uint8_t>& out, std::string* error) {
    out.clear();
    WireWriter w(out);
    Out io{w};
    w.u8(kindOf<T>());
    fields(io, msg);
    if (w.ok()) return true;
    if (error) *error = w.error();
    // Drops the bytes written before the failure, so a caller that ignores the result cannot send
    // half a message.
    out.clear();
    return false;
}

// Turns a runtime index into a compile-time one by comparing it with each alternative in turn.
// True means that an alternative was found, not that its fields could be read; decodeImpl asks the
// reader for that.
template <class V, size_t I = 0> bool decodeAlternative(size_t index, WireReader& r, V& out) {
    if constexpr (I >= std::variant_size_v<V>) {
        return false;
    } else {
        if (index != I) return decodeAlternative<V, I + 1>(index, r, out);
        // Creates a fresh message in the variant, so nothing from an earlier decode into the same
        // variable survives.
        auto& m = out.template emplace<I>();
        In io{r};
        fields(io, m);
        return true;
    }
}

template <class V>
bool decodeImpl(std::span<const uint8_t> bytes, uint8_t firstKind, V& out, std::string& error) {
    if (bytes.size() > kMaxMessageBytes) {
        error = "message exceeds " + std::to_string(kMaxMessageBytes) + " bytes";
        return false;
    }
    WireReader r(bytes);
    uint8_t kind = r.u8();
    if (!r.ok()) {
        error = "empty message";
        return false;
    }
    // For the client direction this accepts kinds 1 to 16, for the server direction 64 to 84.
    // Testing kind < firstKind first keeps the difference from being negative when it is later
    // converted to size_t.
    if (kind < firstKind || kind - firstKind >= static_cast<int>(std::variant_size_v<V>)) {
        error = "unknown message kind " + std::to_string(kind);
        return false;
    }
    decodeAlternative(size_t(kind - firstKind), r, out);
    // Checked before the trailing-byte test, so a read that failed early is reported with its own
    // reason and not as leftover bytes.
    if (!r.ok()) {
        error = r.error();
        return false;
    }
    // Catches a sender whose field list is longer than this one, which would otherwise decode
    // without complaint.
    if (!r.atEnd()) {
        error = "trailing bytes after the message";
        return false;
    }
    return true;
}

} // namespace

// The body is in this source file, so other files can link only against the types instantiated at
// the end.
template <class T> bool encodeOne(const T& msg, std::vector<uint8_t>& out, std::string* error) {
    return encodeImpl(msg, out, error);
}

// Must produce the same bytes as encoding an RpcCall with these values: the kind byte comes from
// that type and the fields from the shared helper, so the receiver decodes it as an ordinary
// RpcCall.
bool encodeRpcCall(int32_t sender, double timestamp, int32_t viewId, const std::string& method,
                   const Value::Array& args, std::vector<uint8_t>& out, std::string* error) {
    out.clear();
    WireWriter w(out);
    Out io{w};
    w.u8(kindOf<RpcCall>());
    rpcCallFields(io, sender, timestamp, viewId, method, args);
    if (w.ok()) return true;
    if (error) *error = w.error();
    out.clear();
    return false;
}

// The same arrangement for StateRelay, with the entries taken by reference from the caller. A
// failing entry, such as one whose mask and values disagree, empties the whole output and not just
// that entry.
bool encodeStateRelay(int32_t sender, double timestamp, uint32_t sequence,
                      const std::vector<StateEntry>& entries, std::vector<uint8_t>& out, std::string* error) {
    out.clear();
    WireWriter w(out);
    Out io{w};
    w.u8(kindOf<StateRelay>());
    stateRelayFields(io, sender, timestamp, sequence, entries);
    if (w.ok()) return true;
    if (error) *error = w.error();
    out.clear();
    return false;
}

bool encodeMessage(const ClientMessage& msg, std::vector<uint8_t>& out, std::string* error) {
    // The visit picks the concrete type, and with it the kind byte and field list, so the result
    // is identical to calling encodeOne with that alternative.
    return std::visit([&](const auto& m) { return encodeImpl(m, out, error); }, msg);
}

bool encodeMessage(const ServerMessage& msg, std::vector<uint8_t>& out, std::string* error) {
    return std::visit([&](const auto& m) { return encodeImpl(m, out, error); }, msg);
}

bool decodeClientMessage(std::span<const uint8_t> bytes, ClientMessage& out, std::string& error) {
    return decodeImpl(bytes, static_cast<uint8_t>(ClientKind::Hello), out, error);
}

bool decodeServerMessage(std::span<const uint8_t> bytes, ServerMessage& out, std::string& error) {
    return decodeImpl(bytes, static_cast<uint8_t>(ServerKind::Welcome), out, error);
}

// Every message type can be encoded on its own.
#define BRIX_ENCODE_ONE(T) template bool encodeOne<T>(const T&, std::vector<uint8_t>&, std::string*);
// A new message type needs a line here besides its struct, enum value, variant entry and field
// list. Without it, encodeOne for that type compiles elsewhere but fails to link.
BRIX_ENCODE_ONE(Hello)
BRIX_ENCODE_ONE(Goodbye)
BRIX_ENCODE_ONE(Ping)
BRIX_ENCODE_ONE(JoinLobby)
BRIX_ENCODE_ONE(LeaveLobby)
BRIX_ENCODE_ONE(CreateRoom)
BRIX_ENCODE_ONE(JoinRoom)
BRIX_ENCODE_ONE(LeaveRoom)
BRIX_ENCODE_ONE(SetProperties)
BRIX_ENCODE_ONE(SetNickname)
BRIX_ENCODE_ONE(SetMaster)
BRIX_ENCODE_ONE(SetRoomFlags)
BRIX_ENCODE_ONE(Spawn)
BRIX_ENCODE_ONE(Destroy)
BRIX_ENCODE_ONE(Rpc)
BRIX_ENCODE_ONE(StateStream)
BRIX_ENCODE_ONE(Welcome)
BRIX_ENCODE_ONE(ErrorReply)
BRIX_ENCODE_ONE(Pong)
BRIX_ENCODE_ONE(JoinedLobby)
BRIX_ENCODE_ONE(LeftLobby)
BRIX_ENCODE_ONE(RoomListUpdate)
BRIX_ENCODE_ONE(RoomJoined)
BRIX_ENCODE_ONE(JoinFailed)
BRIX_ENCODE_ONE(LeftRoom)
BRIX_ENCODE_ONE(PlayerEntered)
BRIX_ENCODE_ONE(PlayerLeft)
BRIX_ENCODE_ONE(MasterChanged)
BRIX_ENCODE_ONE(PropertiesChanged)
BRIX_ENCODE_ONE(PropertiesRefused)
BRIX_ENCODE_ONE(NicknameChanged)
BRIX_ENCODE_ONE(RoomFlagsChanged)
BRIX_ENCODE_ONE(Spawned)
BRIX_ENCODE_ONE(Destroyed)
BRIX_ENCODE_ONE(RpcCall)
BRIX_ENCODE_ONE(StateRelay)
BRIX_ENCODE_ONE(Redirect)
#undef BRIX_ENCODE_ONE

} // namespace brix::net
