/*
 * Checks ray, line, sweep and overlap queries, and the bounds of colliders, against scenes whose
 * answers can be worked out by hand. Each scene is filled with colliders and its physics member is
 * then asked directly, so the expected numbers follow from the sizes and positions given a few
 * lines above. The first tests keep their shapes still and cover distances, order, layers and
 * triggers. The later ones move, disable or relayer colliders between queries, and there the order
 * of change, step, tick and query is what is being tested. Cast results are compared within
 * millimetres, bounds far more tightly.
 */
#include "PhysicsFixture.h"

#include <cmath>

namespace brix::test {
namespace {

// One row of the ray table. When collider is nullptr the loop checks only that nothing was hit, so
// point, normal and distance are left as zeros and never compared.
struct RayCase {
    const char* what;
    Vec3 origin, direction;
    float maxDistance;
    const char* collider; // object name, or nullptr for no hit
    Vec3 point, normal;
    float distance;
};

// Hand-placed shapes: a 2 m cube on the floor at the origin, the same cube turned 45 degrees at
// x = 10, a sphere and an upright capsule.
struct Shapes : PhysicsScene {
    Shapes() {
        box("Cube", {0, 1, 0}, {2, 2, 2});
        // Turned about y, this cube points an edge along each of the x and z axes, √2 ≈ 1.414 m
        // from its centre.
        box("Turned", {10, 1, 0}, {2, 2, 2}, {0, 45, 0});
        sphere("Ball", {0, 1, 10}, 1.0f);
        // The capsule is centred on its object at y = 0, and its height of 3 includes both caps.
        // It therefore spans y = -1.5 to 1.5, which is why a ray dropped from y = 5 expects to
        // travel 3.5.
        GameObject* p = object("Pillar", {10, 0, 10});
        auto* c = p->addComponent<CapsuleCollider>();
        c->radius = 0.5f;
        c->height = 3.0f;
    }
};

TEST(PhysicsQueries, RayFindsTheFirstSurfaceWithItsPointNormalAndDistance) {
    // Each horizontal component of a unit normal on a face turned by 45 degrees.
    const float r = std::sqrt(0.5f);
    // Distances are in metres along the ray whatever the length of direction: {7, 0, 0} still
    // gives 4. For the turned cube, a ray at x = 10.5 is 0.5 off the centre and meets the face at
    // z = -(1.4142 - 0.5) = -0.9142, so from z = -5 it travels 4.0858. For the sphere, a ray 0.6
    // off centre meets it sqrt(1 - 0.36) = 0.8 before the centre, at z = 9.2.
    const RayCase cases[] = {
        {"cube side", {-5, 1, 0}, {1, 0, 0}, PhysicsSystem::kInfinity, "Cube", {-1, 1, 0}, {-1, 0, 0}, 4},
        {"cube top",
         {0.3f, 10, -0.2f},
         {0, -1, 0},
         PhysicsSystem::kInfinity,
         "Cube",
         {0.3f, 2, -0.2f},
         {0, 1, 0},
         8},
        {"direction need not be unit", {-5, 1, 0}, {7, 0, 0}, 10, "Cube", {-1, 1, 0}, {-1, 0, 0}, 4},
        {"too short", {0, 1, -5}, {0, 0, 1}, 3.9f, nullptr, {}, {}, 0},
        {"turned cube face",
         {10.5f, 1, -5},
         {0, 0, 1},
         20,
         "Turned",
         {10.5f, 1, -0.9142f},
         {r, 0, -r},
         4.0858f},
        {"sphere straight on", {0, 1, 5}, {0, 0, 1}, 20, "Ball", {0, 1, 9}, {0, 0, -1}, 4},
        {"sphere off centre", {0.6f, 1, 5}, {0, 0, 1}, 20, "Ball", {0.6f, 1, 9.2f}, {0.6f, 0, -0.8f}, 4.2f},
        {"capsule cap", {10, 5, 10}, {0, -1, 0}, 20, "Pillar", {10, 1.5f, 10}, {0, 1, 0}, 3.5f},
        {"capsule side", {8, 1, 10}, {1, 0, 0}, 20, "Pillar", {9.5f, 1, 10}, {-1, 0, 0}, 1.5f},
        {"from inside the cube: nothing", {0, 1, 0}, {1, 0, 0}, 5, nullptr, {}, {}, 0},
    };
    Shapes s;
    for (const RayCase& c : cases) {
        RaycastHit hit;
        bool got = s.physics.raycast(c.origin, c.direction, hit, c.maxDistance);
        // An assertion rather than an expectation, because the checks below read the hit's
        // collider and make sense only when the hit was expected and found.
        ASSERT_EQ(got, c.collider != nullptr) << c.what;
        if (!got) continue;
        EXPECT_EQ(hit.gameObject()->name(), c.collider) << c.what;
        expectNear(hit.point, c.point, 2e-3f, c.what);
        expectNear(hit.normal, c.normal, 2e-3f, c.what);
        EXPECT_NEAR(hit.distance, c.distance, 2e-3f) << c.what;
    }
}

TEST(PhysicsQueries, RaycastAllListsEveryColliderNearestFirstAndLinecastStopsAtItsEnd) {
    PhysicsScene s;
    // Added out of distance order, so that a list in order of creation would fail. The near faces
    // lie at z = 8.5, 2.5 and 5.5.
    s.box("Far", {0, 1, 9}, {2, 2, 1});
    s.box("Near", {0, 1, 3}, {2, 2, 1});
    s.box("Middle", {0, 1, 6}, {2, 2, 1});
    std::vector<RaycastHit> hits = s.physics.raycastAll({0, 1, 0}, {0, 0, 1}, 20);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].gameObject()->name(), "Near");
    EXPECT_EQ(hits[1].gameObject()->name(), "Middle");
    EXPECT_EQ(hits[2].gameObject()->name(), "Far");
    EXPECT_NEAR(hits[1].distance, 5.5f, 2e-3f);
    // A reach of 6 takes in the faces at 2.5 and 5.5 but not the one at 8.5.
    EXPECT_EQ(s.physics.raycastAll({0, 1, 0}, {0, 0, 1}, 6).size(), 2u);

    RaycastHit hit;
    // The line ends 0.1 short of Near's face at z = 2.5, and the next one ends 0.1 beyond it. The
    // cast from z = 12 runs backwards, so Far is the first box it meets.
    EXPECT_FALSE(s.physics.linecast({0, 1, 0}, {0, 1, 2.4f}, &hit));
    ASSERT_TRUE(s.physics.linecast({0, 1, 0}, {0, 1, 2.6f}, &hit));
    EXPECT_NEAR(hit.distance, 2.5f, 2e-3f);
    EXPECT_TRUE(s.physics.linecast({0, 1, 12}, {0, 1, 0}, &hit));
    EXPECT_EQ(hit.gameObject()->name(), "Far");
}

TEST(PhysicsQueries, RaysSkipTriggersAndTheIgnoredLayerUnlessAsked) {
    PhysicsScene s;
    // Along the ray stand, in order, Volume (a trigger) at z = 4, Glass (ignored layer) at 6,
    // Crate (layer 5) at 8 and Wall (default layer) at 10. The name that comes back thus tells
    // which of the nearer boxes were skipped.
    s.box("Wall", {0, 1, 10}, {4, 2, 1});
    s.box("Volume", {0, 1, 4}, {4, 2, 1}, {}, true);
    BoxCollider* glass = s.box("Glass", {0, 1, 6}, {4, 2, 1});
    glass->gameObject().setLayer(s.physics.layers().ignoreRaycastLayer());
    BoxCollider* crate = s.box("Crate", {0, 1, 8}, {4, 2, 1});
    crate->gameObject().setLayer(5);

    auto first = [&](LayerMask mask, QueryTriggers t) {
        RaycastHit hit;
        return s.physics.raycast({0, 1, 0}, {0, 0, 1}, hit, 50, mask, t) ? hit.gameObject()->name() : "none";
    };
    // The default mask leaves out the ignored layer, whereas LayerMask::all() includes it, hence
    // Glass two lines below. Triggers are governed by the separate QueryTriggers argument.
    EXPECT_EQ(first({}, QueryTriggers::Ignore), "Crate");
    EXPECT_EQ(first({}, QueryTriggers::Collide), "Volume");
    EXPECT_EQ(first(LayerMask::all(), QueryTriggers::Ignore), "Glass");
    EXPECT_EQ(first(LayerMask(1u << 0), QueryTriggers::Ignore), "Wall");
    EXPECT_EQ(first(LayerMask(1u << 5), QueryTriggers::Ignore), "Crate");
    EXPECT_EQ(first(LayerMask(1u << 7), QueryTriggers::Collide), "none");
}

TEST(PhysicsQueries, CapsuleCastReportsHowFarTheCapsuleTravelsAndIgnoresWhatItStartsIn) {
    PhysicsScene s;
    s.floor();
    s.box("Wall", {0, 1.5f, 5.5f}, {6, 3, 1}); // near face at z = 5
    // A standing capsule whose lower sphere rests in the floor, as a ladder climber casts it.
    RaycastHit hit;
    // The two points are the centres of the end spheres, not the tips, so the lower sphere reaches
    // y = -0.2. The front of the capsule starts at z = 0.5, which leaves 4.5 to the wall; a reach
    // of 4.4 must therefore miss.
    ASSERT_TRUE(s.physics.capsuleCast({0, 0.3f, 0}, {0, 1.7f, 0}, 0.5f, {0, 0, 1}, hit, 10));
    EXPECT_EQ(hit.gameObject()->name(), "Wall");
    EXPECT_NEAR(hit.distance, 4.5f, 5e-3f);
    expectNear(hit.normal, {0, 0, -1}, 5e-3f);
    EXPECT_NEAR(hit.point.z, 5.0f, 5e-3f);
    EXPECT_FALSE(s.physics.capsuleCast({0, 0.3f, 0}, {0, 1.7f, 0}, 0.5f, {0, 0, 1}, hit, 4.4f));
    // Sideways along the floor it starts in: nothing.
    EXPECT_FALSE(s.physics.capsuleCast({0, 0.3f, 0}, {0, 1.7f, 0}, 0.5f, {1, 0, 0}, hit, 10));
    // A lying capsule over the wall's top edge misses; lowered it hits.
    EXPECT_FALSE(s.physics.capsuleCast({-1, 3.6f, 0}, {1, 3.6f, 0}, 0.5f, {0, 0, 1}, hit, 10));
    // The wall's top is at y = 3. With radius 0.5 the capsule's underside is at 2.9 here, but at
    // 3.1 in the cast above.
    EXPECT_TRUE(s.physics.capsuleCast({-1, 3.4f, 0}, {1, 3.4f, 0}, 0.5f, {0, 0, 1}, hit, 10));
    // The distance is how far the centre travels: the sphere stops with its centre at y = 3.5, 6.5
    // below its start.
    ASSERT_TRUE(s.physics.sphereCast({0, 10, 5.5f}, 0.5f, {0, -1, 0}, hit, 20));
    EXPECT_NEAR(hit.distance, 6.5f, 5e-3f);
}

TEST(PhysicsQueries, OverlapsFindWhatTheShapeCutsIntoInJoiningOrder) {
    PhysicsScene s;
    s.box("B", {2, 0, 0}, {1, 1, 1}); // faces at x = 1.5 and 2.5
    s.sphere("A", {-2, 0, 0}, 1.0f);
    s.box("Volume", {0, 0, 2}, {1, 1, 1}, {}, true);
    BoxCollider* high = s.box("High", {0, 3, 0}, {1, 1, 1});
    high->gameObject().setLayer(3);

    auto names = [](const std::vector<Collider*>& cs) {
        std::vector<std::string> out;
        for (Collider* c : cs)
            out.push_back(c->gameObject().name());
        return out;
    };
    // The sphere reaches 0.1 into B, whose face is at x = 1.5, and 0.6 into A, whose surface is at
    // x = -1. B still comes first because it was added first; depth plays no part.
    EXPECT_EQ(names(s.physics.overlapSphere({0, 0, 0}, 1.6f)), (std::vector<std::string>{"B", "A"}));
    // Touching is not overlapping: the sphere's edge meets B's face and A's surface exactly.
    EXPECT_TRUE(s.physics.overlapSphere({0, 0, 0}, 0.999f).empty());
    EXPECT_EQ(names(s.physics.overlapSphere({0, 0, 1}, 1.0f, LayerMask::all(), QueryTriggers::Collide)),
              (std::vector<std::string>{"Volume"}));
    EXPECT_TRUE(s.physics.overlapSphere({0, 0, 1}, 1.0f).empty());
    // A and B are within this radius as well, so only the mask keeps them out.
    EXPECT_EQ(names(s.physics.overlapSphere({0, 2.5f, 0}, 3.0f, LayerMask(1u << 3))),
              (std::vector<std::string>{"High"}));
    // High begins at y = 2.5. The upper sphere spans 2.8 to 3.2 here and cuts into it, but in the
    // next check the capsule ends at 2.2.
    EXPECT_TRUE(s.physics.checkCapsule({0, -1, 0}, {0, 3, 0}, 0.2f));
    EXPECT_FALSE(s.physics.checkCapsule({0, -1, 0}, {0, 2, 0}, 0.2f));
    EXPECT_EQ(names(s.physics.overlapCapsule({-2, 0, 0}, {2, 0, 0}, 0.1f)),
              (std::vector<std::string>{"B", "A"}));
}

TEST(PhysicsQueries, BoundsAndTheirClosestPointFollowShapeTurnAndScale) {
    PhysicsScene s;
    BoxCollider* turned = s.box("Turned", {0, 0, 0}, {2, 2, 2}, {0, 45, 0});
    turned->center = {0, 1, 0};
    GameObject* big = s.object("Big", {5, 0, 0});
    big->transform().setLocalScale({2, 3, 2});
    auto* ball = big->addComponent<SphereCollider>(); // radius 0.5 × the largest axis
    GameObject* rod = s.object("Rod", {0, 0, 5}, {90, 0, 0});
    auto* cap = rod->addComponent<CapsuleCollider>(); // lies along z once pitched
    cap->radius = 0.25f;
    cap->height = 3.0f;

    const float d = std::sqrt(2.0f);
    expectNear(turned->bounds().center, {0, 1, 0}, 1e-5f);
    expectNear(turned->bounds().extents, {d, 1, d}, 1e-5f);
    expectNear(ball->bounds().extents, {1.5f, 1.5f, 1.5f}, 1e-5f);
    expectNear(cap->bounds().extents, {0.25f, 0.25f, 1.5f}, 1e-5f);

    // The point is clamped axis by axis to the bounding box, not to the turned cube: x = 5 becomes
    // √2, y = 5 becomes 2. A point already inside comes back unchanged.
    expectNear(turned->closestPointOnBounds({5, 5, 0}), {d, 2, 0}, 1e-5f);
    expectNear(turned->closestPointOnBounds({0.1f, 0.5f, 0.2f}), {0.1f, 0.5f, 0.2f}, 1e-6f);
    // The rod's centre is at z = 5 and half its height is 1.5, so its bounds begin at z = 3.5.
    expectNear(cap->closestPointOnBounds({0, 0, 0}), {0, 0, 3.5f}, 1e-5f);
}

TEST(PhysicsQueries, QueriesSeeCollidersJustEnabledAndMovedButNotDisabledOnes) {
    PhysicsScene s;
    BoxCollider* wall = s.box("Wall", {0, 0, 5}, {4, 4, 1});
    EXPECT_TRUE(s.physics.raycast({0, 0, 0}, {0, 0, 1}, 10)) << "enabled this frame";
    wall->setEnabled(false);
    EXPECT_FALSE(s.physics.raycast({0, 0, 0}, {0, 0, 1}, 10));
    wall->setEnabled(true);
    wall->transform().setPosition({0, 10, 5});
    // Queries have already run in this frame, so the move is pushed through explicitly; the move
    // back below relies on a step instead. Enabling, disabling and deactivating are seen without
    // either.
    s.physics.syncTransforms();
    EXPECT_FALSE(s.physics.raycast({0, 0, 0}, {0, 0, 1}, 10)) << "moved away";
    wall->transform().setPosition({0, 0, 5});
    s.step();
    EXPECT_TRUE(s.physics.raycast({0, 0, 0}, {0, 0, 1}, 10)) << "back after a step";
    wall->gameObject().setActive(false);
    EXPECT_FALSE(s.physics.raycast({0, 0, 0}, {0, 0, 1}, 10));
}

// A ray that starts a few centimetres from a small turned box and runs away from it (a shot
// from a player standing against another's head) must not report the box.
TEST(PhysicsQueries, ARayStartingBesideATurnedBoxAndLeavingItDoesNotHitIt) {
    PhysicsScene s;
    BoxCollider* head = s.box("Head", {15.4504356f, 1.83716536f, -7.33283186f}, {0.35f, 0.35f, 0.35f});
    head->transform().setRotation(Quat{-0.0262016449f, 0.950722873f, -0.0485265367f, -0.305097938f});
    // About 0.23 m below the box's centre, while half a side is 0.175 m, so the ray starts outside
    // but close by.
    const Vec3 origin{15.425498f, 1.60879219f, -7.40014219f};
    for (Vec3 target :
         {Vec3{-13.658473f, 1.29666364f, -12.3550205f}, Vec3{-14.2382898f, 1.29678202f, -12.8897371f}}) {
        RaycastHit hit;
        EXPECT_FALSE(s.physics.raycast(origin, target - origin, hit, 40.0f)) << hit.point;
        EXPECT_TRUE(s.physics.raycastAll(origin, target - origin, 40.0f).empty());
    }
    // A ray from below does reach it.
    RaycastHit hit;
    ASSERT_TRUE(s.physics.raycast({15.45f, 0.5f, -7.33f}, Vec3::up(), hit, 5.0f));
    EXPECT_EQ(hit.collider, head);
}

// A box that game code moves a little every frame, as a limb's hit box: each query sees it
// exactly where it is now, never where it was nor in the room around it.
TEST(PhysicsQueries, ABoxMovedALittleEachFrameIsFoundExactlyWhereItIs) {
    PhysicsScene s;
    BoxCollider* limb = s.box("Limb", {0, 1, 0}, {0.3f, 0.3f, 0.3f});
    for (int frame = 1; frame <= 30; ++frame) {
        // x creeps from 0.03 to 0.6 over frames 1 to 20, then leaps to -0.63 at frame 21 and
        // creeps on to -0.9. Both small moves and one large jump are covered.
        const float x = 0.03f * float(frame) * (frame > 20 ? -1.0f : 1.0f);
        limb->transform().setPosition({x, 1, 0});
        if (frame == 12) s.physics.ignoreLayerCollision(5, 6); // Bullet makes every proxy again
        s.step();
        const std::string at = "frame " + std::to_string(frame);
        RaycastHit hit;
        // The box reaches 0.15 to either side of x, so 0.1 off centre hits its top at y = 1.15,
        // while the rays 0.25 off centre must miss on both sides.
        ASSERT_TRUE(s.physics.raycast({x + 0.1f, 5, 0}, Vec3::down(), hit)) << at;
        EXPECT_EQ(hit.collider, limb) << at;
        EXPECT_NEAR(hit.point.y, 1.15f, 0.01f) << at;
        EXPECT_FALSE(s.physics.raycast({x + 0.25f, 5, 0}, Vec3::down())) << at;
        EXPECT_FALSE(s.physics.raycast({x - 0.25f, 5, 0}, Vec3::down())) << at;
        EXPECT_EQ(s.physics.overlapSphere({x, 1.2f, 0}, 0.1f), std::vector<Collider*>{limb}) << at;
        // The sphere's edge stays 0.05 clear of the box's side; the last sweep below passes with
        // the same gap.
        EXPECT_TRUE(s.physics.overlapSphere({x + 0.3f, 1, 0}, 0.1f).empty()) << at;
        EXPECT_TRUE(s.physics.sphereCast({x, 1, -3}, 0.1f, {0, 0, 1}, hit, 6.0f)) << at;
        EXPECT_FALSE(s.physics.sphereCast({x + 0.3f, 1, -3}, 0.1f, {0, 0, 1}, hit, 6.0f)) << at;
    }
}

// Between steps a query sees a body where game code put it and on the layer it was given.
TEST(PhysicsQueries, QueriesFollowABodyMovedOrGivenAnotherLayerSinceTheStep) {
    for (bool kinematic : {true, false}) {
        PhysicsScene s;
        BoxCollider* crate = s.box("Crate", {0, 1, 5}, {1, 1, 1});
        auto* rb = crate->gameObject().addComponent<Rigidbody>();
        rb->isKinematic = kinematic;
        // Without this the simulated crate would fall away from the ray and the checks could not
        // be shared with the kinematic one.
        rb->useGravity = false;
        s.step();
        const char* what = kinematic ? "kinematic" : "simulated";
        EXPECT_TRUE(s.physics.raycast({0, 1, 0}, {0, 0, 1}, 10)) << what;
        crate->transform().setPosition({0, 8, 5});
        s.step(); // the queries of this frame come after the step
        EXPECT_FALSE(s.physics.raycast({0, 1, 0}, {0, 0, 1}, 10)) << what;
        // The crate is back in the ray's path, but a query has already run since the step, so the
        // answer stays that of the old place until the next tick.
        crate->transform().setPosition({0, 1, 5});
        EXPECT_FALSE(s.physics.raycast({0, 1, 0}, {0, 0, 1}, 10))
            << what << ": moved after this frame's first query";
        s.engine.tick(kStep * 0.5f); // a frame without a step
        EXPECT_TRUE(s.physics.raycast({0, 1, 0}, {0, 0, 1}, 10)) << what << ": the next frame's query";
        crate->gameObject().setLayer(1); // IgnoreRaycast
        s.engine.tick(kStep * 0.5f);
        EXPECT_FALSE(s.physics.raycast({0, 1, 0}, {0, 0, 1}, 10)) << what << ": on the ignored layer";
    }
}

TEST(PhysicsQueries, HitsOnABodyNameTheColliderThatWasStruck) {
    PhysicsScene s;
    // Two colliders share one body with a gap between them. The sphere keeps its default radius of
    // 0.5, so its top is at y = 5.5, and the ray at x = 0 passes between the two without a hit.
    GameObject* o = s.object("Dumbbell", {0, 5, 0});
    auto* left = o->addComponent<BoxCollider>();
    left->center = {-2, 0, 0};
    auto* right = o->addComponent<SphereCollider>();
    right->center = {2, 0, 0};
    auto* rb = o->addComponent<Rigidbody>();
    rb->isKinematic = true;
    RaycastHit hit;
    ASSERT_TRUE(s.physics.raycast({2, 20, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, right);
    EXPECT_EQ(hit.rigidbody(), rb);
    EXPECT_NEAR(hit.point.y, 5.5f, 2e-3f);
    ASSERT_TRUE(s.physics.raycast({-2, 20, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, left);
    EXPECT_FALSE(s.physics.raycast({0, 20, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(s.physics.overlapSphere({2, 5, 0}, 0.1f), std::vector<Collider*>{right});
}

} // namespace
} // namespace brix::test
