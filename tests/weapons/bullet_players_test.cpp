// Bullets at real player bodies in a real room: a damaging shot at a remote copy's hit box takes
// the bullet's damage plus the box's bonus off that player on every client; a copy of the shot
// without damage takes nothing; a bot's bullet striking the player's own capsule deals the bot's
// damage; a player's bullet at its own capsule deals nothing.
#include "match/RoomMultiplayerMenu.h"
#include "player/PlayerDamage.h"
#include "support/MatchWorld.h"
#include "weapons/Bullet.h"

#include <gtest/gtest.h>

namespace brix::test {
namespace {

using lobby::TeamTitles;

// P1 (client 0) and P2 (client 1) on opposite teams, past the bodies' spawn protection.
struct PlayersShot : ::testing::Test {
    MatchWorld w{2};
    void SetUp() override { enter("TDM"); }
    void enter(const char* mode) {
        ASSERT_TRUE(w.connectAll());
        RoomSpec setup;
        setup.mode = lobby::GameModes::TDM;
        setup.extra[lobby::RoomProps::GameMode] = Value(mode);
        ASSERT_TRUE(w.create(0, setup));
        ASSERT_TRUE(w.join(1, "Arena"));
        w.rmm(0)->SpawnPlayer("Team_1");
        w.rmm(1)->SpawnPlayer("Team_2");
        ASSERT_TRUE(w.h().stepUntil([&] { return w.copyOf(0, 1) && w.copyOf(1, 0); }, 50));
        w.h().stepSeconds(5.5);
    }
    // P2's health as client i sees it.
    PlayerDamage* p2(int i) {
        GameObject* b = i == 1 ? w.body(1) : w.copyOf(i, 1);
        return b ? b->getComponent<PlayerDamage>() : nullptr;
    }
    float p2Health(int i) { return p2(i) ? p2(i)->currentHp : -1.0f; }
    // A bullet on client i, 3 m in front of `part` of P2's body there, flying at it.
    Bullet* fireAt(int i, const std::string& part, bool doDamage, bool firedByAi = false) {
        GameObject* body = i == 1 ? w.body(1) : w.copyOf(i, 1);
        Transform* target = body ? body->transform().find(part) : nullptr;
        if (!target) return nullptr;
        Vec3 facing = body->transform().forward();
        Vec3 at = target->position();
        at.y = part == "Capsule" ? body->transform().position().y + 1.0f : at.y;
        GameObject* o = w.h().engine(i).instantiate("Weapons/Bullets/Bullet", at + facing * 3.0f,
                                                    Quat::lookRotation(-facing));
        Bullet* b = o ? o->getComponent<Bullet>() : nullptr;
        if (!b) return nullptr;
        b->doDamage = doDamage;
        b->firedByAi = firedByAi;
        b->shooter = i == 0 ? w.body(0) : nullptr;
        return b;
    }
};

TEST_F(PlayersShot, AHitBoxHitTakesTheBulletsDamagePlusTheBoxsBonusOnEveryClient) {
    struct Case {
        const char* part;
        float expected;
    };
    float before = 100.0f;
    for (const Case& c : {Case{"Model/Hips/Spine/Head/HeadBox", before - (7 + 30)},
                          Case{"Model/Hips/Spine/TorsoBox", before - (7 + 30) - 7}}) {
        SCOPED_TRACE(c.part);
        ASSERT_NE(fireAt(0, c.part, true), nullptr);
        ASSERT_TRUE(w.h().stepUntil([&] { return p2Health(1) == c.expected; }, 20)) << p2Health(1);
        EXPECT_EQ(p2Health(0), c.expected) << "the shooter's copy";
        w.h().step(10);
        EXPECT_EQ(p2Health(1), c.expected) << "one bullet, one hit";
    }
}

// Copies of shots deal nothing at hit boxes: a remote player's shot drawn here, and a bot's.
TEST_F(PlayersShot, ACopyOfTheShotWithoutDamageTakesNothing) {
    for (bool firedByAi : {false, true}) {
        ASSERT_NE(fireAt(0, "Model/Hips/Spine/Head/HeadBox", false, firedByAi), nullptr);
        w.h().step(20);
        EXPECT_EQ(p2Health(0), 100.0f) << (firedByAi ? "a bot's" : "a player's");
        EXPECT_EQ(p2Health(1), 100.0f);
    }
}

// The capsule exists on the owner's copy: a bot's bullet copy strikes it there and the bot's
// damage reaches every client; a player's bullet striking it does nothing.
TEST_F(PlayersShot, ABotsBulletAtThePlayersCapsuleDealsTheBotsDamage) {
    ASSERT_NE(fireAt(1, "Capsule", false, true), nullptr);
    ASSERT_TRUE(w.h().stepUntil([&] { return p2Health(0) == 90.0f; }, 20)) << p2Health(0);
    EXPECT_EQ(p2Health(1), 90.0f);
    ASSERT_NE(fireAt(1, "Capsule", true, false), nullptr);
    w.h().step(20);
    EXPECT_EQ(p2Health(1), 90.0f) << "only a bot's bullet reports at the capsule";
}

// In "YouVsBots" the bots' team scores a player killed by a bot's bullet: once, on the client
// whose copy the bullets struck, however many strike in the frame of the kill, and also when the
// last bullet takes the player to exactly 0 (a bot's hit kills at 0).
struct BotsScore : PlayersShot {
    void SetUp() override { enter("YouVsBots"); }
};

TEST_F(BotsScore, APlayerKilledByABotsBulletsScoresOneForTheBotsTeam) {
    for (float health : {10.0f, 5.0f}) {
        SCOPED_TRACE(health);
        for (int i = 0; i < 2; ++i)
            p2(i)->currentHp = health;
        const int32_t before = w.roomInt(0, "Team2Score");
        for (int k = 0; k < 3; ++k)
            ASSERT_NE(fireAt(1, "Capsule", false, true), nullptr);
        w.h().step();
        EXPECT_TRUE(p2(1)->weKilled) << "the first bullet kills";
        ASSERT_TRUE(w.h().stepUntil([&] { return w.roomInt(0, "Team2Score") == before + 1; }, 20));
        w.h().step(20);
        EXPECT_EQ(w.roomInt(0, "Team2Score"), before + 1) << "and not more";
        EXPECT_EQ(w.roomInt(1, "Team2Score"), before + 1);
        EXPECT_EQ(w.roomInt(0, "Team1Score"), 0);
        // The ragdoll's countdown brings P2 back; wait for the new body and its protection.
        ASSERT_TRUE(w.h().stepUntil([&] { return w.body(1) && w.copyOf(0, 1); }, 1000));
        w.h().stepSeconds(5.5);
    }
}

} // namespace
} // namespace brix::test
