/*
 * Drives remote calls between three clients in one room and checks who runs them, in what order,
 * and with which sender and arguments. The fixture brings Ann, Bob and Cid online, has Ann create
 * the room, then empties the call records so each test counts from zero. A test sends calls, runs
 * frames to move the traffic, and reads what each host recorded. Tests about buffered calls then
 * bring in Dee, whose records show what the server kept for late joiners.
 */
#include "NetHarness.h"

namespace brix::net::test {
namespace {

constexpr int32_t kSceneView = 5; // a view placed in the scene (room block)

class RemoteCalls : public ::testing::Test {
protected:
    // The member initialisers below have already run here, so all three clients are online. Ann
    // must create the room before the others can join it.
    RemoteCalls() {
        w.create(a, "Arena: DM");
        w.join(b, "Arena: DM");
        w.join(c, "Arena: DM");
        w.frames(1);
        for (TestClient* t : {&a, &b, &c})
            t->host.rpcs.clear();
    }
    // Counts by method name alone, so a test that sends several calls needs a distinct name for
    // each one it wants to tell apart.
    static int got(TestClient& t, const std::string& method) {
        return int(std::count_if(t.host.rpcs.begin(), t.host.rpcs.end(),
                                 [&](auto& r) { return r.method == method; }));
    }
    // Must stay declared before the clients, whose initialisers call it.
    NetWorld w;
    TestClient& a = w.online("Ann"); // master
    TestClient& b = w.online("Bob");
    TestClient& c = w.online("Cid");
};

TEST_F(RemoteCalls, EveryTargetReachesExactlyItsReceivers) {
    struct Case {
        // Expected number of runs at each place. senderLater is added to senderAtOnce after the
        // frames: AllViaServer expects 0 at once, then 0 + 1 = 1. The master column is read only
        // when Bob sends.
        RpcTarget target;
        bool fromMaster;
        int senderAtOnce, senderLater, master, other, lateJoiner;
    };
    // "sender" is Ann when fromMaster, else Bob; "other" is Cid.
    std::vector<Case> cases = {
        {RpcTarget::All, false, 1, 0, 1, 1, 0},
        {RpcTarget::Others, false, 0, 0, 1, 1, 0},
        {RpcTarget::MasterClient, false, 0, 0, 1, 0, 0},
        {RpcTarget::MasterClient, true, 1, 0, 1, 0, 0},
        {RpcTarget::AllBuffered, false, 1, 0, 1, 1, 1},
        {RpcTarget::OthersBuffered, false, 0, 0, 1, 1, 1},
        {RpcTarget::AllViaServer, false, 0, 1, 1, 1, 0},
        {RpcTarget::AllBufferedViaServer, false, 0, 1, 1, 1, 1},
    };
    int n = 0;
    for (const Case& k : cases) {
        // The running number keeps names unique where a target appears twice: the two MasterClient
        // rows end in 2 and 3.
        std::string method = std::string("Call") + rpcTargetName(k.target) + std::to_string(n++);
        TestClient& sender = k.fromMaster ? a : b;
        ASSERT_TRUE(sender->rpc(kSceneView, method, k.target, {Value(int32_t(n))})) << sender->lastError();
        // No frame has run since the call, so this counts only what the sender ran inside rpc()
        // itself.
        EXPECT_EQ(got(sender, method), k.senderAtOnce) << method << " at once";
        w.frames(3);
        EXPECT_EQ(got(sender, method), k.senderAtOnce + k.senderLater) << method << " on the sender";
        // When Ann is the sender, her count was already checked above as the sender's.
        if (!k.fromMaster) {
            EXPECT_EQ(got(a, method), k.master) << method << " on the master";
        }
        EXPECT_EQ(got(c, method), k.other) << method << " on another client";
    }
    TestClient& d = w.online("Dee");
    w.join(d, "Arena: DM");
    // Restarting at 0 rebuilds the same names, provided the cases are walked in the same order.
    n = 0;
    for (const Case& k : cases) {
        std::string method = std::string("Call") + rpcTargetName(k.target) + std::to_string(n++);
        EXPECT_EQ(got(d, method), k.lateJoiner) << method << " on a late joiner";
    }
}

TEST_F(RemoteCalls, ACallToOnePlayerReachesOnlyThatPlayer) {
    ASSERT_TRUE(b->rpc(kSceneView, "ChangeGun", c.me()));
    ASSERT_TRUE(b->rpc(kSceneView, "Self", b.me()));
    EXPECT_EQ(got(b, "Self"), 1); // to oneself: runs at once, nothing sent
    w.frames(3);
    EXPECT_EQ(got(c, "ChangeGun"), 1);
    EXPECT_EQ(got(a, "ChangeGun"), 0);
    EXPECT_EQ(got(b, "ChangeGun"), 0);
    EXPECT_EQ(got(a, "Self") + got(c, "Self"), 0);
    // Only three players are in the room, so 99 matches none of them and the call is refused.
    EXPECT_FALSE(b->rpc(kSceneView, "Nobody", PlayerRef{99}));
}

TEST_F(RemoteCalls, ReceiversLearnTheRealSenderAndTheArguments) {
    ASSERT_TRUE(b->rpc(kSceneView, "DoDamage", RpcTarget::All, {Value(12.5f), Value(b.me())}));
    w.frames(3);
    // An assertion rather than an expectation, because the next line indexes the record.
    ASSERT_EQ(a.host.rpcs.size(), 1u);
    const RpcRecord& r = a.host.rpcs[0];
    EXPECT_EQ(r.info.sender, b.me());
    EXPECT_EQ(r.args, (Value::Array{Value(12.5f), Value(b.me())}));
    EXPECT_GT(r.info.timestamp, 0.0);
    EXPECT_EQ(b.host.rpcs.at(0).info.sender, b.me());

    // A hand-made client cannot pose as someone else: the server stamps the sender.
    RawPeer evil(w.net);
    evil.send(Hello{kProtocolVersion, "V2.0", 0, ""});
    evil.send(JoinRoom{"Arena: DM", "", false, "Eve", {}});
    w.frames(2);
    // Ann's reference travels only as an argument; the message is still attributed to the
    // connection that sent it.
    evil.send(Rpc{kSceneView, "DoDamage", RpcTarget::Others, 0, {Value(100.0f), Value(a.me())}});
    w.frames(2);
    ASSERT_EQ(a.host.rpcs.size(), 2u);
    // Eve entered fourth, after Ann, Bob and Cid, hence actor 4.
    EXPECT_EQ(a.host.rpcs[1].info.sender, PlayerRef{4});
}

TEST_F(RemoteCalls, CallsThroughTheServerArriveInOneOrderEverywhere) {
    ASSERT_TRUE(c->rpc(kSceneView, "First", RpcTarget::AllViaServer));
    ASSERT_TRUE(b->rpc(kSceneView, "Second", RpcTarget::AllViaServer));
    ASSERT_TRUE(c->rpc(kSceneView, "Third", RpcTarget::AllViaServer));
    // The three calls were made with no frame between them. The expected order is that of the
    // calls across both senders; grouping by sender would give First, Third, Second.
    w.frames(3);
    for (TestClient* t : {&a, &b, &c})
        EXPECT_EQ(t->host.methods(), (std::vector<std::string>{"First", "Second", "Third"}));
}

TEST_F(RemoteCalls, LateJoinerGetsSpawnsAndBufferedCallsInOrder) {
    std::vector<int32_t> gun = a->spawn("Weapons/Gun", {}, {});
    ASSERT_TRUE(a->rpc(gun[0], "RPCSkin", RpcTarget::AllBuffered, {Value(int32_t(3))}));
    // Carries the gun's view id as data on a different view, so it makes sense to a late joiner
    // only once the gun's spawn has been replayed.
    ASSERT_TRUE(b->rpc(kSceneView, "AiSpawned", RpcTarget::AllBufferedViaServer, {Value(int32_t(gun[0]))}));
    std::vector<int32_t> bot = b->spawn("WaveAI/Normal/Bot", {}, {});
    ASSERT_TRUE(b->rpc(bot[0], "applyNewTexture", RpcTarget::OthersBuffered, {Value(int32_t(1))}));
    ASSERT_TRUE(a->rpc(gun[0], "RPCName", RpcTarget::AllBuffered, {Value("Ann")}));
    w.frames(3);
    TestClient& d = w.online("Dee");
    w.join(d, "Arena: DM");
    EXPECT_EQ(d.host.created, (std::vector<int32_t>{gun[0], bot[0]}));
    // The calls come from two senders and touch three views, yet replay follows the order of
    // sending, not grouped by view or sender.
    EXPECT_EQ(d.host.methods(),
              (std::vector<std::string>{"RPCSkin", "AiSpawned", "applyNewTexture", "RPCName"}));
    // Replayed calls keep their original caller, although that caller did nothing when Dee joined.
    EXPECT_EQ(d.host.rpcs[0].info.sender, a.me());
    EXPECT_EQ(d.host.rpcs[1].info.sender, b.me());
}

TEST_F(RemoteCalls, BufferedCallsOfADestroyedObjectAreDropped) {
    std::vector<int32_t> bot = a->spawn("WaveAI/Normal/Bot", {}, {});
    ASSERT_TRUE(a->rpc(bot[0], "SetAttackSound", RpcTarget::AllBuffered, {Value(int32_t(2))}));
    ASSERT_TRUE(b->rpc(bot[0], "ApplyDamage", RpcTarget::AllBuffered, {Value(5.0f), Value(b.me())}));
    ASSERT_TRUE(a->rpc(kSceneView, "DisableWave", RpcTarget::AllBuffered));
    w.frames(2);
    // No frame runs between this and Cid's call below, so Cid's client has not yet dispatched the
    // destruction and still accepts the call.
    ASSERT_TRUE(a->destroy(bot[0]));
    // A buffered call racing the destruction is relayed but not kept for late joiners.
    ASSERT_TRUE(c->rpc(bot[0], "ApplyDamage", RpcTarget::AllBuffered, {Value(1.0f), Value(c.me())}));
    w.frames(2);
    // One spawn and four buffered calls went in; only DisableWave, which is on the scene view,
    // remains.
    EXPECT_EQ(w.net.server().findRoom("V2.0", Region::Eu, "Arena: DM")->replay().size(), 1u);
    TestClient& d = w.online("Dee");
    w.join(d, "Arena: DM");
    EXPECT_TRUE(d.host.created.empty());
    EXPECT_EQ(d.host.methods(), std::vector<std::string>{"DisableWave"});
}

TEST_F(RemoteCalls, ArgumentsThatCannotTravelAreRefusedBeforeAnythingRuns) {
    EXPECT_FALSE(a->rpc(kSceneView, "Bad", RpcTarget::All, {Value(ObjectHandle{})}));
    EXPECT_FALSE(a->rpc(kSceneView, "", RpcTarget::All));
    EXPECT_FALSE(a->rpc(0, "NoView", RpcTarget::All));
    // A valid call to All runs on its sender at once, so an empty record shows that the checks
    // come before the local run.
    EXPECT_TRUE(a.host.rpcs.empty());
}

} // namespace
} // namespace brix::net::test
