// Damage to a networked bot: every client lowers its own copy by the same calls, the owner shows
// the hit once, the death runs everywhere exactly once, the owner leaves a corpse, and the kill
// is credited once, on the killer's own client, to the killer's team.
#include "bots/BotWorld.h"
#include "progression/PrefKeys.h"
#include "weapons/Bullet.h"

#include "platform/net/StateCodec.h"

#include <gtest/gtest.h>

namespace brix::test {
namespace {

constexpr const char* kHurt = "ZombieHurt";

int corpses(Engine& e) {
    int n = 0;
    e.forEachObject([&](GameObject& o) { n += o.name() == "ZombieCorpse"; }, false);
    return n;
}

// Client 0 is the master without a body; clients 1 and 2 play for teams 1 and 2, away from the
// zombie the master spawned.
struct KillRoom {
    BotWorld b{3, quietRoom(lobby::GameModes::TDM)};
    GameObject* one = b.body(1, {-16, 0, 6}, lobby::TeamNames::Team1);
    GameObject* two = b.body(2, {16, 0, 6}, lobby::TeamNames::Team2);
    GameObject* bot = b.spawnBot({-14, 0, -14});
    int view = BotWorld::viewOf(bot);
    Vec3 fell;

    void hit(int client, float damage) {
        b.copyOn(client, view)->getComponent<MultiplayerAi>()->DamageAI(damage, b.player(client));
    }
    // Steps until the bot is gone everywhere, remembering where it fell.
    bool settle() {
        fell = b.copyOn(0, view)->transform().position();
        bool gone = b.h().stepUntil(
            [&] {
                for (int i = 0; i < 3; ++i)
                    if (b.copyOn(i, view)) return false;
                return true;
            },
            20);
        b.h().step(3);
        return gone;
    }
    int credited(const char* key) {
        int n = 0;
        for (int i = 0; i < 3; ++i)
            n += b.storedInt(i, key);
        return n;
    }
};

TEST(BotDamage, AHitShowsOnlyWhenTheBotWouldSurviveASecondOneOfItsSize) {
    struct Case {
        std::vector<float> hits;
        float health;
        size_t reactions; // per client
    };
    for (const Case& c : {Case{{60}, 40, 0}, Case{{30}, 70, 1}, Case{{30, 30}, 40, 1}, Case{{10, 45}, 45, 1},
                          Case{{70, 29}, 1, 0}}) {
        SCOPED_TRACE(::testing::PrintToString(c.hits));
        BotWorld b(2);
        GameObject* bot = b.spawnBot({-14, 0, -14});
        for (float d : c.hits) {
            b.ai(1, bot)->DamageAI(d, b.player(1));
            b.h().step(3);
        }
        for (int i = 0; i < 2; ++i) {
            EXPECT_FLOAT_EQ(b.ai(i, bot)->health, c.health) << "client " << i;
            EXPECT_EQ(b.sounds(i, kHurt), c.reactions) << "client " << i;
        }
        EXPECT_EQ(b.ai(0, bot)->reactedOnce, c.reactions > 0);
    }
}

TEST(BotDamage, AKillIsStoredOnTheKillersOwnDeviceAndScoresForItsTeam) {
    KillRoom k;
    k.hit(1, 60);
    k.b.h().step(3);
    k.hit(1, 40); // exactly what is left
    ASSERT_TRUE(k.settle());
    EXPECT_EQ(k.b.storedInt(1, prefkeys::Kills), 1);
    EXPECT_EQ(k.b.storedInt(1, prefkeys::KillsBot), 1);
    EXPECT_EQ(k.b.storedInt(1, prefkeys::XP), 30);
    for (int i : {0, 2})
        EXPECT_EQ(k.b.storedInt(i, prefkeys::KillsBot), 0) << "client " << i;
    EXPECT_EQ(k.b.w.roomInt(0, "Team1Score"), 1);
    EXPECT_EQ(k.b.w.roomInt(0, "Team2Score"), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(corpses(k.b.e(i)), 1) << "client " << i;
        GameObject* corpse = k.b.e(i).find("ZombieCorpse");
        ASSERT_NE(corpse, nullptr);
        EXPECT_LT(Vec3::distance(corpse->transform().position(), k.fell), 0.5f)
            << "where it fell, client " << i;
    }
}

TEST(BotDamage, TwoPlayersKillingTheBotInOneFrameAreCreditedOnce) {
    KillRoom k;
    k.hit(1, 100);
    k.hit(2, 100);
    ASSERT_TRUE(k.settle());
    EXPECT_EQ(k.credited(prefkeys::KillsBot), 1);
    EXPECT_EQ(k.credited(prefkeys::XP), 30);
    EXPECT_EQ(k.b.w.roomInt(0, "Team1Score") + k.b.w.roomInt(0, "Team2Score"), 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(corpses(k.b.e(i)), 1) << "client " << i;
        // The second hit reached a bot already dead: the first hitter stays its killer, whose
        // advance every client asks for without a refusal anywhere.
        EXPECT_EQ(k.b.e(i).log().errors(), std::vector<std::string>{}) << "client " << i;
    }
    EXPECT_EQ(k.b.storedInt(1, prefkeys::KillsBot), 1);
}

TEST(BotDamage, APlayersAndABotsBulletInOneFrameKillTheBotOnce) {
    KillRoom k;
    GameObject* gunner = k.b.spawnBot({-10, 0, -14});
    // The gunner bot's shot, as every client draws it: a bullet copy that damages nobody, in
    // the frame in which the player's lethal damage arrives.
    for (int i = 0; i < 3; ++i) {
        GameObject* from = k.b.copyOn(i, gunner);
        Vec3 at = k.b.copyOn(i, k.view)->transform().position() + Vec3{0, 1.2f, 0};
        Vec3 muzzle = at + Vec3{3, 0, 0};
        GameObject* shot =
            k.b.e(i).instantiate("Weapons/Bullets/Bullet", muzzle, Quat::lookRotation(at - muzzle));
        Bullet* bullet = shot->getComponent<Bullet>();
        bullet->firedByAi = true;
        bullet->doDamage = false;
        bullet->shooter = from;
    }
    k.hit(1, 100);
    ASSERT_TRUE(k.settle());
    EXPECT_EQ(k.b.storedInt(1, prefkeys::KillsBot), 1);
    EXPECT_EQ(k.credited(prefkeys::KillsBot), 1);
    EXPECT_EQ(k.b.w.roomInt(0, "Team1Score"), 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(corpses(k.b.e(i)), 1) << "client " << i;
        // The gunner and the one replacement the death started.
        EXPECT_EQ(k.b.botsSeen(i), 2) << "client " << i;
    }
}

TEST(BotDamage, AHeadShotDealsTheHeadAmountOnlyWhenItKills) {
    struct Case {
        const char* part; // the struck box of the zombie
        float before, after;
        int kills;
    };
    for (const Case& c : {Case{"Bone.003", 100, 90, 0}, Case{"Spine", 100, 90, 0},
                          Case{"Bone.003", 15, -5, 1}, Case{"Spine", 15, 5, 0}}) {
        SCOPED_TRACE(std::string(c.part) + " at " + std::to_string(int(c.before)));
        KillRoom k;
        if (c.before < 100) k.hit(1, 100 - c.before);
        k.b.h().step(3);
        // Client 1's own shot, from 3 m in front of the struck box of its copy of the bot.
        GameObject* mine = k.b.copyOn(1, k.view);
        mine->getComponent<NavMeshAgent>()->isStopped = true;
        k.b.copyOn(0, k.view)->getComponent<MultiplayerAi>()->setEnabled(false); // it stands still
        Transform* box =
            mine->transform().find(std::string("Model/Hips/Spine") + (c.part[0] == 'B' ? "/Bone.003" : ""));
        ASSERT_NE(box, nullptr);
        Vec3 at = box->position() + Vec3{0, c.part[0] == 'B' ? 0.0f : 0.3f, 0};
        Vec3 from = at + Vec3{0, 0, 3};
        GameObject* shot =
            k.b.e(1).instantiate("Weapons/Bullets/Bullet", from, Quat::lookRotation(at - from));
        Bullet* bullet = shot->getComponent<Bullet>();
        bullet->doDamage = true;
        bullet->shooter = k.b.w.body(1);
        k.b.h().step(5);
        for (int i = 0; i < 3; ++i) {
            if (GameObject* copy = k.b.copyOn(i, k.view))
                EXPECT_FLOAT_EQ(copy->getComponent<MultiplayerAi>()->health, c.after) << "client " << i;
            else
                EXPECT_LE(c.after, 0.0f) << "client " << i << ": gone only when killed";
        }
        EXPECT_EQ(k.b.storedInt(1, prefkeys::KillsBot), c.kills);
    }
}

TEST(BotDamage, TheMastersOwnCheckCreditsTheLastHittersTeam) {
    BotWorld b(2, quietRoom(lobby::GameModes::TDM));
    b.body(0, {-16, 0, 6}, lobby::TeamNames::Team2);
    GameObject* bot = b.spawnBot({-14, 0, -14});
    int view = BotWorld::viewOf(bot);
    MultiplayerAi* ai = bot->getComponent<MultiplayerAi>();
    // Health gone without a death processed: the master's frame takes care of it.
    ai->LastHitter = b.player(0);
    ai->health = 0.0f;
    b.h().step(3);
    EXPECT_EQ(b.copyOn(0, view), nullptr) << "removed by its owner";
    EXPECT_EQ(b.w.roomInt(0, "Team2Score"), 1);
    EXPECT_EQ(b.storedInt(0, prefkeys::KillsBot), 1);
    EXPECT_EQ(b.storedInt(1, prefkeys::KillsBot), 0);
}

TEST(BotReplication, TheFirstStatePlacesACopyAndLaterOnesGlideAtTheAgentsSpeed) {
    BotWorld b(2);
    GameObject* bot = b.spawnBot({-14, 0, -14});
    MultiplayerAi* copy = b.ai(1, bot);
    ASSERT_NE(copy, nullptr);
    // It stands still where it is put.
    bot->getComponent<MultiplayerAi>()->setEnabled(false);
    bot->getComponent<NavMeshAgent>()->isStopped = true;
    ASSERT_TRUE(b.h().stepUntil([&] { return copy->realPosition != MultiplayerAi::kNothingReceived; }, 20));
    EXPECT_EQ(copy->transform().position(), copy->realPosition) << "placed at once";

    bot->getComponent<NavMeshAgent>()->warp({-14, 0, -8});
    // The stream carries positions rounded to the wire's fixed point.
    Vec3 target = net::quantisedPosition(bot->transform().position());
    ASSERT_TRUE(b.h().stepUntil([&] { return copy->realPosition == target; }, 20));
    float speed = copy->navMeshAgent->speed;
    float dt = b.h().dt();
    for (int frame = 0; frame < 5; ++frame) {
        Vec3 before = copy->transform().position();
        b.h().step();
        Vec3 expected = Vec3::lerp(before, target, std::min(1.0f, dt * speed));
        EXPECT_LT(Vec3::distance(copy->transform().position(), expected), 1e-4f) << "frame " << frame;
    }
    EXPECT_GT(Vec3::distance(copy->transform().position(), target), 1.0f) << "still on its way";
    EXPECT_TRUE(
        b.h().stepUntil([&] { return Vec3::distance(copy->transform().position(), target) < 0.01f; }, 500));
}

} // namespace
} // namespace brix::test
