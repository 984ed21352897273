/*
 * Checks how much of a room's replay one member can fill, and how replacing calls keep that replay
 * short. A raw peer floods the room with buffered calls or spawns until the server refuses it,
 * while Ann and Bob go on spawning and calling normally. The tests read the server's per-member
 * shares directly, then let Dee join late to see what the replay delivers. Rate limits are raised
 * out of the way so that refusals come from the replay limits.
 */
#include "NetHarness.h"

namespace brix::net::test {
namespace {

constexpr int32_t kSceneView = 7;

// Floods far above the message rates a connection may send: those are another limit, lifted here.
LocalNetworkOptions unmetered() {
    LocalNetworkOptions o;
    // Burst has to rise along with the rate, because a flood is queued in one loop with no frames
    // in between.
    o.limits.messagesPerSecond = o.limits.messageBurst = 1e9;
    o.limits.bytesPerSecond = o.limits.byteBurst = 1e12;
    return o;
}

class ReplayLimits : public ::testing::Test {
protected:
    // Join order fixes the actor numbers: Ann 1, Bob 2 and the raw peer 3, which kEvil relies on.
    void SetUp() override {
        w.create(a, "Arena: DM");
        w.join(b, "Arena: DM");
        evil.hello();
        evil.send(JoinRoom{"Arena: DM", "", false, "Eve", {}});
        w.frames(3);
        evil.take();
    }
    // Looks the room up afresh on each call and dereferences the result unchecked, so the room
    // must exist.
    const ServerRoom& serverRoom() { return *w.net.server().findRoom("V2.0", Region::Eu, "Arena: DM"); }
    std::vector<ErrorReply> refusals() {
        evil.take();
        return evil.all<ErrorReply>();
    }
    NetWorld w{unmetered()};
    TestClient& a = w.online("Ann"); // master
    TestClient& b = w.online("Bob");
    RawPeer evil{w.net};
    static constexpr int32_t kEvil = 3;
};

TEST_F(ReplayLimits, OneMembersFloodStopsAtItsShareAndNobodyElsesSpawnsOrCallsAreRefused) {
    struct Flood {
        const char* what;
        std::function<ClientMessage(int)> message;
        int count;
    };
    // View ids come in blocks per actor. The spawn flood runs from 3 * kViewIdsPerActor + 1 to 4 *
    // kViewIdsPerActor - 1, so its ids stay within the peer's own block.
    std::vector<Flood> floods = {
        {"buffered calls on a scene view",
         [](int i) {
             return Rpc{kSceneView, "Chat", RpcTarget::AllBuffered, 0, {Value(int32_t(i))}};
         },
         int(kMaxBufferedCalls)},
        {"large buffered calls on a scene view",
         [](int) {
             // Over 200 messages this is 400,000 characters, weighing on the byte total where the
             // first flood relies on the number of calls.
             return Rpc{kSceneView, "Chat", RpcTarget::OthersBuffered, 0, {Value(std::string(2000, 'x'))}};
         },
         200},
        {"spawns of its own objects",
         [](int i) { return Spawn{{kEvil * kViewIdsPerActor + 1 + i}, "Props/Crate", {}, {}, {}, false}; },
         int(kViewIdsPerActor - 1)},
    };
    // The floods share one room and nothing is cleared between rounds, so the shares checked below
    // include what earlier floods left behind.
    for (const Flood& f : floods) {
        SCOPED_TRACE(f.what);
        for (int i = 0; i < f.count; ++i)
            evil.send(f.message(i));
        w.frames(2);
        std::vector<ErrorReply> refused = refusals();
        // Must stop the test when empty, since back() is called next.
        ASSERT_FALSE(refused.empty()) << "the flood was never stopped";
        EXPECT_EQ(refused.back().code, ErrorCode::LimitExceeded);
        ReplayShare share = serverRoom().shareOf(kEvil);
        EXPECT_LE(share.calls, kMaxBufferedCallsPerMember);
        EXPECT_LE(share.callBytes, kMaxBufferedCallBytesPerMember);
        EXPECT_LE(share.views, kMaxViewsPerMember);

        // Everyone else still spawns bodies and room objects and keeps calls for late joiners.
        size_t before = a.count(NetEventKind::RequestRefused) + b.count(NetEventKind::RequestRefused);
        std::vector<int32_t> body = b->spawn("Characters/Team1/Swat", {}, {});
        std::vector<int32_t> bot = a->spawn("WaveAI/Normal/Bot", {}, {}, {}, true);
        ASSERT_FALSE(body.empty());
        ASSERT_FALSE(bot.empty());
        ASSERT_TRUE(b->rpc(body[0], "RPCSkin", RpcTarget::AllBuffered, {Value(int32_t(2))}));
        ASSERT_TRUE(a->rpc(kSceneView, "DisableWave", RpcTarget::AllBuffered));
        w.frames(3);
        // Compared with the count taken at the start of this round, so a refusal here belongs to
        // the honest requests just made.
        EXPECT_EQ(a.count(NetEventKind::RequestRefused) + b.count(NetEventKind::RequestRefused), before);
        // Each object is looked for on the other client, which proves that the spawn went through
        // the server.
        EXPECT_EQ(a.host.live.count(body[0]), 1u);
        EXPECT_EQ(b.host.live.count(bot[0]), 1u);
        w.expectServerConsistent();
    }
    // A late joiner's catch-up holds at most the flooder's share besides the honest traffic.
    TestClient& d = w.online("Dee");
    w.join(d, "Arena: DM");
    // The 4096 bytes leave room for the honest traffic of three rounds: six spawns and six small
    // buffered calls.
    EXPECT_LT(serverRoom().replayBytes(), kMaxBufferedCallBytesPerMember + kMaxSpawnBytesPerMember + 4096);
    std::vector<std::string> methods = d.host.methods();
    // One DisableWave per round; adding a flood to the table changes this number.
    EXPECT_EQ(std::count(methods.begin(), methods.end(), "DisableWave"), 3);
}

TEST_F(ReplayLimits, ANewerReplacingCallTakesThePlaceOfTheOlderOnesOfItsMethodAndView) {
    // Both clients need the list, because each of them sends this method as a replacing call.
    a->setReplacingMethods({"SyncActualDataRPC"});
    b->setReplacingMethods({"SyncActualDataRPC"});
    for (int wave = 1; wave <= 3; ++wave) {
        ASSERT_TRUE(a->rpc(kSceneView, "SyncActualDataRPC", RpcTarget::AllBuffered, {Value(int32_t(wave))}));
        ASSERT_TRUE(a->rpc(kSceneView, "AiSpawned", RpcTarget::AllBuffered, {Value(int32_t(wave))}));
    }
    // Replacement is per view as well as per method, so this call on view 8 leaves the one on view
    // 7 alone.
    ASSERT_TRUE(a->rpc(kSceneView + 1, "SyncActualDataRPC", RpcTarget::AllBuffered, {Value(int32_t(10))}));
    // A call to all at once is not kept and replaces nothing.
    ASSERT_TRUE(a->rpc(kSceneView, "SyncActualDataRPC", RpcTarget::All, {Value(int32_t(99))}));
    w.frames(2);
    // The next master's newer state replaces the old master's.
    ASSERT_TRUE(a->setMasterClient(b.me()));
    w.frames(2);
    ASSERT_TRUE(b->rpc(kSceneView, "SyncActualDataRPC", RpcTarget::AllBuffered, {Value(int32_t(4))}));
    w.frames(2);
    TestClient& d = w.online("Dee");
    w.join(d, "Arena: DM");
    std::vector<std::pair<std::string, Value>> got;
    for (const RpcRecord& r : d.host.rpcs)
        got.emplace_back(r.method, r.args.at(0));
    using P = std::pair<std::string, Value>;
    // On view 7 the state went 1, 2, 3, then Bob's 4. The newer call is appended and the older one
    // removed, which is why 4 comes after the 10 sent earlier; the AiSpawned calls all stay.
    EXPECT_EQ(got,
              (std::vector<P>{P{"AiSpawned", Value(int32_t(1))}, P{"AiSpawned", Value(int32_t(2))},
                              P{"AiSpawned", Value(int32_t(3))}, P{"SyncActualDataRPC", Value(int32_t(10))},
                              P{"SyncActualDataRPC", Value(int32_t(4))}}));
    // Three AiSpawned calls plus the one on the second view. Bob's call also took Ann's replaced
    // call off her share.
    EXPECT_EQ(serverRoom().shareOf(a.me().actor).calls, 4u);
    EXPECT_EQ(serverRoom().shareOf(b.me().actor).calls, 1u);

    // Replacing calls never run into the member's share, however many are sent.
    for (int i = 0; i < int(kMaxBufferedCallsPerMember) + 10; ++i)
        ASSERT_TRUE(b->rpc(kSceneView, "SyncActualDataRPC", RpcTarget::AllBuffered, {Value(int32_t(i))}));
    w.frames(2);
    // Each call in the loop displaced the one before it, so Bob's share stayed at one call
    // although he sent ten more than the limit.
    EXPECT_EQ(b.last(NetEventKind::RequestRefused), nullptr);
    EXPECT_EQ(serverRoom().shareOf(b.me().actor).calls, 1u);
    w.expectServerConsistent();
}

} // namespace
} // namespace brix::net::test
