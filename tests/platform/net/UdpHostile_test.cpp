// The UDP server on a hostile network: a lossy, slow, reordering path; floods of random and
// mutated datagrams; connects without a cookie; and each per-peer limit hit on purpose.
#include "UdpHarness.h"

#include "Mutator.h"
#include "NetSamples.h"
#include "platform/net/UdpCookie.h"

namespace brix::net::test {
namespace {

constexpr int32_t kSceneView = 7;

struct Pair {
    UdpWorld& w;
    UdpClient& a;
    UdpClient& b;
    int32_t body = 0;
};

// Ann creates a room and spawns a body, Bob joins; both through `port` (the server's or a proxy's).
bool meet(UdpWorld& w, UdpClient& a, UdpClient& b, int32_t& body, double seconds = 10) {
    if (!a->connect("V2.0") || !b->connect("V2.0")) return false;
    if (!w.until([&] { return a->inLobby() && b->inLobby(); }, seconds)) return false;
    if (!a->createRoom("Arena: DM", {}) || !w.until([&] { return a->inRoom(); }, seconds)) return false;
    if (!b->joinRoom("Arena: DM") || !w.until([&] { return b->inRoom(); }, seconds)) return false;
    body = a->spawn("Characters/Team1/Swat", {}, {})[0];
    return w.until([&] { return b.host.live.count(body) == 1; }, seconds);
}

TEST(UdpHostile, OnALossySlowReorderingPathCallsArriveOnceInOrderAndStreamsOnlyMoveForward) {
    // The transport's usual timeouts: a path this bad would trip the tests' short ones.
    EnetServerOptions o = UdpWorld::fastOptions();
    o.timeoutMinimumMs = 5000;
    o.timeoutMaximumMs = 15000;
    UdpWorld w(o, EnetLinkOptions{});
    ASSERT_TRUE(w.started);
    // The players meet on a clean path, which then turns bad: 20% lost, 100 ms ± 50 ms each way.
    w.proxy = std::make_unique<UdpProxy>(w.server.port(), UdpProxy::Options{0, 0, 0, 7});
    UdpClient& a = w.add("Ann", w.proxy->port());
    UdpClient& b = w.add("Bob", w.proxy->port());
    int32_t body = 0;
    ASSERT_TRUE(meet(w, a, b, body));
    w.proxy->setOptions(UdpProxy::Options{0.2, 0.1, 0.05, 7});
    a->setSendRate(20);
    b.host.rpcs.clear();
    b.host.applied.clear();
    constexpr int kCalls = 40;
    // At least a second of play, and every call sent however slowly the machine runs the ticks.
    double end = wallSeconds() + 1.0;
    int sent = 0, tick = 0;
    while (sent < kCalls || wallSeconds() < end) {
        // Bursts of five: each burst travels as one datagram.
        for (int i = 0; i < 5 && sent < kCalls && tick % 5 == 0; ++i) {
            ASSERT_TRUE(a->rpc(kSceneView, "Hit", RpcTarget::Others, {Value(int32_t(sent++))}));
        }
        a.host.observed[body] = {Value(int32_t(tick++)), Value(Vec3{float(tick), 0, 0})};
        w.pumpFor(0.025);
    }
    // A datagram lost again and again waits ever longer for its next resend: rare, but allowed for.
    // The stream goes on meanwhile: on a loaded machine the transport's throttle may have dropped
    // the unreliable states of the first second, as it is meant to on a path that slows down.
    ASSERT_TRUE(w.until(
        [&] {
            a.host.observed[body] = {Value(int32_t(tick++)), Value(Vec3{float(tick), 0, 0})};
            return b.host.rpcs.size() >= size_t(kCalls) && b.host.applied.size() > 5;
        },
        60));
    w.pumpFor(0.3);
    ASSERT_EQ(b.host.rpcs.size(), size_t(kCalls)) << "each exactly once";
    for (int i = 0; i < kCalls; ++i)
        EXPECT_EQ(b.host.rpcs[size_t(i)].args.at(0), Value(int32_t(i))) << "in the order sent";
    ASSERT_GT(b.host.applied.size(), 5u);
    for (size_t i = 1; i < b.host.applied.size(); ++i)
        EXPECT_LE(*b.host.applied[i - 1].state[0].get<int32_t>(), *b.host.applied[i].state[0].get<int32_t>());
    EXPECT_GT(w.proxy->dropped, 20u) << "the path really lost datagrams";
}

TEST(UdpHostile, GarbageFromManyPortsChangesNoRoomAndThePlayersPlayOn) {
    UdpWorld w;
    ASSERT_TRUE(w.started);
    UdpClient& a = w.add("Ann");
    UdpClient& b = w.add("Bob");
    int32_t body = 0;
    ASSERT_TRUE(meet(w, a, b, body));
    // A hostile client in another partition sends mutated messages through a real connection.
    UdpClient& evil = w.add("Eve");
    ASSERT_TRUE(evil->connect("Other"));
    ASSERT_TRUE(w.until([&] { return evil->inLobby(); }));
    std::string roomBefore = w.room("Arena: DM")->digest();

    std::mt19937_64 rng(2024);
    std::vector<std::unique_ptr<UdpSocket>> sources;
    for (int i = 0; i < 32; ++i)
        sources.push_back(std::make_unique<UdpSocket>());
    std::vector<std::vector<uint8_t>> seeds;
    for (const ClientMessage& m : sampleClientMessages()) {
        std::vector<uint8_t> bytes;
        encodeMessage(m, bytes);
        seeds.push_back(bytes);
    }
    seeds.push_back({0xFF, 0xFF, 0x80, 0x02}); // looks like a connect header
    auto cookieRequest = UdpCookie::request();
    seeds.emplace_back(cookieRequest.begin(), cookieRequest.end());
    Mutator mutate(99);
    // A hundred thousand here; bench/net_garbage.sh asks for a million.
    const char* asked = std::getenv("BRIX_NET_GARBAGE_DATAGRAMS");
    const int kDatagrams = asked ? std::atoi(asked) : 100000;
    int tick = 0;
    for (int i = 0; i < kDatagrams; ++i) {
        std::vector<uint8_t> d =
            i % 3 == 0 ? std::vector<uint8_t>(rng() % 200) : mutate.mutate(seeds[rng() % seeds.size()]);
        for (uint8_t& x : d)
            if (i % 3 == 0) x = uint8_t(rng());
        if (i % 10 == 0) {
            // Through the hostile client's connection: decoded, refused, never near the room.
            evil.link->send(d, Delivery::Reliable);
        } else {
            sources[size_t(i) % sources.size()]->sendTo(w.server.port(), d);
        }
        if (i % 100 == 0) {
            a.host.observed[body] = {Value(int32_t(tick++))};
            w.pump();
        }
    }
    uint64_t applied = b.host.applied.size();
    ASSERT_TRUE(b->rpc(kSceneView, "StillHere", RpcTarget::AllViaServer));
    ASSERT_TRUE(w.until([&] { return !a.host.rpcs.empty() && b.host.applied.size() > applied + 3; }));
    EXPECT_EQ(a.host.rpcs.back().method, "StillHere");
    EXPECT_TRUE(a->inRoom() && b->inRoom());
    EXPECT_EQ(w.room("Arena: DM")->digest(), roomBefore);
    EXPECT_EQ(w.server.server().roomCount(), 1u);
    EXPECT_LE(w.server.peerCount(), 3u) << "no garbage got a connection slot (Eve may have been closed)";
    EXPECT_GT(w.server.stats().datagramsIn, uint64_t(kDatagrams) / 2);
    EXPECT_TRUE(w.server.server().checkInvariants().empty());
}

TEST(UdpHostile, NoSlotWithoutACookieAndNoMoreBytesBackThanCame) {
    UdpWorld w;
    ASSERT_TRUE(w.started);
    // A connect as the transport sends it, without a cookie (all-zero user data), resent as it
    // would be: no answer, no slot.
    std::vector<uint8_t> connect(52, 0);
    connect[0] = 0x8F; // peer id 0xFFF with the sent-time flag
    connect[1] = 0xFF;
    connect[4] = 0x82; // the connect command, acknowledged
    UdpSocket spoof;
    for (int i = 0; i < 200; ++i)
        spoof.sendTo(w.server.port(), connect);
    auto request = UdpCookie::request();
    for (int i = 0; i < 50; ++i)
        spoof.sendTo(w.server.port(), request);
    w.pumpFor(0.2);
    std::vector<uint8_t> got;
    uint16_t from;
    size_t bytesBack = 0, answers = 0;
    while (spoof.receive(got, from)) {
        bytesBack += got.size();
        answers += UdpCookie::readAnswer(got).has_value();
    }
    EXPECT_EQ(w.server.peerCount(), 0u);
    EXPECT_EQ(w.server.stats().droppedConnects, 200u);
    EXPECT_EQ(answers, 50u) << "each cookie request is answered once";
    size_t bytesIn = 200 * connect.size() + 50 * request.size();
    EXPECT_LE(bytesBack * 4, bytesIn) << "never more out than a quarter of what came in";
    EXPECT_LE(w.server.stats().cookieBytesOut * 4, w.server.stats().unverifiedBytesIn);
}

TEST(UdpHostile, EachPeerLimitIsToldAndEndsTheSession) {
    // Peers of one address.
    {
        EnetServerOptions o = UdpWorld::fastOptions();
        o.peersPerAddress = 3;
        UdpWorld w(o);
        std::vector<UdpClient*> c;
        for (int i = 0; i < 4; ++i) {
            c.push_back(&w.add("P" + std::to_string(i)));
            ASSERT_TRUE((*c.back())->connect("V2.0"));
        }
        ASSERT_TRUE(w.until([&] {
            int settled = 0;
            for (UdpClient* x : c)
                settled += (*x)->inLobby() || (*x)->state() == ClientState::Disconnected;
            return settled == 4;
        }));
        int refused = 0;
        for (UdpClient* x : c)
            if ((*x)->state() == ClientState::Disconnected) {
                ++refused;
                const NetEvent* e = x->last(NetEventKind::Disconnected);
                ASSERT_NE(e, nullptr);
                EXPECT_EQ(e->cause, DisconnectCause::ServerClosed);
                EXPECT_NE(e->reason.find("too many connections from this address"), std::string::npos)
                    << e->reason;
            }
        EXPECT_EQ(refused, 1);
        EXPECT_EQ(w.server.stats().crowdedAddresses, 1u);
    }
    // A room-server limit over the real transport: told, then closed.
    {
        UdpWorld w;
        UdpClient& a = w.add("Ann");
        ASSERT_TRUE(w.online(a));
        ASSERT_TRUE(w.create(a, "R"));
        for (int i = 0; i < 2000; ++i)
            ASSERT_TRUE(a->rpc(kSceneView, "Spam", RpcTarget::Others));
        ASSERT_TRUE(w.until([&] { return a->state() == ClientState::Disconnected; }));
        ASSERT_NE(a.last(NetEventKind::Disconnected), nullptr);
        EXPECT_EQ(a.last(NetEventKind::Disconnected)->cause, DisconnectCause::ServerClosed);
        EXPECT_EQ(w.server.server().stats().kicked, 1u);
    }
    // A peer that stops reading while the room sends it a lot.
    {
        EnetServerOptions o = UdpWorld::fastOptions();
        o.maxQueuedBytes = 64 * 1024;
        UdpWorld w(o);
        UdpClient& a = w.add("Ann");
        UdpClient& b = w.add("Bob");
        int32_t body = 0;
        ASSERT_TRUE(meet(w, a, b, body));
        // Bob's program hangs: nothing of his is serviced from now on.
        std::unique_ptr<UdpClient> hung = std::move(w.clients[1]);
        w.clients.pop_back();
        Value::Array big(10, Value(std::string(5000, 'x')));
        ASSERT_TRUE(w.until(
            [&] {
                a->rpc(kSceneView, "Big", RpcTarget::Others, big);
                return w.server.stats().slowPeers == 1;
            },
            10));
        ASSERT_TRUE(w.until([&] {
            const RoomMember* bob = a->player(PlayerRef{2});
            return !bob || bob->inactive;
        }));
        EXPECT_TRUE(w.server.server().checkInvariants().empty());
    }
}

TEST(UdpHostile, ShuttingDownTellsTheClients) {
    UdpWorld w;
    UdpClient& a = w.add("Ann");
    ASSERT_TRUE(w.online(a));
    ASSERT_TRUE(w.create(a, "R"));
    w.server.shutdown(200);
    ASSERT_TRUE(w.until([&] { return a->state() == ClientState::Disconnected; }));
    const NetEvent* e = a.last(NetEventKind::Disconnected);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->cause, DisconnectCause::ServerClosed);
    EXPECT_EQ(e->reason, "the server is shutting down");
    EXPECT_NE(a.last(NetEventKind::LeftRoom), nullptr);
}

} // namespace
} // namespace brix::net::test
