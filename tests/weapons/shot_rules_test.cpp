// The pure rules of a shot: what a bullet does to a bot (the lethal hit, the head shot that
// deals the body amount unless it kills, nothing for a bot already down) and the explosion's
// fall-off.
#include "weapons/ShotRules.h"

#include <gtest/gtest.h>

namespace brix::weapons {
namespace {

TEST(ShotRules, ABulletOnABotDealsTheBodyOrTheHeadAmountAndSaysWhetherItKills) {
    struct Case {
        const char* what;
        float health;
        bool head;
        std::optional<BotHit> hit;
    };
    for (const Case& c : {
             Case{"body hit on its last 10", 10, false, BotHit{10, true, false}},
             Case{"body hit on 11", 11, false, BotHit{10, false, false}},
             Case{"head hit that does not kill deals the body amount", 100, true, BotHit{10, false, false}},
             Case{"head hit that kills deals the head amount", 15, true, BotHit{20, true, true}},
             Case{"head hit on exactly 20", 20, true, BotHit{20, true, true}},
             Case{"a bot at 0 is left alone", 0, false, std::nullopt},
             Case{"a bot below 0 is left alone", -5, true, std::nullopt},
         }) {
        EXPECT_EQ(bulletHitOnBot(c.health, c.head, 10, 20), c.hit) << c.what;
    }
}

TEST(ShotRules, ABotsBulletKillsACopyItTakesFromAboveZeroToZeroOrBelow) {
    EXPECT_TRUE(botBulletKills(10, 10));
    EXPECT_TRUE(botBulletKills(5, 10));
    EXPECT_FALSE(botBulletKills(10.5f, 10));
    EXPECT_FALSE(botBulletKills(0, 10)) << "already at 0: this hit is not the lethal one";
}

TEST(ShotRules, TheHeadIsTheBonesNamedForIt) {
    EXPECT_TRUE(isHeadHit("Bone.003"));
    EXPECT_TRUE(isHeadHit("Hat_jnt"));
    EXPECT_FALSE(isHeadHit("Bone.002"));
    EXPECT_FALSE(isHeadHit("bone.003"));
}

TEST(ShotRules, ExplosionDamageFallsOffLinearlyToTheRadius) {
    struct Case {
        float distance, radius, expected;
    };
    for (const Case& c :
         {Case{2.5f, 5, 50}, Case{0, 5, 100}, Case{5, 5, 0}, Case{7, 5, 0}, Case{1, 4, 75}, Case{1, 0, 0}})
        EXPECT_FLOAT_EQ(explosionDamageAt(c.distance, c.radius, 100), c.expected)
            << c.distance << " of " << c.radius;
}

} // namespace
} // namespace brix::weapons
