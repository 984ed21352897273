#include "PhysicsFixture.h"

#include "platform/physics/Collision.h"

#include <string>
#include <vector>

namespace brix::test {
namespace {

struct Trace {
    std::vector<std::string> lines;
};

// Writes the trigger events its object hears into the engine's trace.
class TriggerLog : public Component {
public:
    void onTriggerEnter(Collider& o) override { add("enter", o); }
    void onTriggerStay(Collider& o) override { add("stay", o); }
    void onTriggerExit(Collider& o) override { add("exit", o); }
    void add(const char* what, Collider& o) {
        engine().local<Trace>().lines.push_back(gameObject().name() + "." + what + " " +
                                                o.gameObject().name());
    }
};

// Moves its object 0.4 m along x in every fixed step and marks the frame steps in the trace.
class Mover : public Component {
public:
    void fixedUpdate() override {
        transform().translate({0.4f, 0, 0}, Space::World);
        engine().local<Trace>().lines.push_back("fixed");
    }
    void update() override { engine().local<Trace>().lines.push_back("update"); }
};

// Keeps the collisions its object hears.
class ContactLog : public Component {
public:
    struct Seen {
        Collider* other;
        Vec3 relativeVelocity;
        std::vector<ContactPoint> contacts;
    };
    std::vector<Seen> seen;
    void onCollisionEnter(const Collision& c) override {
        seen.push_back({c.collider, c.relativeVelocity, c.contacts});
    }
};

// A static trigger zone (x from -1 to 1) and a ball on a kinematic body that crosses it.
struct Crossing : PhysicsScene {
    BoxCollider* zone;
    SphereCollider* ball;
    Crossing() {
        zone = box("Zone", {0, 1, 0}, {2, 2, 2}, {}, true);
        zone->gameObject().addComponent<TriggerLog>();
        ball = sphere("Ball", {-3, 1, 0}, 0.5f);
        ball->gameObject().addComponent<Rigidbody>()->isKinematic = true;
        ball->gameObject().addComponent<TriggerLog>();
        ball->gameObject().addComponent<Mover>();
        step(); // the mover starts; it moves from the next step on
        trace().clear();
    }
    std::vector<std::string>& trace() { return engine.local<Trace>().lines; }
};

TEST(PhysicsEvents, TriggerEnterStayExitArriveRightAfterThePhysicsStepOfTheOverlap) {
    Crossing s;
    s.step(13); // the ball is at x = -3 + 0.4 k after step k: inside from step 4 to step 11
    std::vector<std::string> expected;
    for (int k = 1; k <= 13; ++k) {
        expected.push_back("fixed");
        const char* kind = k == 4 ? "enter" : k > 4 && k < 12 ? "stay" : k == 12 ? "exit" : nullptr;
        if (kind) {
            expected.push_back(std::string("Zone.") + kind + " Ball");
            expected.push_back(std::string("Ball.") + kind + " Zone");
        }
        expected.push_back("update");
    }
    EXPECT_EQ(s.trace(), expected);
}

TEST(PhysicsEvents, OnlyLiveComponentsHearAndALeavingColliderIsHeardByTheOneThatStays) {
    Crossing s;
    s.ball->gameObject().getComponent<TriggerLog>()->setEnabled(false);
    s.step(5);
    auto& t = s.trace();
    EXPECT_EQ(std::count(t.begin(), t.end(), "Zone.enter Ball"), 1);
    EXPECT_EQ(std::count(t.begin(), t.end(), "Ball.enter Zone"), 0) << "a disabled component hears nothing";
    t.clear();
    s.ball->setEnabled(false); // leaves the world inside the zone
    s.step(2);
    EXPECT_EQ(std::count(t.begin(), t.end(), "Zone.exit Ball"), 1);
    EXPECT_EQ(std::count(t.begin(), t.end(), "Zone.stay Ball"), 0);
    t.clear();
    s.ball->setEnabled(true); // still inside: a fresh enter
    s.step();
    EXPECT_EQ(std::count(t.begin(), t.end(), "Zone.enter Ball"), 1);
    t.clear();
    s.engine.destroy(&s.ball->gameObject()); // gone at the end of the next frame: nobody is told
    s.step();
    t.clear();
    s.step(3);
    for (const std::string& line : t)
        EXPECT_TRUE(line == "fixed" || line == "update") << line;
}

// A ball moved by game code 0.4 m a step crosses a standing post. They meet only where a trigger
// is involved and the ball rides on a body: two colliders without a body never meet, nor do two
// solids that are not simulated.
TEST(PhysicsEvents, AMovedColliderMeetsAStandingOneOnlyOnABodyAndWhereATriggerIsInvolved) {
    struct Case {
        bool onBody, ballTrigger, postTrigger, heard;
    } cases[] = {{false, true, false, false}, {false, false, true, false}, {false, true, true, false},
                 {true, true, false, true},   {true, false, true, true},   {true, false, false, false}};
    for (const Case& c : cases) {
        PhysicsScene s;
        s.box("Post", {0, 1, 0}, {1, 2, 1}, {}, c.postTrigger)->gameObject().addComponent<TriggerLog>();
        GameObject& ball = s.sphere("Ball", {-3, 1, 0}, 0.25f, c.ballTrigger)->gameObject();
        if (c.onBody) ball.addComponent<Rigidbody>()->isKinematic = true;
        ball.addComponent<TriggerLog>();
        ball.addComponent<Mover>();
        s.step(16); // from x = -3 to past x = 3
        std::vector<std::string> heard;
        for (const std::string& line : s.engine.local<Trace>().lines)
            if (line != "fixed" && line != "update" && line.find(".stay ") == std::string::npos)
                heard.push_back(line);
        std::vector<std::string> expected;
        if (c.heard) expected = {"Post.enter Ball", "Ball.enter Post", "Post.exit Ball", "Ball.exit Post"};
        EXPECT_EQ(heard, expected) << "on a body " << c.onBody << ", ball trigger " << c.ballTrigger
                                   << ", post trigger " << c.postTrigger;
    }
}

// A box that game code slides a little every frame (a limb's hit box) into a ball lying on the
// floor meets it as a box moved in one go would: the ball hears the contact and is pushed on.
TEST(PhysicsEvents, ASolidMovedALittleEachFrameStillMeetsABody) {
    PhysicsScene s;
    s.floor();
    BoxCollider* limb = s.box("Limb", {0, 0.2f, 0}, {0.3f, 0.3f, 0.3f});
    SphereCollider* ball = s.sphere("Ball", {1.5f, 0.2f, 0}, 0.2f);
    ball->gameObject().addComponent<Rigidbody>();
    auto* log = ball->gameObject().addComponent<ContactLog>();
    s.step(10); // settles on the floor
    log->seen.clear();
    for (int frame = 1; frame <= 30; ++frame) {
        limb->transform().setPosition({0.05f * float(frame), 0.2f, 0});
        s.step();
    }
    bool metLimb = false;
    for (const auto& seen : log->seen)
        metLimb = metLimb || seen.other == limb;
    EXPECT_TRUE(metLimb);
    EXPECT_GT(ball->transform().position().x, 1.5f + 0.1f) << "pushed along";
}

// Destroys the other object at once when it enters.
class Crusher : public Component {
public:
    void onTriggerEnter(Collider& o) override { engine().destroyImmediate(&o.gameObject()); }
};

TEST(PhysicsEvents, EventsForAnObjectDestroyedMeanwhileAreDropped) {
    Crossing s;
    s.zone->gameObject().addComponent<Crusher>();
    s.step(6);
    auto& t = s.trace();
    EXPECT_EQ(std::count(t.begin(), t.end(), "Zone.enter Ball"), 1);
    EXPECT_EQ(std::count(t.begin(), t.end(), "Ball.enter Zone"), 0);
    EXPECT_EQ(s.engine.find("Ball"), nullptr);
    EXPECT_EQ(std::count(t.begin(), t.end(), "Zone.exit Ball"), 0);
}

TEST(PhysicsEvents, ABodyLandingReportsOneContactToEachSideWithPointsNormalsAndSpeed) {
    PhysicsScene s;
    BoxCollider* floor = s.floor();
    auto* floorLog = floor->gameObject().addComponent<ContactLog>();
    BoxCollider* crate = s.box("Crate", {0, 3, 0}, {1, 1, 1});
    crate->gameObject().addComponent<Rigidbody>();
    auto* crateLog = crate->gameObject().addComponent<ContactLog>();
    s.step(150); // falls, lands, settles
    ASSERT_EQ(crateLog->seen.size(), 1u);
    ASSERT_EQ(floorLog->seen.size(), 1u);
    const auto& c = crateLog->seen[0];
    EXPECT_EQ(c.other, floor);
    ASSERT_FALSE(c.contacts.empty());
    for (const ContactPoint& p : c.contacts) {
        expectNear(p.normal, {0, 1, 0}, 1e-3f, "from the floor toward the crate");
        EXPECT_NEAR(p.point.y, 0.0f, 0.02f);
        EXPECT_EQ(p.thisCollider, crate);
        EXPECT_EQ(p.otherCollider, floor);
    }
    // Dropped 2.5 m: about 7 m/s at the touch; the floor comes up at the crate.
    EXPECT_GT(c.relativeVelocity.y, 6.0f);
    EXPECT_LT(c.relativeVelocity.y, 7.5f);
    const auto& f = floorLog->seen[0];
    EXPECT_EQ(f.other, crate);
    expectNear(f.contacts.at(0).normal, {0, -1, 0}, 1e-3f);
    EXPECT_NEAR(f.relativeVelocity.y, -c.relativeVelocity.y, 1e-5f);
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.02f) << "resting on the floor";
}

// Adds a collider to its own object and moves a collider when it hears of an overlap: the
// world changes under the delivery without harm.
class Rearranger : public Component {
public:
    void onTriggerEnter(Collider& o) override {
        o.transform().setPosition({50, 50, 50});
        gameObject().addComponent<SphereCollider>()->radius = 3.0f;
        engine().destroy(&gameObject());
    }
};

TEST(PhysicsEvents, HooksMayChangeTheWorldWhileEventsAreDelivered) {
    Crossing s;
    s.zone->gameObject().addComponent<Rearranger>();
    s.step(8);
    EXPECT_EQ(s.engine.find("Zone"), nullptr);
    expectNear(s.ball->transform().position(), {50 + 0.4f * 4, 50, 50}, 1e-4f);
    auto& t = s.trace();
    EXPECT_EQ(std::count(t.begin(), t.end(), "Ball.enter Zone"), 1);
    EXPECT_EQ(std::count(t.begin(), t.end(), "Ball.stay Zone"), 0);
}

} // namespace
} // namespace brix::test
