#include "NavMaps.h"

#include "platform/core/Random.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavQuery.h"

#include <gtest/gtest.h>

#include <limits>

namespace brix::test {
namespace {

std::shared_ptr<const NavMesh> build(const NavGeometry& g) {
    std::string error;
    auto mesh = NavMesh::build(g, NavMeshSettings{}, error);
    EXPECT_TRUE(mesh) << error;
    return mesh;
}

// Inside the wall of floorWithWall, grown by the agent radius: no agent point may lie there.
bool inWallZone(Vec3 p) {
    return std::fabs(p.x) < 0.6f + 0.4f - 0.05f && std::fabs(p.z) < 5.0f + 0.4f - 0.05f;
}

TEST(NavMeshBuild, WalkableAreaKeepsTheAgentRadiusFromWallsAndDrops) {
    auto mesh = build(floorWithWall());
    ASSERT_TRUE(mesh);
    EXPECT_GT(mesh->polygonCount(), 0);
    // The wall grown by the radius 0.4 and the floor shrunk by it; at the floor's open edge,
    // a drop, the rim cell (0.2) may go as well. A radius 0.2 off either way misses by 15.
    const float wallZone = 2.0f * 10.8f;
    EXPECT_GE(mesh->walkableArea(), 18.8f * 18.8f - wallZone - 1.0f);
    EXPECT_LE(mesh->walkableArea(), 19.2f * 19.2f - wallZone + 1.0f);
}

TEST(NavMeshBuild, BoxesAreSolidWithWalkableTops) {
    // A tower and a turned container on a floor: nothing inside either, their tops walkable.
    NavGeometry g;
    box(g, {0, -0.5f, 0}, {30, 1, 30});
    box(g, {-6, 1.5f, 0}, {6, 3, 6});
    box(g, {7, 1.3f, 0}, {8, 2.6f, 3}, Quat::euler(0, 30, 0));
    NavQuery q(build(g));
    struct Case {
        Vec3 at;
        bool walkable;
    } cases[] = {
        {{-6, 0, 0}, false}, {{-4, 0, 2}, false}, {{-6, 3, 0}, true},   // the tower
        {{7, 0, 0}, false},  {{9, 0, -1}, false}, {{7, 2.6f, 0}, true}, // the container
        {{0, 0, 0}, true},   {{-6, 0, 4}, true},                        // the floor beside them
    };
    for (const Case& c : cases) {
        NavMeshHit hit;
        bool found = q.samplePosition(c.at, 0.3f, hit);
        EXPECT_EQ(found, c.walkable) << c.at << " found " << hit.position;
    }
}

TEST(NavMeshBuild, RefusesGeometryItCannotBuildWithAReason) {
    NavGeometry thinWall; // its top is narrower than the capsule: nothing to stand on
    box(thinWall, {0, 2, 0}, {0.2f, 4, 10});
    NavGeometry huge;
    box(huge, {0, -0.5f, 0}, {1000, 1, 1000});
    NavGeometry broken;
    box(broken, {0, std::numeric_limits<float>::quiet_NaN(), 0}, {4, 1, 4});
    NavMeshSettings badSettings;
    badSettings.cellSize = 0.0f;
    struct Case {
        const char* name;
        NavGeometry geometry;
        NavMeshSettings settings;
        const char* reason;
    } cases[] = {
        {"nothing walkable", thinWall, {}, "no walkable area"},
        {"too large", huge, {}, "map too large"},
        {"not a number", broken, {}, "not a finite number"},
        {"empty", NavGeometry{}, {}, "no static geometry"},
        {"bad settings", floorWithWall(), badSettings, "invalid mesh settings"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(NavMesh::build(c.geometry, c.settings, error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

float pathLength(NavQuery& q, Vec3 from, Vec3 to) {
    std::vector<Vec3> corners;
    if (q.findPath(from, to, corners) != NavMeshPathStatus::PathComplete) return -1.0f;
    float length = 0;
    for (size_t i = 1; i < corners.size(); ++i)
        length += Vec3::distance(corners[i - 1], corners[i]);
    return length;
}

TEST(NavMeshBuild, TilesJoinSeamlesslyAndThreadsChangeNothing) {
    NavMeshSettings whole;
    whole.tileSize = 1024;
    std::string error;
    auto reference = NavMesh::build(floorWithWall(), whole, error);
    ASSERT_TRUE(reference) << error;
    NavQuery refQuery(reference);
    const float refLength = pathLength(refQuery, {-5, 0, 0}, {5, 0, 0});
    ASSERT_GT(refLength, 14.0f);

    for (int tileSize : {32, 48}) {
        std::vector<Vec3> firstDraws;
        for (int threads : {1, 4}) {
            NavMeshSettings s;
            s.tileSize = tileSize;
            s.buildThreads = threads;
            auto mesh = NavMesh::build(floorWithWall(), s, error);
            ASSERT_TRUE(mesh) << error;
            // Tiles may differ by the rim cell at a drop.
            EXPECT_NEAR(mesh->walkableArea(), reference->walkableArea(), reference->walkableArea() * 0.02f);
            NavQuery q(mesh);
            EXPECT_NEAR(pathLength(q, {-5, 0, 0}, {5, 0, 0}), refLength, refLength * 0.02f) << tileSize;
            // Straight lines across several tile borders stay straight.
            EXPECT_NEAR(pathLength(q, {-9, 0, 8}, {9, 0, 8}), 18.0f, 0.05f) << tileSize;
            EXPECT_NEAR(pathLength(q, {-9, 0, -9}, {-2, 0, 9}), std::hypot(7.0f, 18.0f), 0.05f) << tileSize;
            Random r(9);
            std::vector<Vec3> draws(50);
            for (Vec3& d : draws)
                q.randomPoint(r, d);
            if (firstDraws.empty())
                firstDraws = draws;
            else
                EXPECT_EQ(draws, firstDraws) << "the same mesh with " << threads << " threads";
        }
    }
}

TEST(NavMeshQuery, SamplePositionFindsTheNearestMeshPointWithinTheRadius) {
    NavQuery q(build(floorWithWall()));
    struct Case {
        Vec3 source;
        float radius;
        bool hit;
        Vec3 expected; // checked on hits
    } cases[] = {
        {{3, 1, 2}, 2.0f, true, {3, 0, 2}},    // straight below
        {{3, 1, 2}, 0.5f, false, {}},          // the floor is 1 away
        {{0, 0, 0}, 1.5f, true, {1.0f, 0, 0}}, // inside the wall: out to the eroded border
        {{0, 0, 0}, 0.5f, false, {}},          {{30, 0, 0}, 5.0f, false, {}}, // off the map
        {{3, 1, 2}, -1.0f, false, {}},
    };
    for (const Case& c : cases) {
        NavMeshHit hit;
        EXPECT_EQ(q.samplePosition(c.source, c.radius, hit), c.hit) << c.source << " r " << c.radius;
        EXPECT_EQ(hit.hit, c.hit);
        if (c.hit) {
            EXPECT_NEAR(std::fabs(hit.position.x), c.expected.x, 0.15f) << c.source;
            EXPECT_NEAR(hit.position.y, c.expected.y, 0.15f) << c.source;
            EXPECT_NEAR(hit.position.z, c.expected.z, 0.15f) << c.source;
            EXPECT_NEAR(hit.distance, Vec3::distance(c.source, hit.position), 1e-4f);
            EXPECT_LE(hit.distance, c.radius);
        } else {
            EXPECT_EQ(hit.position, c.source);
        }
    }
}

TEST(NavMeshQuery, PathsGoAroundObstaclesUpRampsAndStopShortOfIslands) {
    std::vector<Vec3> corners;
    {
        NavQuery q(build(floorWithWall()));
        ASSERT_EQ(q.findPath({-5, 0, 0}, {5, 0, 0}, corners), NavMeshPathStatus::PathComplete);
        ASSERT_GE(corners.size(), 3u); // a bend past one end of the wall
        for (Vec3 c : corners)
            EXPECT_FALSE(inWallZone(c)) << c;
        EXPECT_NEAR(corners.front().x, -5, 0.01f);
        EXPECT_NEAR(corners.back().x, 5, 0.01f);
        EXPECT_GT(std::fabs(corners[1].z), 5.0f); // around an end, not through
    }
    {
        NavQuery q(build(platformWithRamp()));
        // Beside the platform but 1.5 below its top: the way up is the ramp on the far side.
        ASSERT_EQ(q.findPath({8, 0, 5}, {8, 1.5f, 0}, corners), NavMeshPathStatus::PathComplete);
        EXPECT_NEAR(corners.back().y, 1.5f, 0.15f);
        float length = 0;
        for (size_t i = 1; i < corners.size(); ++i)
            length += Vec3::distance(corners[i - 1], corners[i]);
        EXPECT_GT(length, 9.0f);
        bool viaRamp = false;
        for (Vec3 c : corners)
            viaRamp |= c.x < 6.5f && std::fabs(c.z) < 1.0f;
        EXPECT_TRUE(viaRamp);
    }
    {
        NavQuery q(build(twoIslands()));
        ASSERT_EQ(q.findPath({-10, 0, 0}, {10, 0, 0}, corners), NavMeshPathStatus::PathPartial);
        EXPECT_NEAR(corners.back().x, -6.4f, 0.15f); // the west island's edge facing the east one
        EXPECT_EQ(q.findPath({-10, 0, 0}, {0, 0, 40}, corners), NavMeshPathStatus::PathInvalid);
        EXPECT_TRUE(corners.empty());
    }
}

TEST(NavMeshQuery, RandomPointsCoverTheMeshEvenlyAndRepeatWithTheSeed) {
    NavQuery q(build(floorWithWall()));
    Random r1(7), r2(7), r3(8);
    int west = 0, same = 0;
    const int n = 400;
    for (int i = 0; i < n; ++i) {
        Vec3 a, b, c;
        ASSERT_TRUE(q.randomPoint(r1, a));
        ASSERT_TRUE(q.randomPoint(r2, b));
        ASSERT_TRUE(q.randomPoint(r3, c));
        EXPECT_EQ(a, b);
        same += a == c;
        NavMeshHit hit;
        EXPECT_TRUE(q.samplePosition(a, 0.05f, hit)) << a;
        EXPECT_FALSE(inWallZone(a)) << a;
        EXPECT_LE(std::fabs(a.x), 9.6f + 0.05f);
        west += a.x < 0;
    }
    EXPECT_LT(same, 3);
    // The wall splits the floor into halves of equal area.
    EXPECT_NEAR(west, n / 2, n / 10);

    // The platform's top is one big polygon among the floor's small ones, and about 1/40 of the
    // walkable area (2.8 to 3.2 square on about 345): drawn by area, not by polygon.
    NavQuery raised(build(platformWithRamp()));
    int onTop = 0;
    const int m = 2000;
    for (int i = 0; i < m; ++i) {
        Vec3 p;
        ASSERT_TRUE(raised.randomPoint(r1, p));
        onTop += p.y > 1.4f;
    }
    EXPECT_GT(onTop, m * 7.8f / 370 * 0.6f);
    EXPECT_LT(onTop, m * 10.3f / 330 * 1.4f);
}

TEST(NavMeshQuery, RandomPointsAroundStayInTheCircleOnTheReachablePart) {
    NavQuery q(build(twoIslands()));
    Random r(3);
    Vec3 center{-10, 0, 0};
    int far = 0;
    for (int i = 0; i < 200; ++i) {
        Vec3 p;
        ASSERT_TRUE(q.randomPointAround(r, center, 30.0f, p));
        EXPECT_LT(p.x, -6.0f) << "the east island is in the circle but cannot be reached";
        far += flatDistance(p, center) > 2.0f;
    }
    EXPECT_GT(far, 100);
    for (int i = 0; i < 200; ++i) {
        Vec3 p;
        ASSERT_TRUE(q.randomPointAround(r, center, 2.0f, p));
        EXPECT_LE(flatDistance(p, center), 2.0f + 1e-4f) << p;
    }
    Vec3 p;
    EXPECT_FALSE(q.randomPointAround(r, {0, 0, 0}, 3.0f, p)) << "no mesh near the centre";

    // A tower in the middle of a floor: its top is inside the circle but out of reach.
    NavGeometry towerMap;
    box(towerMap, {0, -0.5f, 0}, {20, 1, 20});
    box(towerMap, {0, 1.5f, 0}, {6, 3, 6});
    NavQuery tower(build(towerMap));
    int onFloor = 0;
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(tower.randomPointAround(r, {-6, 0, 0}, 10.0f, p));
        ASSERT_LT(p.y, 1.0f) << p;
        onFloor += flatDistance(p, {-6, 0, 0}) > 1.0f;
    }
    EXPECT_GT(onFloor, 150);
}

} // namespace
} // namespace brix::test
