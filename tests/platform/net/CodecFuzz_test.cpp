// Seeded mutation fuzzing with a short budget: mutated copies of valid messages must either decode
// to something that re-encodes canonically or fail with a reason, and neither the server nor the
// client may break when fed them. The libFuzzer target in fuzz/ runs the same idea for hours.
#include "Mutator.h"
#include "NetSamples.h"

#include "ScriptedLink.h"
#include "platform/net/MessageCodec.h"
#include "platform/net/RoomClient.h"
#include "platform/net/RoomServer.h"
#include "platform/net/ServerOutput.h"

#include <gtest/gtest.h>

#include <deque>

namespace brix::net::test {
namespace {

template <class Msg> std::vector<std::vector<uint8_t>> encodeAll(const std::vector<Msg>& msgs) {
    std::vector<std::vector<uint8_t>> out;
    for (const Msg& m : msgs) {
        out.emplace_back();
        EXPECT_TRUE(encodeMessage(m, out.back()));
    }
    return out;
}

template <class Msg, class Decode>
void fuzzDecoder(const std::vector<std::vector<uint8_t>>& seeds, Decode decode) {
    Mutator mutator(20240601);
    int decoded = 0;
    for (int i = 0; i < 4000; ++i) {
        std::vector<uint8_t> bytes = mutator.mutate(seeds[i % seeds.size()]);
        Msg m;
        std::string error;
        if (!decode(bytes, m, error)) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        ++decoded;
        // What decodes is a valid message: it encodes again, canonically, to bytes that decode the same.
        std::vector<uint8_t> again, third;
        ASSERT_TRUE(encodeMessage(m, again)) << "mutation " << i;
        Msg m2;
        ASSERT_TRUE(decode(again, m2, error)) << error;
        ASSERT_TRUE(encodeMessage(m2, third));
        EXPECT_EQ(again, third);
    }
    EXPECT_GT(decoded, 0); // the mutations do not all die at the first byte
}

TEST(CodecFuzz, MutatedClientMessagesDecodeCleanlyOrFail) {
    fuzzDecoder<ClientMessage>(encodeAll(sampleClientMessages()), decodeClientMessage);
}

TEST(CodecFuzz, MutatedServerMessagesDecodeCleanlyOrFail) {
    fuzzDecoder<ServerMessage>(encodeAll(sampleServerMessages()), decodeServerMessage);
}

class NullOutput : public ServerOutput {
public:
    void send(ConnectionId, std::span<const uint8_t> bytes, Delivery) override { bytesOut += bytes.size(); }
    void close(ConnectionId) override {}
    size_t bytesOut = 0;
};

TEST(CodecFuzz, ServerFedGarbageKeepsItsInvariantsAndRefusesWithoutChange) {
    NullOutput out;
    RoomServer server(out);
    auto feed = [&](ConnectionId c, const ClientMessage& m) {
        std::vector<uint8_t> b;
        ASSERT_TRUE(encodeMessage(m, b));
        server.receive(c, b);
    };
    // Two members in a room with an object, a lobby watcher, and a connection that never said hello.
    for (ConnectionId c : {1u, 2u, 3u, 4u})
        server.connectionOpened(c);
    for (ConnectionId c : {1u, 2u, 3u})
        feed(c, Hello{kProtocolVersion, "V2.0", 0, ""});
    feed(1, CreateRoom{"Room: TDM", 4, true, true, true, 5.0f, {"MapName"}, sampleTable(), "", "Ann", {}});
    feed(2, JoinRoom{"Room: TDM", "", false, "Bob", {}});
    feed(3, JoinLobby{});
    feed(1, Spawn{{1001}, "Characters/Team1/Swat", {}, {}, {}, false});
    ASSERT_EQ(server.roomCount(), 1u);

    std::vector<std::vector<uint8_t>> seeds = encodeAll(sampleClientMessages());
    // Seeds that fit this room, so mutations explore its handlers too.
    for (const ClientMessage& m : std::vector<ClientMessage>{
             Rpc{1001, "RPCSkin", RpcTarget::AllBuffered, 0, {Value(int32_t(1))}},
             StateStream{1, {StateEntry{1001, {Value(Vec3{1, 2, 3})}}}}, Destroy{1001},
             SetProperties{1, 2, PropertyTable{{"Kills", Value(int32_t(1))}}, false, {}}, SetMaster{2},
             Spawn{{2001}, "X", {}, {}, {}, false}, LeaveRoom{false},
             JoinRoom{"Room: TDM", "", true, "Bob", {}}}) {
        seeds.emplace_back();
        ASSERT_TRUE(encodeMessage(m, seeds.back()));
    }
    Mutator mutator(7);
    ClientMessage probe;
    std::string error;
    for (int i = 0; i < 4000; ++i) {
        std::vector<uint8_t> bytes = mutator.mutate(seeds[mutator.below(seeds.size())]);
        ConnectionId from = ConnectionId(1 + mutator.below(4));
        bool valid = decodeClientMessage(bytes, probe, error);
        std::string before = valid ? std::string() : server.digest();
        server.receive(from, bytes);
        if (!valid) {
            ASSERT_EQ(server.digest(), before) << "an undecodable message changed state, mutation " << i;
        }
        if (i % 50 == 0) server.advanceTime(i * 0.01);
        server.flush();
        std::vector<std::string> problems = server.checkInvariants();
        ASSERT_TRUE(problems.empty()) << "mutation " << i << ": " << problems.front();
        // Keep the scene populated: garbage may have emptied the room.
        if (server.findRoom("V2.0", Region::Eu, "Room: TDM") == nullptr) {
            feed(1, CreateRoom{
                        "Room: TDM", 4, true, true, true, 5.0f, {"MapName"}, sampleTable(), "", "Ann", {}});
            feed(2, JoinRoom{"Room: TDM", "", false, "Bob", {}});
        }
    }
    EXPECT_GT(server.stats().decodeErrors, 100u);
    EXPECT_GT(out.bytesOut, 0u);
}

class CountingHost : public NetHost {
public:
    void createObject(const NetSpawnInfo& s) override { live += s.viewIds.empty() ? 1000 : 1; }
    void destroyObject(int32_t) override { --live; }
    void deliverRpc(int32_t, const std::string&, const Value::Array&, const RpcInfo&) override { ++calls; }
    bool collectState(int32_t, Value::Array& s) override { return s.push_back(Value(1)), true; }
    void applyState(int32_t, const Value::Array&, const RpcInfo&) override { ++states; }
    int live = 0, calls = 0, states = 0;
};

TEST(CodecFuzz, ClientFedGarbageNeitherCrashesNorCreatesObjectsWithoutIds) {
    auto owned = std::make_unique<brix::net::test::ScriptedLink>();
    brix::net::test::ScriptedLink& link = *owned;
    ClientSettings settings;
    settings.autoJoinLobby = false;
    RoomClient client(std::move(owned), settings);
    CountingHost host;
    client.setHost(&host);
    ASSERT_TRUE(client.connect("V2.0"));
    std::vector<uint8_t> b;
    ASSERT_TRUE(encodeMessage(ServerMessage(Welcome{1, "u1", "", 0}), b));
    link.queue.push_back(b);
    client.dispatchIncoming(0.1);
    ASSERT_TRUE(client.createRoom("Room", {}));
    RoomJoined joined = std::get<RoomJoined>(sampleServerMessages()[6]);
    joined.localActor = 2;
    joined.members.push_back(MemberInfo{1, "Ann", false, {}});
    ASSERT_TRUE(encodeMessage(ServerMessage(joined), b));
    link.queue.push_back(b);
    client.dispatchIncoming(0.2);
    ASSERT_TRUE(client.inRoom());

    std::vector<std::vector<uint8_t>> seeds = encodeAll(sampleServerMessages());
    seeds.erase(seeds.begin() + 6); // no second RoomJoined
    Mutator mutator(99);
    for (int i = 0; i < 3000; ++i) {
        link.queue.push_back(mutator.mutate(seeds[mutator.below(seeds.size())]));
        client.dispatchIncoming(0.3 + i * 0.01);
        client.sendOutgoing(0.3 + i * 0.01);
        if (!client.inRoom() && client.state() != ClientState::Joining &&
            client.state() != ClientState::Leaving) {
            // Garbage may end the session or the room; start over so the room handlers stay in play.
            if (client.state() == ClientState::Disconnected) {
                client.connect("V2.0");
                ASSERT_TRUE(encodeMessage(ServerMessage(Welcome{1, "u1", "", 0}), b));
                link.queue.push_back(b);
                client.dispatchIncoming(0.3 + i * 0.01);
            }
            if (client.createRoom("Room", {})) {
                ASSERT_TRUE(encodeMessage(ServerMessage(joined), b));
                link.queue.push_back(b);
            }
        }
    }
    EXPECT_LT(host.live, 1000); // never asked to create an object without view ids
    EXPECT_GT(client.protocolErrors(), 100u);
}

} // namespace
} // namespace brix::net::test
