// The single-player bot, on a map loaded outside any room: it hunts the scene's player when it
// sees it within its aggro radius, its strikes and hits are sound and animation only, and its
// death leaves a corpse where it fell. (In a room it removes itself: see the offline mission
// test of the bot population.)
#include "bots/AI.h"
#include "bots/BotWorld.h"
#include "platform/physics/CharacterController.h"

#include <gtest/gtest.h>

namespace brix::test {
namespace {

struct Mission {
    Harness h;
    Engine& e = h.engine(0);
    Mission() { EXPECT_TRUE(h.loadScene(0, "Warehouse")); }

    // The scene's player: a standing capsule whose middle is at `at`.
    GameObject* player(Vec3 at) {
        GameObject* p = e.createObject("Player");
        p->setTag("Player");
        p->transform().setPosition(at);
        p->addComponent<CharacterController>();
        return p;
    }
    AI* bot(Vec3 at) {
        GameObject* o = e.instantiate(kZombie, at, Quat::identity());
        h.step(2);
        return o ? o->getComponent<AI>() : nullptr;
    }
    size_t sounds(const std::string& clip) { return e.local<AudioLog>().count(clip); }
};

TEST(SinglePlayerBot, HuntsThePlayerItSeesWithinItsAggroRadius) {
    struct Case {
        const char* what;
        Vec3 bot, player;
        bool hunts;
    };
    for (const Case& c : {Case{"in the open, 10 m off", {-14, 0, -14}, {-14, 1, -4}, true},
                          Case{"behind a crate", {-6, 0, 7}, {-6, 1, 0}, false},
                          Case{"beyond its radius", {-14, 0, -14}, {-14, 1, 4}, false}}) {
        SCOPED_TRACE(c.what);
        Mission m;
        GameObject* p = m.player(c.player);
        AI* ai = m.bot(c.bot);
        ASSERT_NE(ai, nullptr);
        EXPECT_EQ(ai->gameObject().getComponent<MultiplayerAi>(), nullptr)
            << "the room's bot went outside a room";
        m.h.stepSeconds(0.5);
        EXPECT_EQ(ai->state == AI::States::Attack, c.hunts);
        EXPECT_EQ(ai->objectToAttack == p, c.hunts);
        EXPECT_EQ(m.sounds("ZombieGrowlA"), c.hunts ? 1u : 0u) << "a patrolling bot growls as it starts";
        if (!c.hunts) continue;
        // It walks up and strikes: a sound, no damage to anything.
        ASSERT_TRUE(m.h.stepUntil([&] { return m.sounds("ZombieBiteA") > 0; }, 600));
        EXPECT_LT(Vec3::distance(ai->transform().position(), p->transform().position()), 2.5f);
        EXPECT_EQ(ai->health, 100);
    }
}

TEST(SinglePlayerBot, EveryHitPlaysTheReactionAndTurnsItOnThePlayer) {
    Mission m;
    GameObject* p = m.player({-14, 1, 10}); // out of its radius and sight
    AI* ai = m.bot({-14, 0, -14});
    m.h.step(5);
    ASSERT_FALSE(ai->objectToAttack);
    for (int hit = 1; hit <= 3; ++hit) {
        ai->gameObject().sendMessage("ApplyDamage", Value(int32_t(40)));
        EXPECT_EQ(ai->state, AI::States::nul) << "hit " << hit;
        m.h.stepSeconds(1.0);
        EXPECT_EQ(m.sounds("ZombieHurt"), size_t(hit));
    }
    EXPECT_EQ(ai->health, 100) << "hits do not wear it down";
    EXPECT_EQ(ai->objectToAttack, p);
}

TEST(SinglePlayerBot, ItsDeathLeavesItsCorpseWhereItFell) {
    Mission m;
    AI* ai = m.bot({-14, 0, -14});
    ObjectRef self(&ai->gameObject());
    Vec3 fell = ai->transform().position();
    self->sendMessage("Die");
    m.h.step();
    EXPECT_FALSE(self);
    GameObject* corpse = m.e.find("ZombieCorpse");
    ASSERT_NE(corpse, nullptr);
    EXPECT_LT(Vec3::distance(corpse->transform().position(), fell), 1e-4f);
    m.h.stepSeconds(8.5);
    EXPECT_EQ(m.e.find("ZombieCorpse"), nullptr) << "it goes after a while";
}

} // namespace
} // namespace brix::test
