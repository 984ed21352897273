/*
 * Drives navigation agents over small box-built maps and checks where they go, how fast, and what
 * they report on the way. Each test builds its own NavWorld, places an agent, gives it a
 * destination and steps the engine. The path search is made during a step, not in setDestination,
 * so path state is read after at least one step. NavWorld::walk steps first and looks afterwards,
 * and returns once no search is pending and the velocity is zero. Expected positions follow from
 * the box sizes and an agent radius of 0.4.
 */
#include "NavMaps.h"

#include <gtest/gtest.h>

namespace brix::test {
namespace {

// Closer to the wall of floorWithWall than the agent radius (less a little for the voxels).
bool inWallZone(Vec3 p) {
    // Distance from the wall's rectangle, 0 along an axis where p lies within it; height is
    // ignored. At (0.8, 0, 0) it is 0.2, inside the zone; at (0.9, 0, 5.3) it is about 0.42,
    // outside, so the zone's corners are round.
    float dx = std::max(0.0f, std::fabs(p.x) - 0.6f), dz = std::max(0.0f, std::fabs(p.z) - 5.0f);
    return std::hypot(dx, dz) < 0.4f - 0.05f;
}

TEST(NavMeshAgent, WalksAroundTheWallAtItsSpeedFacingWhereItGoes) {
    NavWorld w(floorWithWall());
    NavMeshAgent* a = w.agent({-5, 0, 0});
    ASSERT_TRUE(a->isOnNavMesh());
    ASSERT_TRUE(a->setDestination({5, 0, 0}));
    EXPECT_TRUE(a->pathPending());
    EXPECT_NEAR(a->remainingDistance(), 10.0f, 1e-3f); // straight, until the search is made

    w.steps(1);
    EXPECT_FALSE(a->pathPending());
    EXPECT_TRUE(a->hasPath());
    EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::PathComplete);
    // The map is symmetric, so either end of the wall will do and only the size of z is checked.
    EXPECT_GT(std::fabs(a->steeringTarget().z), 5.0f) << "first heads for an end of the wall";
    std::vector<Vec3> corners;
    w.nav->calculatePath({-5, 0, 0}, {5, 0, 0}, corners);
    float pathLength = 0;
    for (size_t i = 1; i < corners.size(); ++i)
        pathLength += Vec3::distance(corners[i - 1], corners[i]);
    const float dt = w.engine.time().fixedDeltaTime;
    // The step that made the search may also have moved the agent, so the distance covered is
    // added back before comparing with the whole path.
    float walked = Vec3::distance({-5, 0, 0}, a->transform().position());
    EXPECT_NEAR(a->remainingDistance() + walked, pathLength, 0.05f);

    float topSpeed = 0;
    Vec3 last = a->transform().position();
    // The step limit ends the loop if the agent never arrives; the checks after it then fail.
    for (int i = 0; i < 1000 && a->remainingDistance() > 0.0f; ++i) {
        w.steps(1);
        Vec3 p = a->transform().position();
        ASSERT_FALSE(inWallZone(p)) << p << " at step " << i;
        float stepSpeed = Vec3::distance(p, last) / dt;
        ASSERT_LE(stepSpeed, a->speed + 1e-3f);
        topSpeed = std::max(topSpeed, stepSpeed);
        last = p;
    }
    // The loop only bounds the speed from above; this makes sure that full speed was reached at
    // some point.
    EXPECT_NEAR(topSpeed, a->speed, 0.05f);
    EXPECT_LT(Vec3::distance(a->transform().position(), {5, 0, 0}), 0.01f);
    EXPECT_EQ(a->velocity(), Vec3::zero());
    // Last leg from the wall's end back to z = 0 heads in +x and towards z = 0.
    EXPECT_GT(a->transform().forward().x, 0.5f);
}

TEST(NavMeshAgent, StopsAtTheStoppingDistanceWithOrWithoutBraking) {
    struct Case {
        float stoppingDistance;
        bool autoBraking;
    } cases[] = {{0.0f, true}, {0.0f, false}, {1.5f, true}, {1.5f, false}, {20.0f, true}};
    for (const Case& c : cases) {
        NavWorld w(floorWithWall());
        NavMeshAgent* a = w.agent({-8, 0, -8});
        a->stoppingDistance = c.stoppingDistance;
        a->autoBraking = c.autoBraking;
        // 6 units straight along z = -8, clear of the wall, which ends at z = -5.
        Vec3 dest{-2, 0, -8};
        ASSERT_TRUE(a->setDestination(dest));
        w.walk(*a);
        // An agent that starts within its stopping distance stays where it is: with 20 the gap is
        // the full 6, with 1.5 it is 1.5.
        float expectedGap = std::min(c.stoppingDistance, 6.0f);
        float gap = Vec3::distance(a->transform().position(), dest);
        EXPECT_NEAR(gap, expectedGap, 0.01f) << c.stoppingDistance << " " << c.autoBraking;
        EXPECT_NEAR(a->remainingDistance(), expectedGap, 0.01f);
        EXPECT_LE(a->remainingDistance(), a->stoppingDistance + 1e-3f);
        // Arrived agents stay put.
        Vec3 at = a->transform().position();
        w.steps(20);
        EXPECT_EQ(a->transform().position(), at);
        // Arriving does not drop the path; hasPath() stays true until something else clears it.
        EXPECT_TRUE(a->hasPath());
    }
}

TEST(NavMeshAgent, BrakingSpreadsTheStopOverTheLastStretch) {
    NavWorld w(floorWithWall());
    NavMeshAgent* braking = w.agent({-8, 0, -8});
    // The mirror image of the other agent's line: both run 6.5 units, on opposite sides of the
    // wall.
    NavMeshAgent* abrupt = w.agent({-8, 0, 8});
    abrupt->autoBraking = false;
    braking->setDestination({-1.5f, 0, -8});
    abrupt->setDestination({-1.5f, 0, 8});
    // Speed as each first comes within half a metre of its destination.
    float nearBraking = -1, nearAbrupt = -1;
    for (int i = 0; i < 400; ++i) {
        w.steps(1);
        if (nearBraking < 0 && braking->remainingDistance() <= 0.5f)
            nearBraking = braking->velocity().magnitude();
        if (nearAbrupt < 0 && abrupt->remainingDistance() <= 0.5f)
            nearAbrupt = abrupt->velocity().magnitude();
    }
    // Braking at a constant rate a from speed v takes v * v / (2a), so at distance d the speed can
    // be at most sqrt(2ad). Using 0.6 for d instead of 0.5 leaves some slack; an acceleration of 8
    // would give about 3.1.
    EXPECT_LT(nearBraking, std::sqrt(2.0f * braking->acceleration * 0.6f));
    EXPECT_NEAR(nearAbrupt, abrupt->speed, 0.01f);
}

TEST(NavMeshAgent, UpTheRampOntoThePlatform) {
    NavWorld w(platformWithRamp());
    NavMeshAgent* a = w.agent({8, 0, 5});
    ASSERT_TRUE(a->setDestination({8, 1.5f, 0}));
    // The loop below ends at zero velocity, so the agent has to be under way before it starts.
    w.steps(1);
    // In a straight line the goal is only about 5.2 away, so more than 9 means the path goes round
    // by the ramp.
    EXPECT_GT(a->remainingDistance(), 9.0f) << "the 1.5 step beside it cannot be climbed";
    bool onRamp = false;
    for (int i = 0; i < 1000 && a->velocity() != Vec3::zero(); ++i) {
        w.steps(1);
        Vec3 p = a->transform().position();
        // The ramp climbs 1.5 over 4, so it reaches 0.3 at x = 2.8; floor and lowest ramp are
        // skipped.
        if (p.y < 0.3f) continue;
        bool overRamp = p.x > 2 && p.x < 6 && std::fabs(p.z) < 1;
        bool overPlatform = p.x >= 6 && p.x < 10 && std::fabs(p.z) < 2;
        ASSERT_TRUE(overRamp || overPlatform) << p << " is off the floor but over neither, step " << i;
        onRamp |= overRamp;
    }
    EXPECT_TRUE(onRamp);
    EXPECT_LT(Vec3::distance(a->transform().position(), {8, 1.5f, 0}), 0.05f);
}

TEST(NavMeshAgent, UnreachableAndOffMeshDestinations) {
    NavWorld w(twoIslands());
    NavMeshAgent* a = w.agent({-10, 0, 0});
    // Accepted although no path leads there: that only shows in the path status once the search is
    // made.
    ASSERT_TRUE(a->setDestination({10, 0, 0}));
    w.walk(*a);
    EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::PathPartial);
    EXPECT_TRUE(a->hasPath());
    // The west island ends at x = -6 and the mesh keeps the radius of 0.4 from the edge.
    EXPECT_NEAR(a->transform().position().x, -6.4f, 0.15f) << "waits at the edge nearest the goal";
    // Measured to the end of the partial path, while destination() still gives the point asked
    // for.
    EXPECT_NEAR(a->remainingDistance(), 0.0f, 0.01f);
    EXPECT_EQ(a->destination(), Vec3(10, 0, 0));

    Vec3 at = a->transform().position();
    ASSERT_TRUE(a->setDestination({0, 0, 40}));
    w.steps(10);
    EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::PathInvalid);
    EXPECT_FALSE(a->hasPath());
    EXPECT_EQ(a->remainingDistance(), 0.0f);
    EXPECT_EQ(a->transform().position(), at);
}

TEST(NavMeshAgent, StoppedKeepsThePathAndResumes) {
    NavWorld w(floorWithWall());
    NavMeshAgent* a = w.agent({-8, 0, -8});
    a->setDestination({-2, 0, -8});
    w.steps(30);
    a->isStopped = true;
    w.steps(1);
    Vec3 at = a->transform().position();
    EXPECT_EQ(a->velocity(), Vec3::zero());
    w.steps(30);
    EXPECT_EQ(a->transform().position(), at);
    EXPECT_TRUE(a->hasPath());
    // Shows that it halted midway and had not simply arrived.
    EXPECT_GT(a->remainingDistance(), 1.0f);
    a->isStopped = false;
    w.walk(*a);
    EXPECT_LT(Vec3::distance(a->transform().position(), {-2, 0, -8}), 0.01f);

    a->setDestination({-8, 0, -8});
    w.steps(10);
    // Unlike isStopped, this drops the path, so there is nothing to resume.
    a->resetPath();
    w.steps(10);
    EXPECT_FALSE(a->hasPath());
    EXPECT_EQ(a->velocity(), Vec3::zero());
}

TEST(NavMeshAgent, WarpPlacesOnTheMeshAndDropsThePath) {
    NavWorld w(twoIslands());
    NavMeshAgent* a = w.agent({-10, 0, 0});
    a->setDestination({-8, 0, 2});
    w.steps(5);
    ASSERT_TRUE(a->warp({10, 1.0f, 1}));
    EXPECT_TRUE(a->isOnNavMesh());
    EXPECT_FALSE(a->hasPath());
    EXPECT_NEAR(a->transform().position().y, 0.0f, 0.15f) << "put down on the floor";
    EXPECT_NEAR(a->transform().position().x, 10.0f, 0.01f);
    Vec3 at = a->transform().position();
    w.steps(10);
    EXPECT_EQ(a->transform().position(), at);

    // A failed warp also takes the agent off the mesh, so setDestination refuses until a later
    // warp succeeds.
    EXPECT_FALSE(a->warp({0, 0, 0})) << "the gap between the islands";
    EXPECT_FALSE(a->isOnNavMesh());
    EXPECT_FALSE(a->setDestination({10, 0, 0}));
    EXPECT_TRUE(a->warp({10, 0, -1}));
    EXPECT_TRUE(a->setDestination({10, 0, 2}));
    w.walk(*a);
    EXPECT_LT(Vec3::distance(a->transform().position(), {10, 0, 2}), 0.01f);
}

TEST(NavMeshAgent, MovingTheObjectFromOutsideMovesTheAgentThere) {
    NavWorld w(floorWithWall());
    NavMeshAgent* a = w.agent({-8, 0, -8});
    a->setDestination({-8, 0, 8});
    w.steps(20);
    // A spawner moves the object, as if it had been made elsewhere.
    a->transform().setPosition({8, 0, -8});
    w.steps(1);
    // The agent may already walk on during this step, hence the 0.2.
    EXPECT_LT(Vec3::distance(a->transform().position(), {8, 0, -8}), 0.2f) << "no snap back";
    w.walk(*a);
    EXPECT_LT(Vec3::distance(a->transform().position(), {-8, 0, 8}), 0.01f)
        << "still going to its destination";

    a->transform().setPosition({0, 0, 30});
    // Read without a step in between, so the move must be noticed by the call itself.
    EXPECT_FALSE(a->isOnNavMesh()) << "moved off the map";
}

TEST(NavMeshAgent, DisabledAgentsAreOffTheMeshUntilEnabledAgain) {
    NavWorld w(floorWithWall());
    NavMeshAgent* a = w.agent({-8, 0, -8});
    a->setDestination({-2, 0, -8});
    w.steps(10);
    a->setEnabled(false);
    Vec3 at = a->transform().position();
    w.steps(10);
    EXPECT_EQ(a->transform().position(), at);
    EXPECT_FALSE(a->isOnNavMesh());
    EXPECT_FALSE(a->setDestination({-2, 0, -8}));
    a->setEnabled(true);
    // Enabling puts the agent back at once, without a step, but its old path is gone and the
    // destination must be set again.
    EXPECT_TRUE(a->isOnNavMesh());
    EXPECT_FALSE(a->hasPath());
    EXPECT_TRUE(a->setDestination({-2, 0, -8}));
    w.walk(*a);
    EXPECT_LT(Vec3::distance(a->transform().position(), {-2, 0, -8}), 0.01f);
}

TEST(NavMeshAgent, FollowsAMovingDestination) {
    NavWorld w(floorWithWall());
    NavMeshAgent* a = w.agent({-8, 0, -8});
    a->speed = 5.0f;
    // A target walking slowly round the wall's south end; the agent is set after it every frame.
    Vec3 target{-6, 0, -8};
    for (int i = 0; i < 600; ++i) {
        // 0.03 a step takes the target from x = -6 to 8 in about 467 of the 600 steps; then it
        // stands still.
        target.x = std::min(8.0f, target.x + 0.02f * 1.5f);
        // Set before every step, so a new request must not keep putting off the search or the
        // walk.
        a->setDestination(target);
        w.steps(1);
        ASSERT_FALSE(inWallZone(a->transform().position()));
    }
    w.walk(*a);
    EXPECT_LT(Vec3::distance(a->transform().position(), target), 0.01f);
}

} // namespace
} // namespace brix::test
