// The map scenes as shipped, through the physics world: every spawn point stands on the floor
// with room for a standing player, every map has a ladder up to a drop that kills, and the
// layer table loads.
#include "game/ClientProgram.h"
#include "match/RoomMultiplayerMenu.h"
#include "platform/nav/NavSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/CharacterMotor.h"
#include "platform/physics/PhysicsSystem.h"

#include <gtest/gtest.h>

#include <cmath>

namespace brix::test {
namespace {

// These are scene names as loadScene takes them.
const char* const kMaps[] = {"Warehouse", "Docks", "Foundry", "Royale"};
// The player's standing capsule (the motor's controller as it is made).
constexpr float kRadius = 0.5f, kHeight = 2.0f;

// A fresh client with one map loaded and one frame run. The members initialise in the order they
// are declared, so client must stay first: e refers into it and physics is fetched through e.
struct Map {
    ClientProgram client{ClientOptions{}};
    Engine& e = client.engine();
    PhysicsSystem& physics = *e.system<PhysicsSystem>();
    explicit Map(const std::string& name) {
        e.loadScene(name);
        e.tick(0.02f);
    }
};

// Team points come first, then the bots' wave points, and empty references are dropped. The
// navigation test uses the first entry as the start of its paths. The engine owns the objects, so
// the pointers are good only while the Map lives.
std::vector<GameObject*> spawnPoints(Map& m) {
    std::vector<GameObject*> out;
    if (RoomMultiplayerMenu* rmm = m.e.findObjectOfType<RoomMultiplayerMenu>())
        for (const AllTeams* t : {&rmm->team_1, &rmm->team_2, &rmm->team_3})
            for (const ObjectRef& p : t->spawnPoints)
                if (p) out.push_back(p.get());
    for (GameObject* w : m.e.findObjectsWithTag("waveSpawn"))
        out.push_back(w);
    return out;
}

TEST(MapGeometry, EverySpawnPointStandsOnTheFloorWithRoomForAStandingPlayer) {
    for (const char* name : kMaps) {
        Map m(name);
        ASSERT_EQ(m.e.sceneName(), name);
        std::vector<GameObject*> spawns = spawnPoints(m);
        // Three teams of three points make 9, plus 4 for the bots. Only the sum is checked, not
        // how it is shared out.
        EXPECT_GE(spawns.size(), 9u + 4u) << name << ": three a team and the bots'";
        for (GameObject* s : spawns) {
            std::string where = std::string(name) + "/" + s->name();
            Vec3 p = s->transform().position();
            RaycastHit floor;
            // The ray starts 1 m above the point and ends 0.5 m below it, so a floor slightly too
            // high or too low is still found and the next check can report the offset.
            ASSERT_TRUE(m.physics.raycast(p + Vec3::up(), Vec3::down(), floor, 1.5f))
                << where << ": no floor";
            EXPECT_NEAR(floor.point.y, p.y, 0.05f) << where << ": stands on it, not above or in it";
            // A normal above 0.99 allows a tilt of about 8 degrees.
            EXPECT_GT(floor.normal.y, 0.99f) << where;
            // The capsule, widened by 5 cm, touches nothing but the floor it stands on.
            Vec3 feet = floor.point + Vec3::up() * 0.02f;
            // The capsule is given by the centres of its end spheres. With r = 0.55 and feet 0.02
            // above the floor they lie at 0.57 and 1.47, so the shape spans 0.02 to 2.02 m.
            // Without that lift of 2 cm the floor itself would count as an obstacle.
            float r = kRadius + 0.05f;
            EXPECT_FALSE(m.physics.checkCapsule(feet + Vec3::up() * r, feet + Vec3::up() * (kHeight - r), r))
                << where << ": no room to stand";
        }
    }
}

// Keeps the fall damage its player reports.
class FallLog : public Component {
public:
    std::vector<float> damage;
    void ApplyFallDamage(float d) { damage.push_back(d); }
    // The handler is found by its message name; the ladder test never calls it directly and relies
    // on the fall to send it.
    static void describe(ComponentType<FallLog>& t) {
        t.message("ApplyFallDamage", &FallLog::ApplyFallDamage);
    }
};

TEST(MapGeometry, EveryMapHasALadderUpToADropThatKills) {
    for (const char* name : kMaps) {
        Map m(name);
        std::vector<GameObject*> ladders = m.e.findObjectsWithTag("Ladder");
        ASSERT_FALSE(ladders.empty()) << name;
        for (GameObject* l : ladders) {
            std::string where = std::string(name) + "/" + l->name();
            auto* volume = l->getComponent<BoxCollider>();
            ASSERT_TRUE(volume && volume->isTrigger) << where << ": a trigger volume";
            Transform* bottom = l->transform().find("LadderBottom");
            Transform* top = l->transform().find("LadderTop");
            ASSERT_TRUE(bottom && top) << where;
            // The ladder's forward axis points into the climbing face, so +ahead leads onto the
            // roof and -ahead back out over the ladder.
            Vec3 b = bottom->position(), t = top->position(), ahead = l->transform().forward();
            EXPECT_GT(t.y - b.y, 12.0f) << where;
            EXPECT_NEAR(t.x, b.x, 1e-4f) << where << ": straight up";
            EXPECT_NEAR(t.z, b.z, 1e-4f) << where;
            RaycastHit ground, wall, roof;
            ASSERT_TRUE(m.physics.raycast(b + Vec3::up() * 0.5f, Vec3::down(), ground, 1.0f)) << where;
            EXPECT_TRUE(m.physics.raycast((b + t) * 0.5f, ahead, wall, 1.0f)) << where << ": a face to climb";
            // Over the top, one step ahead, is a roof to step onto, high above the ground.
            ASSERT_TRUE(m.physics.raycast(t + ahead * 1.2f, Vec3::down(), roof, 3.0f)) << where;
            EXPECT_GT(roof.point.y - ground.point.y, 12.0f) << where;

            // A player walking backwards off that roof, over the ladder, dies of the fall.
            GameObject* player = m.e.createObject("Faller");
            // The roof ray went down 1.2 m beyond the ladder's top, so the player starts 1.4 m in
            // from it and 5 cm above the roof.
            player->transform().setPosition(roof.point + ahead * 0.2f + Vec3::up() * 0.05f);
            player->setLayer(m.physics.layers().layer("Player"));
            // Raising the centre by 1 m, half the standing height, puts the object's origin at the
            // feet, which lets the landing check below compare its position with the ground
            // directly.
            player->addComponent<CharacterController>()->center = {0, 1, 0};
            auto* motor = player->addComponent<CharacterMotor>();
            auto* falls = player->addComponent<FallLog>();
            // One frame passes on the roof before the motor gets any input.
            m.e.tick(0.02f);
            motor->inputMoveDirection = -ahead;
            // At most 300 frames of 0.02 s, or 6 seconds, are given to walk off and land; the loop
            // stops at the first report.
            for (int i = 0; i < 300 && falls->damage.empty(); ++i)
                m.e.tick(0.02f);
            ASSERT_EQ(falls->damage.size(), 1u) << where;
            EXPECT_GT(falls->damage[0], 100.0f) << where;
            // The player must end at the foot of the ladder, not on a ledge part of the way down.
            EXPECT_NEAR(player->transform().position().y, ground.point.y, 0.05f) << where;
            // Removed at once so that this body can't stand in the way of the next ladder's rays
            // or its player.
            m.e.destroyImmediate(player);
        }
    }
}

TEST(MapGeometry, EveryMapHasARampGentleEnoughToWalkUp) {
    for (const char* name : kMaps) {
        Map m(name);
        int ramps = 0;
        // ASSERT_TRUE in this lambda returns only from the lambda, so a ramp that fails its
        // raycast is reported and the walk goes on to the other objects.
        m.e.forEachObject([&](GameObject& o) {
            if (o.name().find("Ramp") == std::string::npos) return;
            ++ramps;
            RaycastHit hit;
            Vec3 c = o.transform().position();
            // The ray runs from 3 m above the ramp's centre to 2 m below it; the next check makes
            // sure that it met the ramp and nothing lying over it.
            ASSERT_TRUE(m.physics.raycast(c + Vec3::up() * 3.0f, Vec3::down(), hit, 5.0f)) << name;
            EXPECT_EQ(hit.gameObject(), &o) << name;
            // The normal's y is the cosine of the slope: at least 0.707 means 45 degrees or less,
            // and below 0.999 means more than about 2.6 degrees.
            EXPECT_GE(hit.normal.y, std::cos(45.0f * mathf::Deg2Rad)) << name << "/" << o.name();
            EXPECT_LT(hit.normal.y, 0.999f) << name << "/" << o.name() << ": a slope, not a floor";
        });
        EXPECT_GE(ramps, 1) << name;
    }
}

// The navigation mesh comes from the map's static boxes: every spawn point is on it (a bot placed
// there can walk) and the team spawns reach each other.
TEST(MapGeometry, TheNavigationMeshCoversEverySpawnPointAndJoinsThem) {
    for (const char* name : kMaps) {
        Map m(name);
        NavSystem& nav = *m.e.system<NavSystem>();
        ASSERT_TRUE(nav.hasMesh()) << name;
        std::vector<GameObject*> spawns = spawnPoints(m);
        ASSERT_FALSE(spawns.empty());
        Vec3 first;
        for (GameObject* s : spawns) {
            NavMeshHit hit;
            Vec3 p = s->transform().position();
            ASSERT_TRUE(nav.samplePosition(p, 0.5f, hit)) << name << "/" << s->name();
            EXPECT_NEAR(hit.position.y, p.y, 0.2f) << name << "/" << s->name();
            // The first point only supplies the start. Each later one needs a complete path from
            // it, which joins them all through that point without trying every pair.
            if (s == spawns.front()) {
                first = hit.position;
                continue;
            }
            std::vector<Vec3> corners;
            EXPECT_EQ(nav.calculatePath(first, hit.position, corners), NavMeshPathStatus::PathComplete)
                << name << ": " << spawns.front()->name() << " to " << s->name();
        }
    }
}

TEST(MapGeometry, TheLayerTableShipsWithTheGame) {
    ClientProgram c(ClientOptions{});
    // Comparing with an empty list, rather than asking for emptiness, prints the errors when the
    // check fails.
    EXPECT_EQ(c.engine().log().errors(), std::vector<std::string>{});
    const LayerTable& layers = c.engine().system<PhysicsSystem>()->layers();
    EXPECT_EQ(layers.name(layers.ignoreRaycastLayer()), "IgnoreRaycast");
    for (const char* n : {"Default", "Player", "Remote", "HitBox", "AiBullet", "Ragdoll"})
        EXPECT_GE(layers.layer(n), 0) << n;
    EXPECT_FALSE(layers.collides(layers.layer("HitBox"), layers.layer("Player")));
}

} // namespace
} // namespace brix::test
