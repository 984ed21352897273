#include "NetHarness.h"

#include "platform/net/StateCodec.h"

#include <cmath>

namespace brix::net::test {
namespace {

// The body's stream as the player sends it: moving position and rotation, slow-changing rest.
Value::Array bodyState(int frame, bool crouched) {
    float t = float(frame) * 0.02f;
    return {Value(Vec3{10.0f + t, 1.0f, -3.0f * t}),
            Value(Quat{0, std::sin(t / 2), 0, std::cos(t / 2)}),
            Value("Team_1"),
            Value(crouched),
            Value(int32_t(3)),
            Value(12.5f)};
}

class CompactStreams : public ::testing::Test {
protected:
    explicit CompactStreams(LocalNetworkOptions o = {}) : w(o) {}
    void SetUp() override {
        w.create(a, "Arena: DM");
        w.join(b, "Arena: DM");
        body = a->spawn("Characters/Team1/Swat", {}, {})[0];
        w.frames(2);
    }
    void run(int n, bool crouched = false) {
        for (int i = 0; i < n; ++i) {
            a.host.observed[body] = bodyState(frame++, crouched);
            w.frame();
        }
    }
    NetWorld w;
    TestClient& a = w.online("Ann");
    TestClient& b = w.online("Bob");
    int32_t body = 0;
    int frame = 0;
};

TEST_F(CompactStreams, TheReceiverSeesWholeRoundedStatesWhileMostlyChangesTravel) {
    run(60);
    uint64_t before = w.net.stats().bytesToServer;
    b.host.applied.clear();
    run(600);
    uint64_t up = w.net.stats().bytesToServer - before;
    ASSERT_NEAR(double(b.host.applied.size()), 100.0, 1.0);
    for (const StateRecord& r : b.host.applied)
        ASSERT_EQ(r.state.size(), 6u) << "every applied state is whole";
    // Once the body stands still, what arrives is what was sent, rounded: a couple of millimetres,
    // a few tenths of a degree.
    Value::Array sent = bodyState(frame + 7, false);
    for (int i = 0; i < 12; ++i) {
        a.host.observed[body] = sent;
        w.frame();
    }
    const Value::Array& got = b.host.applied.back().state;
    Vec3 p = *got[0].get<Vec3>(), q = *sent[0].get<Vec3>();
    EXPECT_NEAR(p.x, q.x, 1.0 / kPositionStepsPerMetre);
    EXPECT_NEAR(p.z, q.z, 1.0 / kPositionStepsPerMetre);
    Quat r = *got[1].get<Quat>(), s = *sent[1].get<Quat>();
    EXPECT_LT(2 * std::acos(std::min(1.0f, std::fabs(r.x * s.x + r.y * s.y + r.z * s.z + r.w * s.w))), 0.005);
    EXPECT_EQ(got[2], Value("Team_1"));
    EXPECT_EQ(got[5], Value(12.5f)) << "other floats travel exactly";
    // 100 streams of ten seconds: changes of two values plus pings, far below whole states of six.
    EXPECT_LT(double(up) / 100.0, 40.0);
}

TEST_F(CompactStreams, AChangeSurvivesLostDatagramsAndALateJoinerGetsAWholeStateAtOnce) {
    w.net.setOptions(LocalNetworkOptions{0, 0, 0.5, 0, 99});
    run(60);
    run(120, true); // Ann crouches; half of the streams are lost on each hop
    ASSERT_FALSE(b.host.applied.empty());
    EXPECT_EQ(b.host.applied.back().state[3], Value(true));
    w.net.setOptions(LocalNetworkOptions{});

    TestClient& c = w.online("Cid");
    w.join(c, "Arena: DM");
    run(8, true); // the next stream after Cid entered
    ASSERT_FALSE(c.host.applied.empty());
    EXPECT_EQ(c.host.applied.front().state.size(), 6u);
    EXPECT_EQ(c.host.applied.front().state[3], Value(true));
}

TEST(StateCodec, RoundingIsStableAndOutOfRangeValuesKeepTheirFullForm) {
    struct Case {
        Value in;
        bool exact; // comes back unchanged
    };
    std::vector<Case> cases = {
        {Value(Vec3{1.5f, -2.25f, 0}), true},                 // on the grid
        {Value(Vec3{1e9f, 0, 0}), true},                      // too far: full floats
        {Value(Vec3{std::nanf(""), 0, 0}), false},            // NaN != NaN, but it must travel
        {Value(Quat{0, 0.70710678f, 0, 0.70710678f}), false}, // a near tie of components
        {Value(Quat{0, 0, 0, 0}), true},                      // not a rotation: full floats
        {Value(int32_t(-2000000000)), true},
        {Value(std::string("run")), true},
        {Value(Value::Array{Value(int32_t(1)), Value(Vec3{1, 2, 3})}), true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.in.toString());
        std::vector<uint8_t> once, twice;
        WireWriter w1(once);
        writeStateValue(w1, k.in);
        ASSERT_TRUE(w1.ok());
        WireReader r1(once);
        Value back = readStateValue(r1);
        ASSERT_TRUE(r1.ok() && r1.atEnd()) << r1.error();
        EXPECT_EQ(back.type(), k.in.type());
        if (k.exact) {
            EXPECT_EQ(back, k.in);
        }
        WireWriter w2(twice);
        writeStateValue(w2, back);
        EXPECT_EQ(once, twice) << "a rounded value rounds to itself";
    }
    std::vector<uint8_t> pos;
    WireWriter w(pos);
    writeStateValue(w, Value(Vec3{12.3456f, 1.0f, -40.0f}));
    EXPECT_LE(pos.size(), 8u) << "a position near the origin takes a few bytes, not twelve";
}

} // namespace
} // namespace brix::net::test
