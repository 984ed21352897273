// A melee bot's strike: it lands after the wind-up only on a target still within reach, reaches
// every client through the player's health, and a target that dies, leaves the reach or leaves
// the room during the swing takes nothing. The aggro sound is sent at most once per bot.
#include "bots/BotWorld.h"

#include <gtest/gtest.h>

namespace brix::test {
namespace {

constexpr const char* kBite = "ZombieBiteA"; // a zombie's attack sound (its pool's first entry)
constexpr const char* kGrowl = "ZombieGrowlA";

// Client 0 is the master (no body); client 1's player stands 2 m from a zombie.
struct Swing {
    BotWorld b{3};
    GameObject* victim = b.body(1, {-14, 0, -10});
    GameObject* bot = b.spawnBot({-14, 0, -12});
    MultiplayerAi* ai = bot ? bot->getComponent<MultiplayerAi>() : nullptr;

    // Steps until the bot has begun a strike (its wind-up runs from here).
    bool windUp() {
        return ai && b.h().stepUntil([&] { return ai->isAttacking; }, 200);
    }
    size_t bites() {
        size_t n = 0;
        for (int i = 0; i < b.h().size(); ++i)
            n += b.sounds(i, kBite);
        return n;
    }
    int deaths() {
        const int32_t* d = net::propertyAs<int32_t>(b.w.room(1).localPlayerProperties(), "Deaths");
        return d ? *d : -1;
    }
};

TEST(Swing, TheStrikeLandsOnlyOnATargetStillWithinReach) {
    struct Case {
        const char* what;
        bool stepsAway, healthBelowZeroOnTheMaster;
        bool struck;
        size_t bitesPerClient;
    };
    for (const Case& c : {Case{"stays", false, false, true, 1}, Case{"steps away", true, false, false, 0},
                          Case{"below zero", false, true, false, 1}}) {
        SCOPED_TRACE(c.what);
        Swing s;
        ASSERT_TRUE(s.windUp());
        if (c.stepsAway) {
            GameObject* own = s.b.w.body(1);
            own->transform().setPosition({-14, 0, 2});
            own->getComponent<CharacterMotor>()->velocity = Vec3::zero();
        }
        if (c.healthBelowZeroOnTheMaster) s.b.w.copyOf(0, 1)->getComponent<PlayerDamage>()->currentHp = -1;
        // The wind-up is 0.5 s; the next strike could come 1 s after this one began.
        s.b.h().stepSeconds(0.8);
        for (int i = 0; i < 3; ++i) {
            float hp = i == 0 && c.healthBelowZeroOnTheMaster ? 100.0f : s.b.hp(i, 1);
            if (c.struck) {
                EXPECT_LE(hp, 97.0f) << "client " << i;
                EXPECT_GE(hp, 90.0f) << "client " << i;
            } else if (!(i == 0 && c.healthBelowZeroOnTheMaster)) {
                EXPECT_EQ(hp, 100.0f) << "client " << i;
            }
            EXPECT_EQ(s.b.sounds(i, kBite), c.bitesPerClient) << "client " << i;
        }
        if (c.struck) {
            EXPECT_EQ(s.b.hp(0, 1), s.b.hp(1, 1)) << "every copy lowered by the same strike";
        }
    }
}

TEST(Swing, AStrikeOnAPlayerWhoDiesDuringTheWindUpDoesNothing) {
    struct Case {
        const char* killedBy;
        int client; // whose copy of the victim reports the fatal hit
        bool byBot;
    };
    for (const Case& c : {Case{"another player's shot", 2, false}, Case{"another bot's strike", 0, true}}) {
        SCOPED_TRACE(c.killedBy);
        Swing s;
        ASSERT_TRUE(s.windUp());
        PlayerDamage* there = s.b.w.copyOf(c.client, 1)->getComponent<PlayerDamage>();
        if (c.byBot)
            there->ICEDoDamage(150.0f);
        else
            there->TotalDamage(150.0f);
        s.b.h().stepSeconds(1.5);
        EXPECT_EQ(s.deaths(), 1) << "one death, and no second one from the swing";
        EXPECT_EQ(s.bites(), 0u) << "the swing found no target to strike";
        EXPECT_FALSE(s.ai->objectToAttack);
        EXPECT_EQ(s.ai->state, MultiplayerAi::AiStates::Idle);
        EXPECT_EQ(s.b.h().log(0).count("AiDoDamage"), 0u);
    }
}

TEST(Swing, ABotWhoseTargetLeavesTheRoomStaysWhereItStoodUntilAnotherComes) {
    Swing s;
    BotWorld& b = s.b;
    GameObject* bot = s.bot;
    MultiplayerAi* ai = s.ai;
    ASSERT_TRUE(s.windUp());
    b.rmm(1)->LeaveRoom();
    b.h().stepSeconds(0.3);
    ASSERT_EQ(b.w.copyOf(0, 1), nullptr) << "the leaver's body is gone";
    Vec3 stood = bot->transform().position();
    b.h().stepSeconds(2.0);
    EXPECT_FALSE(ai->objectToAttack);
    EXPECT_EQ(ai->state, MultiplayerAi::AiStates::Idle);
    EXPECT_TRUE(ai->navMeshAgent->isStopped);
    EXPECT_LT(Vec3::distance(bot->transform().position(), stood), 0.01f) << "it does not wander off";
    EXPECT_EQ(s.bites(), 0u);

    // The master's own player takes a body: the bot goes for it.
    GameObject* next = b.body(0, {-14, 0, -4});
    ASSERT_TRUE(
        b.h().stepUntil([&] { return ai->objectToAttack == next && !ai->navMeshAgent->isStopped; }, 50));
    EXPECT_TRUE(b.h().stepUntil(
        [&] { return Vec3::distance(bot->transform().position(), next->transform().position()) < 1.5f; },
        400));
}

TEST(AggroSound, IsSentOnceAndNotOverTheSameSoundNearby) {
    BotWorld b(2);
    b.body(1, {-14, 0, 2});
    GameObject* first = b.spawnBot({-14, 0, -8});
    MultiplayerAi* ai = first->getComponent<MultiplayerAi>();
    ASSERT_TRUE(b.h().stepUntil([&] { return ai->once; }, 100));
    b.h().step(2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(b.sounds(i, kGrowl), 1u) << "client " << i;

    // A second zombie right beside the first, while its growl still sounds there.
    GameObject* second = b.spawnBot({-13, 0, -8});
    MultiplayerAi* other = second->getComponent<MultiplayerAi>();
    ASSERT_TRUE(b.h().stepUntil([&] { return other->once; }, 100));
    b.h().stepSeconds(3.0);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(b.sounds(i, kGrowl), 1u)
            << "client " << i << ": neither growls again, the second not at all";
}

} // namespace
} // namespace brix::test
