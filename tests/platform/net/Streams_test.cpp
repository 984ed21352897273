#include "NetHarness.h"

#include <cmath>
#include <set>

namespace brix::net::test {
namespace {

// Ann owns a body whose observed state carries a counter; Bob and Cid watch it.
class Streams : public ::testing::Test {
protected:
    explicit Streams(LocalNetworkOptions options = {}) : w(options) {}
    void SetUp() override {
        a = &w.online("Ann");
        b = &w.online("Bob");
        c = &w.online("Cid");
        w.create(*a, "Arena: DM");
        w.join(*b, "Arena: DM");
        w.join(*c, "Arena: DM");
        body = (*a)->spawn("Characters/Team1/Swat", {}, {})[0];
        w.frames(2);
    }
    // Runs `n` frames with the owner's state counting frames.
    void run(int n) {
        for (int i = 0; i < n; ++i) {
            a->host.observed[body] = {Value(int32_t(frame++)), Value(Vec3{1, 0, 0})};
            w.frame();
        }
    }
    NetWorld w;
    TestClient* a = nullptr;
    TestClient* b = nullptr;
    TestClient* c = nullptr;
    int32_t body = 0;
    int32_t frame = 0;
};

TEST_F(Streams, OwnerStreamsAtTheSendRateToTheOthersOnly) {
    b->host.applied.clear();
    run(600); // ten simulated seconds at 60 frames a second
    EXPECT_NEAR(double(b->host.applied.size()), 100.0, 1.0);
    EXPECT_EQ(c->host.applied.size(), b->host.applied.size());
    EXPECT_TRUE(a->host.applied.empty()); // never back to the owner
    for (const StateRecord& r : b->host.applied) {
        EXPECT_EQ(r.viewId, body);
        EXPECT_EQ(r.info.sender, a->me());
    }
    // Watchers do not stream what they do not control, even when their host would answer.
    b->host.observed[body] = {Value(int32_t(-1))};
    size_t before = a->host.applied.size();
    run(60);
    EXPECT_EQ(a->host.applied.size(), before);

    (*a)->setSendRate(20);
    size_t start = b->host.applied.size();
    run(300);
    EXPECT_NEAR(double(b->host.applied.size() - start), 100.0, 1.0);
}

// Who streams a view follows what happens in the room: a body spawned after streaming began is
// streamed too, and a room object's stream moves with the master role, on a hand-over and when
// the master leaves.
TEST_F(Streams, StreamsFollowNewObjectsAndTheMasterRole) {
    int32_t second = (*a)->spawn("Characters/Team1/Swat", {}, {})[0];
    int32_t bot = (*a)->spawn("WaveAI/Normal/Bot", {}, {}, {}, true)[0];
    w.frames(2);
    auto streamedBy = [&](TestClient& watcher, int32_t view) {
        std::set<int32_t> senders;
        for (const StateRecord& r : watcher.host.applied)
            if (r.viewId == view) senders.insert(r.info.sender.actor);
        return senders;
    };
    // Every client's host would answer for the room object; only its controller may stream it.
    for (TestClient* t : {a, b, c})
        t->host.observed[bot] = {Value(int32_t(7))};
    a->host.observed[second] = {Value(int32_t(8))};
    c->host.applied.clear();
    run(60);
    EXPECT_EQ(streamedBy(*c, second), std::set<int32_t>{a->me().actor});
    EXPECT_EQ(streamedBy(*c, bot), std::set<int32_t>{a->me().actor});

    ASSERT_TRUE((*a)->setMasterClient(b->me()));
    w.frames(3);
    c->host.applied.clear();
    run(60);
    EXPECT_EQ(streamedBy(*c, bot), std::set<int32_t>{b->me().actor});
    EXPECT_EQ(streamedBy(*c, second), std::set<int32_t>{a->me().actor}) << "Ann still owns her body";

    ASSERT_TRUE((*b)->leaveRoom());
    w.frames(3);
    ASSERT_EQ((*c)->masterClient(), (*a)->masterClient());
    TestClient* master = (*a)->masterClient() == a->me() ? a : c;
    TestClient* watcher = master == a ? c : a;
    watcher->host.applied.clear();
    run(60);
    EXPECT_EQ(streamedBy(*watcher, bot), std::set<int32_t>{master->me().actor});
}

TEST_F(Streams, StatesArriveInOrderWithoutLoss) {
    b->host.applied.clear();
    run(120);
    ASSERT_GT(b->host.applied.size(), 10u);
    for (size_t i = 1; i < b->host.applied.size(); ++i)
        EXPECT_LT(*b->host.applied[i - 1].state[0].get<int32_t>(),
                  *b->host.applied[i].state[0].get<int32_t>());
}

class LossyStreams : public Streams {
protected:
    LossyStreams() : Streams(LocalNetworkOptions{0, 0, 0.3, 12, 1234}) {} // streams are 6 steps apart
};

TEST_F(LossyStreams, DroppedAndReorderedStatesNeverGoBackInTime) {
    b->host.applied.clear();
    (*b)->rpc(5, "Reliable", RpcTarget::AllViaServer);
    run(600);
    // About 30% lost on each of the two hops.
    EXPECT_LT(b->host.applied.size(), 80u);
    EXPECT_GT(b->host.applied.size(), 20u);
    EXPECT_GT(w.net.stats().droppedUnreliable, 0u);
    for (size_t i = 1; i < b->host.applied.size(); ++i)
        EXPECT_LT(*b->host.applied[i - 1].state[0].get<int32_t>(),
                  *b->host.applied[i].state[0].get<int32_t>());
    // Reliable traffic is untouched by the lossy mode.
    EXPECT_EQ(a->host.methods(), std::vector<std::string>{"Reliable"});
}

TEST(StreamDeterminism, SameSeedSameDeliveries) {
    auto trace = [](uint64_t seed) {
        NetWorld w(LocalNetworkOptions{0, 0, 0.25, 2, seed});
        TestClient& a = w.online("Ann");
        TestClient& b = w.online("Bob");
        w.create(a, "R");
        w.join(b, "R");
        int32_t v = a->spawn("X", {}, {})[0];
        std::vector<int32_t> seen;
        for (int i = 0; i < 300; ++i) {
            a.host.observed[v] = {Value(int32_t(i))};
            w.frame();
        }
        for (auto& r : b.host.applied)
            seen.push_back(*r.state[0].get<int32_t>());
        return seen;
    };
    EXPECT_EQ(trace(7), trace(7));
    EXPECT_NE(trace(7), trace(8));
}

TEST(PausedDispatch, KeepsEverythingAndDeliversItInOrderOnResume) {
    NetWorld w;
    TestClient& a = w.online("Ann");
    TestClient& b = w.online("Bob");
    w.create(a, "Arena: DM");
    // Bob pauses inside the joined-room callback, as the front end does before loading the map.
    b->setEventSink([&](const NetEvent& e) {
        b.events.push_back(e);
        if (e.kind == NetEventKind::JoinedRoom) b->setDispatchPaused(true);
    });
    int32_t body = a->spawn("Characters/Team1/Swat", {}, {})[0];
    ASSERT_TRUE(a->rpc(body, "RPCSkin", RpcTarget::AllBuffered, {Value(int32_t(1))}));
    w.frames(2);
    ASSERT_TRUE(b->joinRoom("Arena: DM"));
    w.frames(3);
    ASSERT_TRUE(b->inRoom());
    ASSERT_TRUE(b->dispatchPaused());
    EXPECT_TRUE(b.host.created.empty()); // the replay waits behind the pause
    ASSERT_TRUE(a->rpc(body, "First", RpcTarget::Others));
    ASSERT_TRUE(a->setRoomProperties(props({{"Team1Score", Value(int32_t(1))}})));
    ASSERT_TRUE(a->rpc(body, "Second", RpcTarget::AllViaServer));
    a.host.observed[body] = {Value(int32_t(9))};
    w.frames(30);
    EXPECT_TRUE(b.host.rpcs.empty());
    EXPECT_EQ(findProperty(b->room()->properties(), "Team1Score"), nullptr);
    EXPECT_GT(b->pendingMessages(), 3u);

    b->setDispatchPaused(false);
    w.frame();
    EXPECT_EQ(b.host.created, std::vector<int32_t>{body});
    EXPECT_EQ(b.host.methods(), (std::vector<std::string>{"RPCSkin", "First", "Second"}));
    EXPECT_EQ(*propertyAs<int32_t>(b->room()->properties(), "Team1Score"), 1);
    EXPECT_FALSE(b.host.applied.empty());
    EXPECT_EQ(b->pendingMessages(), 0u);
}

TEST(NetworkTime, AgreesAcrossClientsThatStartedAtDifferentTimes) {
    NetWorld w(LocalNetworkOptions{0, 0.05, 0, 0, 1}); // 50 ms each way
    TestClient& a = w.add("Ann");
    EXPECT_EQ(a->networkTime(), 0.0); // not synchronised yet
    ASSERT_TRUE(a->connect("V2.0"));
    w.frames(200);
    // Bob's own clock starts later and runs behind the network's by 5 s.
    TestClient& b = w.add("Bob");
    const double skew = -5.0;
    ASSERT_TRUE(b->connect("V2.0"));
    for (int i = 0; i < 200; ++i) {
        a->dispatchIncoming(w.t);
        b->dispatchIncoming(w.t + skew);
        a->sendOutgoing(w.t);
        b->sendOutgoing(w.t + skew);
        w.net.step(w.t);
        w.t += w.dt;
    }
    ASSERT_TRUE(b->isConnected());
    EXPECT_NEAR(a->networkTime(), b->networkTime(), 0.05 + 2 * w.dt);
    EXPECT_NEAR(a->networkTime(), w.net.now(), 0.05 + 2 * w.dt);
    // The round trip is the two 50 ms hops plus up to two frames of waiting for the next dispatch.
    EXPECT_GE(a->roundTripTime(), 0.1 - 1e-9);
    EXPECT_LE(a->roundTripTime(), 0.1 + 2 * w.dt + 1e-9);
    EXPECT_NEAR(a->roundTripMs(), int(std::lround(a->roundTripTime() * 1000)), 0);
}

TEST(Delay, StepDelayHoldsTrafficForThatManySteps) {
    NetWorld w(LocalNetworkOptions{2, 0, 0, 0, 1});
    TestClient& a = w.add("Ann");
    ASSERT_TRUE(a->connect("V2.0"));
    int frames = 0;
    while (a.count(NetEventKind::ConnectedToMaster) == 0 && frames < 20) {
        w.frame();
        ++frames;
    }
    // Out at the next step plus two, back after two more, dispatched at the frame after.
    EXPECT_EQ(frames, 6);
}

} // namespace
} // namespace brix::net::test
