/*
 * Ticks an engine with hand-made geometry and checks what the navigation system and its agents do
 * when scenes change. A scene name given to loadScene reaches the geometry source, which reads it
 * back from the engine and picks a map, and the resulting mesh is in use one tick after the load.
 * The load tests keep one agent alive across scenes to see it gain or lose its mesh. The motion
 * test leaves scenes aside and compares recorded bot positions between runs, where seed and place
 * of building vary.
 */
#include "NavMaps.h"

#include "platform/core/Resources.h"

#include <gtest/gtest.h>

namespace brix::test {
namespace {

// Scenes that hold nothing: the geometry comes from the test's source.
struct EmptyScenes : Resources {
    bool hasScene(const std::string&) override { return true; }
    bool hasTemplate(const std::string&) override { return false; }
    // Reports success without adding an object, so a load works for every name and the name's only
    // effect is the geometry it selects.
    bool buildScene(Engine&, const std::string&, std::vector<std::unique_ptr<GameObject>>&,
                    std::string&) override {
        return true;
    }
    std::unique_ptr<GameObject> buildTemplate(Engine&, const std::string&, std::string& error) override {
        error = "no templates";
        return nullptr;
    }
};

NavGeometry mapForScene(const std::string& scene) {
    if (scene == "Arena") return floorWithWall();
    if (scene == "Islands") return twoIslands();
    if (scene == "Broken") {
        NavGeometry g;
        box(g, {0, 2, 0}, {0.2f, 4, 10}); // nothing wide enough to stand on
        return g;
    }
    // Empty geometry is a different case from "Broken": here the tests expect no mesh and no
    // error, while geometry without walkable area must log one.
    return {}; // menus
}

struct SceneWorld {
    SceneWorld() {
        engine.setResources(std::make_unique<EmptyScenes>());
        nav = &installNav(engine);
        // The name is read when the source is called, so this one function serves each later load.
        nav->setGeometrySource([](Engine& e, NavGeometry& out) { out = mapForScene(e.sceneName()); });
    }
    // The load happens at the end of one frame; the mesh built meanwhile is taken over at the
    // start of the next.
    void load(const std::string& scene) {
        engine.loadScene(scene);
        engine.tick(0.02f);
        engine.tick(0.02f);
    }
    Engine engine;
    NavSystem* nav = nullptr;
};

TEST(NavSystem, EachSceneLoadBuildsItsMeshAndLogsTheTime) {
    SceneWorld w;
    GameObject* o = w.engine.createObject("bot");
    // The agent must outlive the loads below, since the same one is checked against three maps.
    o->dontDestroyOnLoad = true;
    o->transform().setPosition({-12, 0, 0});
    NavMeshAgent* a = o->addComponent<NavMeshAgent>();

    // These are the steps of load() written out, so the log can be checked between the two ticks.
    w.engine.loadScene("Arena");
    w.engine.tick(0.02f);
    int64_t loadFrame = w.engine.time().frameCount;
    EXPECT_FALSE(w.engine.log().contains("Navigation mesh")) << "still building";
    w.engine.tick(0.02f);
    ASSERT_EQ(w.engine.log().countContaining("Navigation mesh for 'Arena' built in "), 1u);
    // The message must be the newest entry and carry the frame after the load.
    EXPECT_EQ(w.engine.log().entries().back().frame, loadFrame + 1);
    EXPECT_TRUE(w.nav->hasMesh());
    EXPECT_FALSE(a->isOnNavMesh()) << "just off the arena's west edge";

    w.load("Islands");
    EXPECT_EQ(w.engine.log().countContaining("Navigation mesh for 'Islands' built in "), 1u);
    // Nothing moved or re-added the agent since the arena, so it has to find the new mesh by
    // itself.
    EXPECT_TRUE(a->isOnNavMesh()) << "on the west island of the new map";

    w.load("Menu");
    EXPECT_FALSE(w.nav->hasMesh());
    EXPECT_FALSE(a->isOnNavMesh());
    EXPECT_TRUE(w.engine.log().errors().empty()) << "a scene without geometry is no error";
}

TEST(NavSystem, AMapWhoseMeshCannotBeBuiltLeavesItsAgentsIdle) {
    SceneWorld w;
    w.load("Arena");
    GameObject* o = w.engine.createObject("bot");
    o->dontDestroyOnLoad = true;
    o->transform().setPosition({-8, 0, -8});
    NavMeshAgent* a = o->addComponent<NavMeshAgent>();
    ASSERT_TRUE(a->setDestination({8, 0, -8}));
    w.engine.tick(0.02f);
    // Without a path at this point, the later hasPath check would prove nothing about dropping it.
    ASSERT_TRUE(a->hasPath());

    w.load("Broken");
    std::vector<std::string> errors = w.engine.log().errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Navigation mesh for 'Broken' couldn't be built: no walkable area");
    // Taken after the load; 50 ticks of 0.02 make one second, in which an agent still following
    // its old path would leave this spot.
    Vec3 at = o->transform().position();
    for (int i = 0; i < 50; ++i)
        w.engine.tick(0.02f);
    EXPECT_EQ(o->transform().position(), at);
    EXPECT_FALSE(a->isOnNavMesh());
    EXPECT_FALSE(a->hasPath());
    EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::PathInvalid);
    EXPECT_FALSE(a->setDestination({8, 0, -8}));
    EXPECT_FALSE(a->warp({0, 0, 0}));
    NavMeshHit hit;
    EXPECT_FALSE(w.nav->samplePosition(at, 5.0f, hit));
    Vec3 p;
    EXPECT_FALSE(w.nav->randomPoint(p));
    std::vector<Vec3> corners;
    EXPECT_EQ(w.nav->calculatePath(at, {8, 0, -8}, corners), NavMeshPathStatus::PathInvalid);
}

// Bots that wander from random point to random point, as the game's do.
std::vector<Vec3> wander(bool background, uint64_t seed) {
    NavWorld w(floorWithWall(), background, seed);
    std::vector<NavMeshAgent*> bots;
    for (int i = 0; i < 4; ++i) {
        Vec3 start;
        // The start comes from the seeded system too, so a seed settles the whole run.
        w.nav->randomPoint(start);
        bots.push_back(w.agent(start));
        // Speeds run from 2 to 5 and stopping distances from 0 to 1.5, so no two bots behave
        // alike.
        bots.back()->speed = 2.0f + static_cast<float>(i);
        bots.back()->stoppingDistance = 0.5f * static_cast<float>(i);
    }
    std::vector<Vec3> track;
    for (int frame = 0; frame < 600; ++frame) {
        for (NavMeshAgent* b : bots) {
            // A bot whose path is still pending is left alone, so its request isn't replaced
            // before it is answered.
            if (!b->pathPending() && b->remainingDistance() <= b->stoppingDistance) {
                Vec3 next;
                w.nav->randomPointAround(b->transform().position(), 8.0f, next);
                b->setDestination(next);
            }
        }
        // Frames a little longer than the fixed step: some run two steps.
        w.engine.tick(0.025f);
        for (NavMeshAgent* b : bots)
            track.push_back(b->transform().position());
    }
    // Holds 600 * 4 = 2400 positions; bot k in frame f is at index 4 * f + k.
    return track;
}

TEST(NavSystem, TheSameSeedGivesTheSameMotionWhereverTheMeshIsBuilt) {
    std::vector<Vec3> a = wander(true, 11), b = wander(false, 11), c = wander(true, 12);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ(a[i], b[i]) << "sample " << i;
    // Guards against a seed that is ignored, which would let the comparison above pass for
    // nothing.
    EXPECT_NE(a, c);
    // They did wander: the first bot covered ground.
    float covered = 0;
    // Steps of 4 stay on bot 0. At speed 2 for 600 * 0.025 = 15 seconds it could cover about 30,
    // so 20 leaves room for stops and turns.
    for (size_t i = 4; i < a.size(); i += 4)
        covered += Vec3::distance(a[i - 4], a[i]);
    EXPECT_GT(covered, 20.0f);
}

} // namespace
} // namespace brix::test
