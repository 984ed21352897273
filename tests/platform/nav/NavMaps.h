// Hand-made maps for the navigation tests, built from boxes as the game's maps are.
#pragma once

#include "platform/core/Engine.h"
#include "platform/nav/NavGeometry.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavSystem.h"

#include <cmath>
#include <memory>

namespace brix::test {

// A box given by its centre and full size, as the map files write them.
inline void box(NavGeometry& g, Vec3 center, Vec3 size, Quat rotation = Quat::identity()) {
    g.addBox(center, rotation, size * 0.5f);
}

// 20 x 20 floor, top at y = 0, with a wall 1.2 wide and 10 long across its middle (x = -0.6..0.6,
// z = -5..5). The wall's faces lie on cell borders of the voxel grid.
inline NavGeometry floorWithWall() {
    NavGeometry g;
    box(g, {0, -0.5f, 0}, {20, 1, 20});
    box(g, {0, 1, 0}, {1.2f, 2, 10});
    return g;
}

// 20 x 20 floor and a 4 x 4 platform 1.5 high (x = 6..10, z = -2..2) reached by a ramp 2 wide
// rising from x = 2 to its west edge. Its other sides are too high to step up.
inline NavGeometry platformWithRamp() {
    NavGeometry g;
    box(g, {0, -0.5f, 0}, {20, 1, 20});
    box(g, {8, 0.75f, 0}, {4, 1.5f, 4});
    const float rise = 1.5f, run = 4.0f, thickness = 0.2f;
    Vec3 along = Vec3{run, rise, 0}.normalized();
    Vec3 normal = Vec3{-along.y, along.x, 0};
    Vec3 topCentre{2 + run / 2, rise / 2, 0};
    // A little longer than the slope so that it meets the floor and the platform without a gap.
    box(g, topCentre - normal * (thickness / 2), {std::sqrt(run * run + rise * rise) + 0.4f, thickness, 2},
        Quat::fromToRotation(Vec3::right(), along));
    return g;
}

// Two 8 x 8 islands 12 apart: west x = -14..-6, east x = 6..14.
inline NavGeometry twoIslands() {
    NavGeometry g;
    box(g, {-10, -0.5f, 0}, {8, 1, 8});
    box(g, {10, -0.5f, 0}, {8, 1, 8});
    return g;
}

// One client program with navigation over a map that can be swapped.
struct NavWorld {
    explicit NavWorld(NavGeometry map, bool background = true, uint64_t seed = 1)
        : engine(Engine::Options{seed, "nav"}), geometry(std::move(map)) {
        NavSystem::Options o;
        o.buildInBackground = background;
        nav = &installNav(engine, o);
        nav->setGeometrySource([this](Engine&, NavGeometry& out) { out = geometry; });
        nav->rebuild();
    }

    NavMeshAgent* agent(Vec3 at, const char* name = "bot") {
        GameObject* o = engine.createObject(name);
        o->transform().setPosition(at);
        return o->addComponent<NavMeshAgent>();
    }

    void steps(int n) {
        for (int i = 0; i < n; ++i)
            engine.tick(engine.time().fixedDeltaTime);
    }

    // Steps until the agent has stopped with no search pending, at most `limit` steps.
    int walk(NavMeshAgent& a, int limit = 1500) {
        for (int i = 0; i < limit; ++i) {
            steps(1);
            if (!a.pathPending() && a.velocity().sqrMagnitude() == 0.0f) return i;
        }
        return limit;
    }

    Engine engine;
    NavGeometry geometry;
    NavSystem* nav = nullptr;
};

inline float flatDistance(Vec3 a, Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

} // namespace brix::test
