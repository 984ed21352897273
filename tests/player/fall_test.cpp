// Falls measured on a real map: the owner's motor walks off a ledge of the Warehouse, lands and
// reports the fall to the body's health, which every client applies.
#include "PlayerWorld.h"

#include "match/WhoKilledWho.h"
#include "platform/physics/CharacterMotor.h"
#include "player/PlayerDamage.h"

#include <gtest/gtest.h>

namespace brix::test {
namespace {

using lobby::TeamTitles;

struct Drop {
    const char* what;
    const char* mode;
    Vec3 ledge;   // standing on the top of a box of the map
    Vec3 walk;    // the way off it
    float lowest; // P1's health after landing lies in [lowest, highest]
    float highest;
    bool dies;
};

TEST(PlayerFall, TheHeightOfARealDropDecides) {
    const Drop drops[] = {
        {"off a 2 m crate: too short to count", "TDM", {-6, 2.02f, 4}, {0, 0, 1}, 100, 100, false},
        {"off the 3 m shelf: hurts", "TDM", {0, 3.02f, 10}, {0, 0, 1}, 30, 60, false},
        {"off the 14 m crane tower: kills", "TDM", {8, 14.02f, -16}, {1, 0, 0}, 0, 0, true},
        {"the tower in wave survival: nothing",
         "Wave Survival",
         {8, 14.02f, -16},
         {1, 0, 0},
         100,
         100,
         false},
    };
    for (const Drop& d : drops) {
        SCOPED_TRACE(d.what);
        PlayerWorld p(2);
        ASSERT_TRUE(p.start(d.mode, {TeamTitles::Team1, TeamTitles::Team2}));
        GameObject* me = p.w.body(0);
        me->transform().setPosition(d.ledge);
        auto* motor = me->getComponent<CharacterMotor>();
        p.h().stepSeconds(0.2); // settle on the ledge
        p.walk(0, d.walk);
        // Walk off and land: on the ground again, below the ledge.
        ASSERT_TRUE(p.h().stepUntil(
            [&] {
                return !p.w.body(0) || p.pd(0, 0)->weKilled ||
                       (motor->grounded && me->transform().position().y < 0.1f);
            },
            400));
        p.h().step(3);
        for (int i = 0; i < 2; ++i) {
            PlayerDamage* copy = p.pd(i, 0);
            ASSERT_NE(copy, nullptr) << "client " << i;
            EXPECT_GE(copy->currentHp, d.lowest) << "client " << i;
            EXPECT_LE(copy->currentHp, d.highest) << "client " << i;
            EXPECT_EQ(copy->weKilled, d.dies) << "client " << i;
            EXPECT_EQ(p.ragdolls(i), d.dies ? 1 : 0) << "client " << i;
        }
        p.h().stepSeconds(0.5);
        EXPECT_EQ(p.property(0, "Deaths"), d.dies ? 1 : 0);
        EXPECT_EQ(p.property(1, "Kills"), 0) << "a fall credits nobody";
        EXPECT_EQ(p.w.roomInt(1, "Team1Score") + p.w.roomInt(1, "Team2Score"), 0);
        for (int i = 0; i < 2; ++i) {
            const auto& feed = p.w.feed(i)->whoKillWho;
            bool fell = !feed.empty() && feed.back().killer == "P1" && feed.back().middleText == "fell down";
            EXPECT_EQ(fell, d.dies) << "client " << i << " shows the fall";
        }
    }
}

} // namespace
} // namespace brix::test
