// The ragdoll a death or a team change leaves on every client: its camera and countdown on the
// player's own client, the respawn in the player's current team, the bodies freezing, and the
// team change that shows it all without counting a death.
#include "PlayerWorld.h"

#include "match/RoomMultiplayerMenu.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Gui.h"
#include "player/PlayerDamage.h"
#include "player/RagdollController.h"
#include "progression/m_PrefsHandler.h"

#include <gtest/gtest.h>

namespace brix::test {
namespace {

using lobby::TeamTitles;

GameObject* ragdollOn(PlayerWorld& p, int i) {
    GameObject* found = nullptr;
    p.h().engine(i).forEachObject([&](GameObject& o) {
        if (o.name() == "PlayerRagdoll") found = &o;
    });
    return found;
}

// P1 kills P2 while P2 and P3 have the in-match menu open.
struct Death : ::testing::Test {
    PlayerWorld p{3};
    double diedAt = 0;
    void SetUp() override {
        ASSERT_TRUE(p.start("DM", {TeamTitles::Team1, TeamTitles::Team2, TeamTitles::Team1}));
        for (int i : {1, 2})
            p.w.pilot(i).toggleMenu();
        p.h().step(2);
        ASSERT_TRUE(p.w.rmm(1)->isPaused && p.w.rmm(2)->isPaused);
        p.hit(0, 1, "TorsoBox", 120.0f);
        p.h().step(1);
        diedAt = p.h().now(); // the owner's copy heard of it in this frame
        p.h().step(2);
    }
};

TEST_F(Death, TheDeadPlayerWatchesHisBodyCountDownAndRespawns) {
    GameObject* mine = ragdollOn(p, 1);
    ASSERT_NE(mine, nullptr);
    RagdollController* rc = mine->getComponent<RagdollController>();
    EXPECT_TRUE(rc->gui);
    EXPECT_TRUE(rc->cam);
    EXPECT_FALSE(p.w.rmm(1)->isPaused) << "his own death closes his menu";
    EXPECT_TRUE(p.w.rmm(2)->isPaused) << "another player's death leaves it open";
    for (int i : {0, 2}) {
        RagdollController* other = ragdollOn(p, i)->getComponent<RagdollController>();
        EXPECT_FALSE(other->gui) << "client " << i;
        EXPECT_FALSE(other->cam) << "client " << i << " dropped the camera";
    }

    const GuiEntry* label = Gui::of(p.h().engine(1)).findText("Respawn in: 5");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->rect, (Rect{1280 / 2 - 75, 720 / 2 - 15, 150, 30}));
    p.h().stepSeconds(1.0);
    EXPECT_NE(Gui::of(p.h().engine(1)).findText("Respawn in: 4"), nullptr);
    EXPECT_EQ(p.w.body(1), nullptr);

    ASSERT_TRUE(p.h().stepUntil([&] { return p.w.body(1) != nullptr; }, 250));
    EXPECT_NEAR(p.h().now() - diedAt, 5.0, 0.1) << "the template's 5 s";
    EXPECT_EQ(p.w.team(1), "Team_2");
    EXPECT_EQ(mine->getComponent<RagdollController>(), nullptr) << "the countdown removed itself";
    EXPECT_EQ(ragdollOn(p, 1), mine) << "the body stays";
    p.h().step(3);
    auto pose = [&](int i) {
        std::vector<Vec3> at;
        for (Collider* c : ragdollOn(p, i)->getComponentsInChildren<Collider>())
            at.push_back(c->transform().position());
        return at;
    };
    std::vector<std::vector<Vec3>> lying;
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(p.pd(i, 1), nullptr) << "client " << i << " sees the new body";
        EXPECT_TRUE(ragdollOn(p, i)->getComponentsInChildren<Rigidbody>().empty()) << "client " << i;
        lying.push_back(pose(i));
        EXPECT_EQ(lying.back().size(), 7u) << "client " << i << ": its boxes stay";
    }
    p.h().stepSeconds(1.0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pose(i), lying[size_t(i)]) << "client " << i << ": frozen where it lies";
    EXPECT_EQ(m_PrefsHandler::GetInt(p.h().prefs(1), "Deaths"), 1);
}

TEST_F(Death, WithoutATeamTheCountdownEndsWithoutARespawn) {
    p.w.room(1).setLocalPlayerProperties({{"TeamName", Value()}});
    p.h().stepSeconds(5.5);
    GameObject* mine = ragdollOn(p, 1);
    EXPECT_EQ(p.w.body(1), nullptr);
    EXPECT_EQ(mine->getComponent<RagdollController>(), nullptr);
    EXPECT_EQ(mine->transform().find("RagdollCamera"), nullptr) << "the camera goes all the same";
}

// P3 leaves team 1 for team 2 while alive and hurt.
TEST(TeamChange, AChangeShowsARagdollCountsNoDeathAndRespawnsInTheNewTeam) {
    PlayerWorld p(3);
    ASSERT_TRUE(p.start("TDM", {TeamTitles::Team1, TeamTitles::Team2, TeamTitles::Team1}));
    p.hit(1, 2, "TorsoBox", 30.0f);
    p.h().step(3);
    p.w.pilot(2).toggleMenu();
    p.h().step(2);
    ASSERT_TRUE(p.w.pressJoin(2, TeamTitles::Team2));
    EXPECT_EQ(p.ragdolls(2), 1);
    EXPECT_EQ(p.pd(2, 2)->currentHp, 70.0f) << "health untouched";
    EXPECT_FALSE(p.pd(2, 2)->weKilled);
    p.h().step(3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p.ragdolls(i), 1) << "client " << i;
        EXPECT_EQ(p.copy(i, 2), nullptr) << "client " << i << ": the old body is gone";
        EXPECT_EQ(p.w.roomInt(i, "Team1Score") + p.w.roomInt(i, "Team2Score"), 0);
    }
    EXPECT_EQ(p.property(2, "Deaths"), 0);
    EXPECT_EQ(p.property(1, "Kills"), 0);
    EXPECT_EQ(m_PrefsHandler::GetInt(p.h().prefs(2), "Deaths"), 1) << "the lifetime count still takes one";
    EXPECT_NE(Gui::of(p.h().engine(2)).findText("Respawn in: 5"), nullptr);

    ASSERT_TRUE(p.h().stepUntil([&] { return p.w.body(2) != nullptr; }, 300));
    EXPECT_EQ(p.w.body(2)->templatePath(), "Characters/Team2/Player2");
    p.h().step(3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(p.pd(i, 2), nullptr) << "client " << i;
        EXPECT_EQ(p.pd(i, 2)->currentHp, 100.0f);
    }
    EXPECT_EQ(p.ragdolls(2), 1) << "one change, one ragdoll";
}

// A lethal hit that crosses the team change on the wire: each client shows one ragdoll, and the
// player who changed team counts no death.
TEST(TeamChange, AHitCrossingTheChangeLeavesOneRagdollEverywhere) {
    PlayerWorld p(2);
    ASSERT_TRUE(p.start("DM", {TeamTitles::Team1, TeamTitles::Team2}));
    p.w.pilot(1).toggleMenu();
    p.h().step(2);
    ASSERT_TRUE(p.w.pressJoin(1, TeamTitles::Team1)); // P2's client shows the change at once
    p.hit(0, 1, "TorsoBox", 150.0f);                  // P1's client kills its copy at once
    p.h().step(5);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(p.ragdolls(i), 1) << "client " << i;
    EXPECT_EQ(p.property(1, "Deaths"), 0);
    ASSERT_TRUE(p.h().stepUntil([&] { return p.w.body(1) != nullptr; }, 300));
    p.h().stepSeconds(1.0);
    EXPECT_EQ(p.ragdolls(1), 1) << "and one respawn";
    EXPECT_NE(p.w.body(1), nullptr);
    EXPECT_EQ(p.w.team(1), "Team_1");
}

} // namespace
} // namespace brix::test
