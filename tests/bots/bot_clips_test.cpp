// The draws a bot makes from its clip and sound pools: the walk clip and the sounds never come
// from a pool's last entry (a pool of one gives its only entry), and an attack request draws its
// delay and its clip independently, so the two may come from different entries.
#include "bots/BotClips.h"
#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <set>

namespace brix::test {
namespace {

TEST(BotClipDraws, NeverTheLastOfAPoolAndTheOnlyOneOfAPoolOfOne) {
    Random r(7);
    for (size_t count : {1u, 2u, 3u, 5u}) {
        std::set<int> drawn;
        for (int i = 0; i < 400; ++i)
            drawn.insert(bots::drawButLast(r, count));
        std::set<int> expected;
        for (int i = 0; i + 1 < int(count) || i == 0; ++i)
            expected.insert(i);
        EXPECT_EQ(drawn, expected) << count << " entries";
    }
}

TEST(BotClipDraws, TheWalkClipIsChosenOnceAndKept) {
    Random r(3);
    std::vector<WalkClip> pool(3);
    for (size_t i = 0; i < pool.size(); ++i)
        pool[i].walkSpeed = float(i + 1);
    std::optional<WalkClip> chosen;
    const WalkClip* first = bots::chooseWalk(r, pool, chosen);
    ASSERT_NE(first, nullptr);
    EXPECT_LT(first->walkSpeed, 3.0f) << "not the last";
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(bots::chooseWalk(r, pool, chosen)->walkSpeed, first->walkSpeed);
    std::optional<WalkClip> none;
    EXPECT_EQ(bots::chooseWalk(r, {}, none), nullptr);
}

TEST(BotClipDraws, AnAttackDrawsItsDelayAndItsClipApart) {
    std::vector<AttackClip> pool(4);
    for (size_t i = 0; i < pool.size(); ++i) {
        pool[i].secondsToDoAttack = float(i);
        pool[i].speed = float(10 + i);
    }
    Random r(11), copy(11);
    bool apart = false;
    for (int i = 0; i < 50; ++i) {
        float delay = -1.0f;
        const AttackClip* played = bots::drawAttack(r, pool, delay);
        int first = copy.range(0, 4), second = copy.range(0, 4);
        ASSERT_NE(played, nullptr);
        EXPECT_EQ(delay, float(first));
        EXPECT_EQ(played->speed, float(10 + second));
        apart = apart || first != second;
    }
    EXPECT_TRUE(apart) << "the delay and the clip came from different entries at least once";

    std::vector<AttackClip> one(1);
    one[0].secondsToDoAttack = 0.5f;
    float delay = 0.0f;
    EXPECT_EQ(bots::drawAttack(r, one, delay), &one[0]);
    EXPECT_EQ(delay, 0.5f);
}

} // namespace
} // namespace brix::test
