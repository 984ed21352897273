// An armed bot: within rifle range and with a clear line of fire it shoots bursts that every
// client draws with its own copy of the bot's gun; its bullets hurt the player where they strike
// the player's capsule; without the angle of fire it closes in instead.
#include "bots/BotWorld.h"

#include <gtest/gtest.h>

namespace brix::test {
namespace {

constexpr const char* kSoldier = "WaveAI/Normal/Soldier";
constexpr const char* kShot = "Rifle"; // the Carbine's sound, one per shot

std::vector<int64_t> shotFrames(Engine& e) {
    std::vector<int64_t> frames;
    for (const AudioPlay& p : e.local<AudioLog>().plays)
        if (p.clip == kShot) frames.push_back(p.frame);
    return frames;
}

TEST(ArmedBot, FiresBurstsOfItsShotsATenthApartOnEveryClient) {
    BotWorld b(2);
    b.body(1, {-14, 0, -8});
    GameObject* bot = b.spawnBot({-14, 0, -14}, 0, kSoldier);
    MultiplayerAi* ai = bot->getComponent<MultiplayerAi>();
    ASSERT_TRUE(b.h().stepUntil([&] { return ai->isAttacking; }, 200)) << "it opens fire";
    int64_t decided = b.e(0).time().frameCount;
    b.h().stepSeconds(5.0);

    const int64_t tenth = 5, windUp = 20; // frames of 0.02 s
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("client " + std::to_string(i));
        std::vector<int64_t> f = shotFrames(b.e(i));
        ASSERT_GE(f.size(), 3u);
        EXPECT_GE(f[0] - decided, windUp - 1) << "the first shot after the attack clip's delay";
        EXPECT_EQ(f[1] - f[0], tenth);
        EXPECT_EQ(f[2] - f[1], tenth);
        // The next burst waits for the reload clip (1.2 s) and 2 s more.
        if (f.size() > 3) {
            EXPECT_GE(f[3] - f[2], tenth + 60 + 100);
        }
        EXPECT_LE(f.size(), 6u);
    }
    // Its bullets struck the player's capsule on the player's own client; every copy agrees.
    float hp = b.hp(1, 1);
    EXPECT_LT(hp, 100.0f);
    EXPECT_EQ(std::fmod(100.0f - hp, 10.0f), 0.0f) << "bot bullets deal 10 each";
    EXPECT_EQ(b.hp(0, 1), hp);
}

TEST(ArmedBot, OutOfItsAngleOfFireItClosesInInsteadOfShooting) {
    BotWorld b(2);
    // Seen from the world's origin in the x-y plane the two stand on opposite sides.
    b.body(1, {-3, 0, -14});
    GameObject* bot = b.spawnBot({3, 0, -14}, 0, kSoldier);
    MultiplayerAi* ai = bot->getComponent<MultiplayerAi>();
    NavMeshAgent* agent = bot->getComponent<NavMeshAgent>();
    ASSERT_TRUE(b.h().stepUntil([&] { return agent->stoppingDistance == 1.0f; }, 100));
    float start = Vec3::distance(bot->transform().position(), b.w.copyOf(0, 1)->transform().position());
    b.h().stepSeconds(0.5);
    EXPECT_FALSE(ai->isAttacking);
    EXPECT_TRUE(shotFrames(b.e(0)).empty());
    EXPECT_FALSE(agent->isStopped);
    EXPECT_LT(Vec3::distance(bot->transform().position(), b.w.copyOf(0, 1)->transform().position()),
              start - 0.5f);
}

} // namespace
} // namespace brix::test
