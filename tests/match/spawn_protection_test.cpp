// The spawn-protection barriers: a hit shows one fully in its colour and it fades out within a
// fifth of a second; every map guards each team's spawn area with one, solid to bodies and clear
// of the spawn points.
#include "game/ClientProgram.h"
#include "match/RoomMultiplayerMenu.h"
#include "match/SpawnProtection.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Renderer.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

namespace brix::test {
namespace {

TEST(SpawnProtectionVolume, AHitShowsItOpaqueInItsColourAndItFadesOutWithinAFifthOfASecond) {
    Harness h;
    ASSERT_TRUE(h.addSceneText(0, R"({"objects": [{"name": "Barrier", "scale": [0.3, 3, 10], "components": [
        {"type": "BoxCollider"}, {"type": "Renderer"},
        {"type": "SpawnProtection", "Team": "Team_1", "ProtectionColor": [0, 0.5, 1, 0.6]}]}]})"));
    h.step();
    GameObject* barrier = h.find(0, "Barrier");
    const Color& shown = barrier->getComponent<Renderer>()->material().color;
    EXPECT_EQ(shown, (Color{0, 0.5f, 1, 0})) << "invisible until hit";
    for (int hit = 0; hit < 2; ++hit) {
        barrier->sendMessage("GetHit"); // as a bullet does
        EXPECT_EQ(shown, (Color{0, 0.5f, 1, 1})) << "fully opaque, whatever the colour's own alpha";
        h.stepSeconds(0.1);
        EXPECT_NEAR(shown.a, 0.5f, 1e-3f);
        EXPECT_EQ(shown.b, 1.0f);
        h.stepSeconds(0.1);
        EXPECT_FLOAT_EQ(shown.a, 0.0f);
        h.stepSeconds(0.5);
        EXPECT_FLOAT_EQ(shown.a, 0.0f);
    }
}

TEST(SpawnProtectionVolume, EveryMapGuardsEachTeamsSpawnAreaClearOfItsSpawnPoints) {
    for (const char* map : {"Warehouse", "Docks", "Foundry", "Royale"}) {
        ClientProgram client{ClientOptions{}};
        Engine& e = client.engine();
        ASSERT_TRUE(e.loadScene(map));
        e.tick(0.02f); // the scene comes in at the end of this frame and starts in the next
        e.tick(0.02f);
        PhysicsSystem& physics = *e.system<PhysicsSystem>();
        const int barrierLayer = physics.layers().layer("Barrier");
        const RoomMultiplayerMenu* rmm = e.findObjectOfType<RoomMultiplayerMenu>();
        ASSERT_NE(rmm, nullptr) << map;
        std::vector<SpawnProtection*> volumes = e.findObjectsOfType<SpawnProtection>();
        for (const AllTeams* team : {&rmm->team_1, &rmm->team_2, &rmm->team_3}) {
            std::string where = std::string(map) + "/" + team->teamName;
            int guards = 0;
            for (const SpawnProtection* v : volumes) {
                if (v->Team != team->teamName) continue;
                ++guards;
                const GameObject& o = v->gameObject();
                const auto* box = o.getComponent<BoxCollider>();
                ASSERT_NE(box, nullptr) << where;
                EXPECT_FALSE(box->isTrigger) << where << ": it stops bodies";
                EXPECT_EQ(o.layer(), barrierLayer) << where;
                ASSERT_NE(o.getComponent<Renderer>(), nullptr) << where;
                EXPECT_FLOAT_EQ(o.getComponent<Renderer>()->material().color.a, 0.0f) << where;
            }
            EXPECT_GE(guards, 1) << where;
            // A standing player at each spawn point has half a metre to spare to every barrier.
            for (const ObjectRef& p : team->spawnPoints) {
                ASSERT_TRUE(p) << where;
                Vec3 feet = p->transform().position() + Vec3::up() * 0.02f;
                const float r = 0.5f + 0.5f;
                for (Collider* c : physics.overlapCapsule(
                         feet + Vec3::up() * r, feet + Vec3::up() * (2.0f - r), r, 1u << barrierLayer))
                    ADD_FAILURE() << where << "/" << p->name() << " is within reach of "
                                  << c->gameObject().name();
            }
        }
    }
}

} // namespace
} // namespace brix::test
