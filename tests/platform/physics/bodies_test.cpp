/*
 * Steps small scenes of colliders and rigid bodies and compares velocities and positions with
 * values worked out from the integration order, the mass and the geometry. The last test runs
 * whole engines instead: SceneBook hands them a scene built by pile, run records the poses after
 * every tick, and two such tracks must match exactly. That match needs the same objects created in
 * the same order with the same start values.
 */
#include "PhysicsFixture.h"

#include "platform/core/Resources.h"

#include <cmath>
#include <functional>
#include <map>

namespace brix::test {
namespace {

Rigidbody* body(Collider* c, bool gravity = true) {
    auto* rb = c->gameObject().addComponent<Rigidbody>();
    rb->useGravity = gravity;
    return rb;
}

TEST(RigidBodies, FallUnderGravityStepByStep) {
    PhysicsScene s;
    Rigidbody* rb = body(s.sphere("Ball", {0, 10, 0}, 0.5f));
    Rigidbody* floating = body(s.sphere("Floating", {5, 10, 0}, 0.5f), false);
    s.step(25);
    // Bullet integrates velocity first, then position: after N steps y = y0 - g dt² N (N + 1) / 2.
    const int n = 25;
    EXPECT_NEAR(rb->velocity().y, -9.81f * kStep * n, 1e-4f);
    EXPECT_NEAR(rb->transform().position().y, 10.0f - 9.81f * kStep * kStep * n * (n + 1) / 2.0f, 1e-4f);
    EXPECT_EQ(floating->transform().position(), Vec3(5, 10, 0));
    EXPECT_EQ(floating->velocity(), Vec3::zero());
}

TEST(RigidBodies, ForceModesActOnTheNextStepOrAtOnce) {
    struct Case {
        const char* what;
        ForceMode mode;
        Vec3 push;
        Vec3 before, after; // velocity before the next step, and after it and five more
    };
    // Mass 2, no gravity.
    const Case cases[] = {
        {"force over one step", ForceMode::Force, {10, 0, 0}, {0, 0, 0}, {10 / 2.0f * kStep, 0, 0}},
        {"acceleration over one step", ForceMode::Acceleration, {0, 10, 0}, {0, 0, 0}, {0, 10 * kStep, 0}},
        {"impulse at once", ForceMode::Impulse, {4, 0, 0}, {2, 0, 0}, {2, 0, 0}},
        {"velocity change at once", ForceMode::VelocityChange, {0, 0, 3}, {0, 0, 3}, {0, 0, 3}},
    };
    for (const Case& c : cases) {
        PhysicsScene s;
        Rigidbody* rb = body(s.box("Crate", {0, 0, 0}, {1, 1, 1}), false);
        rb->mass = 2.0f;
        s.step();
        // Mass 2 halves Force and Impulse only: an impulse of 4 gives 2 m/s, while a velocity
        // change of 3 stays 3. No step runs before the first check, so the two modes that wait for
        // one must still show zero.
        rb->addForce(c.push, c.mode);
        expectNear(rb->velocity(), c.before, 1e-5f, c.what);
        // A force counts for a single step; were it kept, these six steps would give six times the
        // expected speed.
        s.step(6);
        expectNear(rb->velocity(), c.after, 1e-5f, c.what);
    }
}

TEST(RigidBodies, ExplosionsPushByDistanceToTheBoundsAndLiftWithTheUpwardModifier) {
    PhysicsScene s;
    Rigidbody* near = body(s.box("Near", {2, 0, 0}, {1, 1, 1}), false);
    Rigidbody* lifted = body(s.box("Lifted", {0, 0, 2}, {1, 1, 1}), false);
    Rigidbody* far = body(s.box("Far", {-6, 0, 0}, {1, 1, 1}), false);
    s.step();
    // The nearest point of Near's bounds is 1.5 m away: 1 - 1.5 / 5 of the push.
    near->addExplosionForce(10, {0, 0, 0}, 5, 0, ForceMode::Impulse);
    expectNear(near->velocity(), {7, 0, 0}, 1e-4f);
    // Aimed from 1 m below the centre: up and out.
    lifted->addExplosionForce(10, {0, 0, 0}, 5, 1, ForceMode::Impulse);
    // The upward modifier lowers the point the push comes from but not the distance it is scaled
    // by: direction (0, 1, 2) gives y / z = 0.5, and the size is still 10 * (1 - 1.5 / 5) = 7.
    Vec3 v = lifted->velocity();
    EXPECT_NEAR(v.magnitude(), 7.0f, 1e-4f);
    EXPECT_NEAR(v.y / v.z, 0.5f, 1e-4f);
    far->addExplosionForce(10, {0, 0, 0}, 5, 3, ForceMode::Impulse);
    EXPECT_EQ(far->velocity(), Vec3::zero()) << "beyond the radius";
}

TEST(RigidBodies, KinematicBodiesFollowTheirTransformAndPushDynamicOnes) {
    PhysicsScene s;
    s.floor();
    BoxCollider* pusher = s.box("Pusher", {0, 1, 0}, {1, 2, 2});
    Rigidbody* kin = body(pusher);
    kin->isKinematic = true;
    Rigidbody* crate = body(s.box("Crate", {1.6f, 0.5f, 0}, {1, 1, 1}));
    s.step(10);
    for (int i = 0; i < 30; ++i) {
        // Thirty moves of 0.05 make 1.5 m, with a step after each so the crate is met on the way.
        // The face ends at x = 2 and the crate is half a metre deep to its centre, so 2.45 allows
        // for a slight overlap.
        pusher->transform().translate({0.05f, 0, 0}, Space::World);
        s.step();
    }
    expectNear(pusher->transform().position(), {1.5f, 1, 0}, 1e-5f, "only game code moves it");
    // Its face is at x = 2: the crate (started at 1.6) is pushed ahead of it.
    EXPECT_GT(crate->transform().position().x, 2.45f);
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f);

    // A body made kinematic freezes where it is; teleporting a dynamic one keeps its speed.
    Rigidbody* ball = body(s.sphere("Ball", {-5, 20, 0}, 0.5f));
    s.step(10);
    ball->isKinematic = true;
    // The height is read only after a step as a kinematic body, so the later comparison can be
    // exact.
    s.step();
    float frozen = ball->transform().position().y;
    s.step(10);
    EXPECT_EQ(ball->transform().position().y, frozen);
    ball->isKinematic = false;
    s.step(5);
    // Read before the teleport: the next step first adds gravity to this speed and then moves from
    // y = 30.
    float vy = ball->velocity().y;
    ball->transform().setPosition({-5, 30, 0});
    s.step();
    EXPECT_NEAR(ball->transform().position().y, 30 + (vy - 9.81f * kStep) * kStep, 1e-4f);
}

// Scenes built in code, so a scene load can be replayed.
class SceneBook : public Resources {
public:
    // Holds factories, not finished objects, because a load gives its objects away and a reload
    // needs new ones.
    std::map<std::string, std::function<std::vector<std::unique_ptr<GameObject>>(Engine&)>> scenes;
    bool hasScene(const std::string& n) override { return scenes.count(n) > 0; }
    bool hasTemplate(const std::string&) override { return false; }
    bool buildScene(Engine& e, const std::string& n, std::vector<std::unique_ptr<GameObject>>& roots,
                    std::string&) override {
        // at throws for an unknown name, so hasScene has to be asked first.
        roots = scenes.at(n)(e);
        return true;
    }
    std::unique_ptr<GameObject> buildTemplate(Engine&, const std::string&, std::string& err) override {
        err = "none";
        return nullptr;
    }
};

// A floor, a stack of crates and balls thrown into it.
std::vector<std::unique_ptr<GameObject>> pile(Engine& e) {
    std::vector<std::unique_ptr<GameObject>> roots;
    auto add = [&](const std::string& name, Vec3 p, Vec3 size, bool dynamic, Vec3 v = {}) {
        auto o = e.makeDetached(name);
        o->transform().setLocalPosition(p);
        o->addComponent<BoxCollider>()->size = size;
        if (dynamic) o->addComponent<Rigidbody>()->setVelocity(v);
        roots.push_back(std::move(o));
    };
    add("Floor", {0, -0.5f, 0}, {30, 1, 30}, false);
    // Ten crates in rows of 4, 3, 2 and 1, each row centred on x = 0: the bottom one runs from
    // -1.575 to 1.575, the next from -1.05 to 1.05. Gaps of 0.05 sideways and 0.01 upward keep
    // them from overlapping at the start.
    for (int layer = 0; layer < 4; ++layer)
        for (int i = 0; i < 4 - layer; ++i)
            add("Crate", {i * 1.05f - (3 - layer) * 0.525f, 0.5f + layer * 1.01f, 0}, {1, 1, 1}, true);
    for (int i = 0; i < 3; ++i) {
        auto o = e.makeDetached("Ball");
        o->transform().setLocalPosition({-6.0f + i, 1.0f + i * 0.5f, -0.3f * i});
        o->addComponent<SphereCollider>()->radius = 0.4f;
        o->addComponent<Rigidbody>()->setVelocity({9.0f - i, 1.0f, 0.4f * i});
        roots.push_back(std::move(o));
    }
    return roots;
}

using Track = std::vector<std::vector<std::pair<Vec3, Quat>>>;

Track run(Engine& e, int steps) {
    Track t;
    for (int i = 0; i < steps; ++i) {
        // Entry i holds the poses after tick i + 1. Poses carry no name, so two tracks can match
        // only if the bodies are listed in the same order.
        e.tick(kStep);
        std::vector<std::pair<Vec3, Quat>> poses;
        for (Rigidbody* rb : e.findObjectsOfType<Rigidbody>())
            poses.emplace_back(rb->transform().position(), rb->transform().rotation());
        t.push_back(std::move(poses));
    }
    return t;
}

TEST(RigidBodies, TheSameSceneGivesTheSameWorldStepForStepAlsoAfterALoad) {
    auto make = [] {
        auto e = std::make_unique<Engine>();
        auto book = std::make_unique<SceneBook>();
        book->scenes["Pile"] = pile;
        e->setResources(std::move(book));
        PhysicsSystem::of(*e);
        e->loadScene("Pile");
        e->tick(kStep); // the load happens at the end of this frame
        return e;
    };
    auto a = make();
    auto b = make();
    Track first = run(*a, 150);
    ASSERT_EQ(first, run(*b, 150));
    EXPECT_NE(first.front(), first.back()) << "things moved";
    // The pile has come down; a reload starts a fresh world that plays the same again.
    a->loadScene("Pile");
    a->tick(kStep);
    // The reloaded world must start at the same point as one fresh from make, which also ran one
    // tick for its load, or the tracks would be shifted against each other.
    EXPECT_EQ(a->system<PhysicsSystem>()->stepCount(), 0u);
    EXPECT_EQ(run(*a, 150), first);
}

} // namespace
} // namespace brix::test
