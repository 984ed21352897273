/*
 * Checks the binary format in two layers: single values through WireWriter and WireReader, and
 * whole messages through encodeMessage and the two decode functions. Valid samples must survive a
 * round trip, while oversized, cut, padded or hand-damaged input must be refused. Writer and
 * reader report failure through ok(), the message functions through their return value and an
 * error text. Several bad inputs are built just past a limit, with the rest well formed, so that
 * the refusal comes from the rule under test.
 */
#include "NetSamples.h"

#include "platform/net/MessageCodec.h"
#include "platform/net/WireReader.h"
#include "platform/net/WireWriter.h"

#include <gtest/gtest.h>

namespace brix::net::test {
namespace {

// Returns whatever was written even when the writer refused the value, so a caller that expects a
// refusal has to pass ok and look at it.
std::vector<uint8_t> encodeValue(const Value& v, bool* ok = nullptr) {
    std::vector<uint8_t> buf;
    WireWriter w(buf);
    w.value(v);
    if (ok) *ok = w.ok();
    return buf;
}

TEST(WireValue, EveryTypeRoundTripsWithItsExactType) {
    for (const Value& v : everyValueType()) {
        std::vector<uint8_t> bytes = encodeValue(v);
        WireReader r(bytes);
        Value back = r.value();
        ASSERT_TRUE(r.ok()) << v.toString() << ": " << r.error();
        EXPECT_TRUE(r.atEnd());
        // The type is compared as well as the value, so a number that came back with another width
        // would fail here.
        EXPECT_EQ(back.type(), v.type()) << v.toString();
        EXPECT_EQ(back, v) << v.toString();
    }
}

TEST(WireValue, ReaderGetsOnlyTheWritersType) {
    std::vector<uint8_t> bytes = encodeValue(Value(uint8_t(5)));
    WireReader r(bytes);
    Value back = r.value();
    // get returns a pointer that is null for any type but the stored one: a byte holding 5 is not
    // readable as an int32_t, although the number would fit.
    ASSERT_NE(back.get<uint8_t>(), nullptr);
    EXPECT_EQ(back.get<int32_t>(), nullptr);
    EXPECT_EQ(*back.get<uint8_t>(), 5);
}

TEST(WireValue, LittleEndianLayout) {
    // The type tag comes first, then the low byte: 0x01020304 travels as 04 03 02 01. A string has
    // a two-byte length, here 2 and 0, and no terminator.
    EXPECT_EQ(encodeValue(Value(int32_t(0x01020304))),
              (std::vector<uint8_t>{uint8_t(ValueType::Int), 0x04, 0x03, 0x02, 0x01}));
    EXPECT_EQ(encodeValue(Value("ab")), (std::vector<uint8_t>{uint8_t(ValueType::String), 2, 0, 'a', 'b'}));
}

TEST(WireValue, WriterRefusesWhatCannotTravel) {
    struct Case {
        const char* what;
        Value value;
    };
    Value deep = Value(int32_t(1));
    // Wraps the integer in kMaxArrayDepth + 1 arrays, one level more than may travel.
    for (int i = 0; i < kMaxArrayDepth + 1; ++i)
        deep = Value(Value::Array{deep});
    // The sizes and the depth are each one past their limit. The object inside an array shows that
    // the check reaches the elements, not just the outer value.
    std::vector<Case> cases = {
        {"object handle", Value(ObjectHandle{})},
        {"object inside an array", Value(Value::Array{Value(1), Value(ObjectHandle{})})},
        {"over-long string", Value(std::string(kMaxStringBytes + 1, 'x'))},
        {"too many elements", Value(Value::Array(kMaxArrayCount + 1, Value(true)))},
        {"nested too deeply", deep},
    };
    for (auto& c : cases) {
        bool ok = true;
        encodeValue(c.value, &ok);
        EXPECT_FALSE(ok) << c.what;
    }
}

TEST(WireValue, ReaderRefusesMalformedInput) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> deep;
    // Each level is an array tag and a count of 1 in two bytes, and a null closes the innermost
    // one. The bytes are complete, so the depth is all there is to refuse.
    for (int i = 0; i < kMaxArrayDepth + 1; ++i)
        deep.insert(deep.end(), {uint8_t(ValueType::Array), 1, 0});
    deep.push_back(uint8_t(ValueType::Null));
    // Counts and lengths are low byte first: FF 0F claims 4095 elements with a single byte left,
    // FF FF claims 65535, and the string claims 10 bytes but has one. The truncated int has two of
    // its four bytes.
    std::vector<Case> cases = {
        {"empty", {}},
        {"unknown tag", {200}},
        {"object tag", {uint8_t(ValueType::Object)}},
        {"bool of 2", {uint8_t(ValueType::Bool), 2}},
        {"truncated int", {uint8_t(ValueType::Int), 1, 2}},
        {"string longer than the buffer", {uint8_t(ValueType::String), 10, 0, 'a'}},
        // A huge count must be refused before anything is reserved for it.
        {"array count beyond the bytes left", {uint8_t(ValueType::Array), 0xFF, 0x0F, 0}},
        {"array count over the limit", {uint8_t(ValueType::Array), 0xFF, 0xFF}},
        {"nested too deeply", deep},
    };
    for (auto& c : cases) {
        WireReader r(c.bytes);
        // The returned value is ignored because a failed read shows in ok().
        r.value();
        EXPECT_FALSE(r.ok()) << c.what;
    }
}

TEST(MessageCodec, EveryClientMessageRoundTrips) {
    for (const ClientMessage& m : sampleClientMessages()) {
        std::vector<uint8_t> bytes, again;
        ASSERT_TRUE(encodeMessage(m, bytes)) << m.index();
        ClientMessage back;
        std::string error;
        ASSERT_TRUE(decodeClientMessage(bytes, back, error)) << m.index() << ": " << error;
        EXPECT_EQ(back.index(), m.index());
        // Encoding the decoded message again and comparing bytes checks its fields without needing
        // an equality operator for each message type. The first byte is the message kind.
        ASSERT_TRUE(encodeMessage(back, again));
        EXPECT_EQ(again, bytes) << "kind " << int(bytes[0]);
    }
}

TEST(MessageCodec, EveryServerMessageRoundTrips) {
    for (const ServerMessage& m : sampleServerMessages()) {
        std::vector<uint8_t> bytes, again;
        ASSERT_TRUE(encodeMessage(m, bytes)) << m.index();
        ServerMessage back;
        std::string error;
        ASSERT_TRUE(decodeServerMessage(bytes, back, error)) << m.index() << ": " << error;
        EXPECT_EQ(back.index(), m.index());
        ASSERT_TRUE(encodeMessage(back, again));
        EXPECT_EQ(again, bytes) << "kind " << int(bytes[0]);
    }
    // Spot-check that fields really come back, not only the layout.
    std::vector<uint8_t> bytes;
    // Sample 6 has to stay a RoomJoined: if the samples are reordered, std::get throws here.
    ASSERT_TRUE(encodeOne(RoomJoined{std::get<RoomJoined>(sampleServerMessages()[6])}, bytes));
    ServerMessage back;
    std::string error;
    ASSERT_TRUE(decodeServerMessage(bytes, back, error));
    const RoomJoined& j = std::get<RoomJoined>(back);
    EXPECT_EQ(j.members.at(0).nickname, "Bob");
    EXPECT_TRUE(j.members.at(0).inactive);
    // The ids are deliberately unsorted, so this also checks that the list keeps its order.
    EXPECT_EQ(j.usedViewIds, (std::vector<int32_t>{1001, 1, 2001}));
    EXPECT_EQ(*propertyAs<uint8_t>(j.properties, "MaxZombies"), 8);
}

TEST(MessageCodec, EveryTruncationAndTrailingByteIsRefused) {
    for (const ClientMessage& m : sampleClientMessages()) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(encodeMessage(m, bytes));
        // Cuts the message at every length from 0 to one byte short of whole, so no sample may
        // have a beginning that passes as a complete message.
        for (size_t n = 0; n < bytes.size(); ++n) {
            ClientMessage out;
            std::string error;
            EXPECT_FALSE(decodeClientMessage(std::span(bytes.data(), n), out, error))
                << "kind " << int(bytes[0]) << " cut at " << n;
        }
        bytes.push_back(0);
        ClientMessage out;
        std::string error;
        EXPECT_FALSE(decodeClientMessage(bytes, out, error));
        EXPECT_EQ(error, "trailing bytes after the message");
    }
}

TEST(MessageCodec, MessagesOfTheOtherDirectionAreRefused) {
    std::vector<uint8_t> bytes;
    // Each direction has its own decoder, and bytes that are valid one way must not be accepted
    // the other way.
    ASSERT_TRUE(encodeMessage(ServerMessage(Welcome{1, "u", "", 0}), bytes));
    ClientMessage c;
    std::string error;
    EXPECT_FALSE(decodeClientMessage(bytes, c, error));
    ASSERT_TRUE(encodeMessage(ClientMessage(Hello{}), bytes));
    ServerMessage s;
    EXPECT_FALSE(decodeServerMessage(bytes, s, error));
}

TEST(MessageCodec, FieldLimitsHoldBothWays) {
    std::vector<uint8_t> bytes;
    std::string error;
    // Encoding refuses an over-long room name and leaves nothing behind.
    CreateRoom tooLong;
    tooLong.name = std::string(kMaxRoomNameBytes + 1, 'r');
    EXPECT_FALSE(encodeMessage(ClientMessage(tooLong), bytes, &error));
    EXPECT_TRUE(bytes.empty());
    EXPECT_NE(error.find("exceeds"), std::string::npos);
    // Decoding refuses it too when a peer writes it by hand.
    std::vector<uint8_t> raw = {uint8_t(ClientKind::SetNickname), uint8_t(kMaxNicknameBytes + 1), 0};
    // The length written above matches these characters exactly, so the nickname is well formed
    // and merely one byte too long. Its high length byte is 0, which holds only while
    // kMaxNicknameBytes + 1 fits in one byte.
    raw.insert(raw.end(), kMaxNicknameBytes + 1, 'n');
    ClientMessage out;
    EXPECT_FALSE(decodeClientMessage(raw, out, error));
    // An out-of-range call target is refused.
    ASSERT_TRUE(encodeMessage(ClientMessage(Rpc{1, "m", RpcTarget::Others, 0, {}}), bytes));
    // The target follows 1 byte of kind, 4 of view id, 2 of name length and 1 for the name "m", so
    // it sits at index 8. This offset must follow any change to the layout or to the name.
    // kRpcTargetCount is the first value past the valid targets.
    bytes[1 + 4 + 2 + 1] = kRpcTargetCount;
    EXPECT_FALSE(decodeClientMessage(bytes, out, error));
    // A message over the size limit is refused before it is read.
    std::vector<uint8_t> huge(kMaxMessageBytes + 1, 0);
    // A known kind in the first byte keeps the refusal from being about an unknown message.
    huge[0] = uint8_t(ClientKind::Ping);
    EXPECT_FALSE(decodeClientMessage(huge, out, error));
}

TEST(MessageCodec, TablesWithRepeatedKeysAreRefused) {
    std::vector<uint8_t> bytes;
    WireWriter w(bytes);
    // The message is written field by field, so the order and widths must match what the decoder
    // expects for SetProperties. The count of 2 announces the two entries that follow.
    w.u8(uint8_t(ClientKind::SetProperties));
    w.u32(1);
    w.i32(0);
    w.u16(2);
    for (int i = 0; i < 2; ++i) {
        // Both entries use the key Kills but hold 0 and 1, so the repeated key alone must cause
        // the refusal, whatever the values.
        w.str("Kills", 64);
        w.value(Value(int32_t(i)));
    }
    w.boolean(false);
    w.u16(0);
    ClientMessage out;
    std::string error;
    EXPECT_FALSE(decodeClientMessage(bytes, out, error));
    // Checking the exact text proves that the table was refused for its repeated key and not for a
    // slip in the handwritten layout.
    EXPECT_EQ(error, "duplicate key in a property table");
}

} // namespace
} // namespace brix::net::test
