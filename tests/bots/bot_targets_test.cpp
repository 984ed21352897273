// How a bot picks its target: the scans over the living players keep the first improvement,
// patrolling bots look only as far as their aggro distance, and in a room of one player the
// bots hunt the master's own body whatever the list holds.
#include "bots/BotScan.h"
#include "bots/BotWorld.h"
#include "bots/WaveHumanSpectatorManager.h"

#include <gtest/gtest.h>

namespace brix::test {
namespace {

// Objects standing at the given distances east of the origin; a negative distance is an entry
// whose object has been destroyed since it was listed.
struct Lineup {
    Harness h;
    std::vector<ObjectRef> list;
    explicit Lineup(const std::vector<float>& distances) {
        for (float d : distances) {
            GameObject* o = h.engine(0).createObject("at " + std::to_string(d));
            o->transform().setPosition({d < 0 ? 0 : d, 0, 0});
            list.emplace_back(o);
            if (d < 0) h.engine(0).destroy(o);
        }
        h.step();
    }
    int index(const ObjectRef& r) const {
        for (size_t i = 0; i < list.size(); ++i)
            if (r && list[i] == r) return int(i);
        return -1;
    }
};

TEST(BotScans, TheFirstImprovementEndsTheScan) {
    struct Case {
        std::vector<float> distances;
        int idle;            // what an idle bot takes (-1: nothing)
        int current, attack; // an attacking bot holding `current` ends with `attack`
        bool switched;       // by finding an improvement on what it held
    };
    for (const Case& c :
         {Case{{10, 4}, 1, 0, 1, true}, Case{{10, 8, 5}, 1, 0, 1, true}, // 8 improves on 10 and ends the scan
          Case{{5, 10, 3}, 2, 1, 0, true},                               // idle: 10 is no improvement, 3 is
          Case{{5, -1}, -1, 0, 0, false},   // a missing last entry leaves nothing
          Case{{-1, 7, 2}, 2, -1, 2, true}, // nothing held: 7 is taken, 2 improves
          Case{{6, 6}, 0, 1, 1, false}}) {  // equal is no improvement
        std::string label;
        for (float d : c.distances)
            label += std::to_string(int(d)) + " ";
        SCOPED_TRACE(label);
        Lineup l(c.distances);
        EXPECT_EQ(l.index(bots::idleScan(l.list, Vec3::zero())), c.idle);
        bool switched = false;
        ObjectRef held = c.current >= 0 ? l.list[size_t(c.current)] : ObjectRef();
        ObjectRef after = bots::attackScan(l.list, Vec3::zero(), held, switched);
        EXPECT_EQ(l.index(after), c.attack);
        EXPECT_EQ(switched, c.switched);
    }
}

// Two players, so the bots read the registry of living players.
struct TwoPlayerRoom : ::testing::Test {
    BotWorld b{2};
    GameObject* bot = b.spawnBot({-14, 0, -14});
    MultiplayerAi* ai = bot ? bot->getComponent<MultiplayerAi>() : nullptr;
    WaveHumanSpectatorManager* players = WaveHumanSpectatorManager::instance(b.e(0));

    // A plain object in the registry, `d` metres east of the bot.
    GameObject* listed(float d) {
        GameObject* o = b.e(0).createObject("Listed");
        o->transform().setPosition(bot->transform().position() + Vec3{d, 0, 0});
        players->PlayerSpawned(o);
        return o;
    }
};

TEST_F(TwoPlayerRoom, APatrollingBotLooksNoFartherThanItsAggroDistance) {
    ASSERT_TRUE(ai && players);
    ai->patrols = true;
    ai->aggroSoundDistance = 6.0f;
    GameObject* far = listed(6.01f);
    ai->OnUpdateIdle();
    EXPECT_FALSE(ai->objectToAttack) << "just beyond the aggro distance";
    EXPECT_EQ(ai->state, MultiplayerAi::AiStates::Idle);

    players->PlayerDied(far);
    GameObject* near = listed(6.0f);
    ai->OnUpdateIdle();
    EXPECT_EQ(ai->objectToAttack, near) << "at exactly the aggro distance";
    EXPECT_EQ(ai->state, MultiplayerAi::AiStates::Attack);
    EXPECT_FLOAT_EQ(ai->navMeshAgent->stoppingDistance, ai->orignStopDist);

    ai->objectToAttack.reset();
    ai->state = MultiplayerAi::AiStates::Idle;
    ai->patrols = false;
    players->PlayerDied(near);
    GameObject* anywhere = listed(30.0f);
    ai->OnUpdateIdle();
    EXPECT_EQ(ai->objectToAttack, anywhere) << "a bot that does not patrol takes any target";
}

TEST(OnePlayerRoom, BotsHuntTheMastersBodyAndIgnoreTheList) {
    BotWorld b(1);
    GameObject* bot = b.spawnBot({-14, 0, -14});
    ASSERT_NE(bot, nullptr);
    GameObject* me = b.body(0, {-14, 0, -4});
    MultiplayerAi* ai = bot->getComponent<MultiplayerAi>();
    ai->objectToAttack.reset();
    ai->state = MultiplayerAi::AiStates::Idle;
    GameObject* decoy = b.e(0).createObject("Decoy");
    decoy->transform().setPosition({-14, 0, -12});
    WaveHumanSpectatorManager::instance(b.e(0))->PlayerSpawned(decoy);

    ai->OnUpdateIdle();
    EXPECT_EQ(ai->objectToAttack, me) << "the nearer listed decoy is not taken";
    EXPECT_EQ(ai->state, MultiplayerAi::AiStates::Attack);
}

} // namespace
} // namespace brix::test
