// XP and rank rewards against the advertising stand-in, with the maximum-rank condition of the
// lobby (ConnectMenu's level table 1..10 in "Main"), and the two stored-value displays.
#include "platform/ads/AdService.h"
#include "progression/PrefKeys.h"
#include "progression/ShowLevel.h"
#include "progression/ShowXP.h"
#include "progression/m_PrefsHandler.h"
#include "progression/r_RankUPRewardController.h"
#include "progression/r_XPRewarded.h"
#include "progression/rewardedLevel.h"
#include "support/FrontEnd.h"

#include <gtest/gtest.h>

namespace brix::test {
namespace {

// One client on the front-end data, with shortcuts to its store, its ad service and the lobby's
// texts. The shown texts follow the store only when a frame runs, so a test steps between changing
// a value and reading a label.
struct Rewards : ::testing::Test {
    Harness h{frontEndOptions(1)};
    PrefsStore& prefs() { return h.prefs(0); }
    int stored(const char* key) { return m_PrefsHandler::GetInt(prefs(), key); }
    AdService& ads() { return AdService::of(h.engine(0)); }

    // A level of 0 leaves the key absent, which is how a test asks for a fresh store. The rank is
    // stored before the lobby loads so that its first frame already works with it. A failed ASSERT
    // leaves only this helper, not the test that called it.
    void enter(int level) {
        if (level > 0) m_PrefsHandler::SetInt(prefs(), prefkeys::Level, level);
        ASSERT_TRUE(enterLobby(h));
        h.step(2); // the lobby panel is up and has run a frame
    }
    // A player's press of a reward button in the lobby; the video then ends as told.
    void watch(const std::string& button, bool toTheEnd) {
        ASSERT_TRUE(h.component<Button>(0, "Canvas/LobbyPanel/" + button)->click());
        // Exactly one video may be waiting, otherwise the completion below could settle an earlier
        // press instead of this one.
        ASSERT_EQ(ads().pendingRewarded(), 1u);
        ASSERT_TRUE(ads().completeRewarded(toTheEnd));
    }
    std::string shownLevel() { return h.component<Text>(0, "Canvas/LobbyPanel/Stats/Level")->text; }
    std::string shownXp() { return h.component<Text>(0, "Canvas/LobbyPanel/Stats/XP")->text; }
};

TEST_F(Rewards, AFreshStoreShowsRankOneOnceTheLobbyRanAndNoXp) {
    enter(0);
    EXPECT_EQ(shownLevel(), "Level: 1");
    EXPECT_EQ(shownXp(), "XP: 0");
    EXPECT_FALSE(prefs().hasKey(m_PrefsHandler::key(prefkeys::XP))) << "the display stores nothing";
    EXPECT_GE(ads().initializeCount(), 2) << "each reward component initialises the service";
}

TEST_F(Rewards, AnXpVideoPaysBelowTheTopRankAndNothingAtIt) {
    struct Case {
        int level, xp;
    };
    for (const Case& c : {Case{5, 1000}, Case{10, 0}}) {
        // Each case gets its own client and store, so the 1000 XP paid in the first case cannot
        // show up in the second.
        Harness fresh(frontEndOptions(1));
        m_PrefsHandler::SetInt(fresh.prefs(0), prefkeys::Level, c.level);
        ASSERT_TRUE(enterLobby(fresh));
        ASSERT_TRUE(fresh.component<Button>(0, "Canvas/LobbyPanel/XPVideo")->click());
        ASSERT_TRUE(AdService::of(fresh.engine(0)).completeRewarded(true));
        EXPECT_EQ(m_PrefsHandler::GetInt(fresh.prefs(0), prefkeys::XP), c.xp)
            << "rank " << c.level << " of 10";
        // The line is logged at rank 10 too, where nothing is paid: it tells that the video was
        // finished, not that XP was added.
        EXPECT_EQ(fresh.log(0).count("Give reward"), 1u);
        // The XP display needs a frame to pick up the stored value.
        fresh.step();
        EXPECT_EQ(fresh.component<Text>(0, "Canvas/LobbyPanel/Stats/XP")->text,
                  "XP: " + std::to_string(c.xp));
    }
}

TEST_F(Rewards, ARankUpVideoRaisesTheRankWhichTheLobbyShowsNextFrame) {
    enter(5);
    EXPECT_EQ(lobbyOf(h, 0)->MyLevel, 5);
    watch("RankVideo", true);
    // The reward writes only to the store. The lobby copies the 6 into MyLevel when it runs its
    // own frame, and the label and icon change with it.
    EXPECT_EQ(stored(prefkeys::Level), 6);
    EXPECT_EQ(lobbyOf(h, 0)->MyLevel, 5) << "not before the lobby's next frame";
    h.step();
    EXPECT_EQ(lobbyOf(h, 0)->MyLevel, 6);
    EXPECT_EQ(shownLevel(), "Level: 6");
    EXPECT_EQ(menuOf(h, 0)->LevelIcon->texture->name, "Ranks/Rank06");

    // At the top the video and the test operation grant nothing.
    m_PrefsHandler::SetInt(prefs(), prefkeys::Level, 10);
    // Lets the lobby take over rank 10 before the video is watched.
    h.step();
    watch("RankVideo", true);
    h.component<r_RankUPRewardController>(0, "Canvas/LobbyPanel/RankVideo")->TTTTTESTTTtankUPPP();
    h.step();
    EXPECT_EQ(stored(prefkeys::Level), 10);
}

TEST_F(Rewards, AStoredRankBeyondTheTableNeitherShowsNorGrowsPastTheTop) {
    enter(12);
    EXPECT_EQ(shownLevel(), "Level: 10");
    EXPECT_EQ(menuOf(h, 0)->LevelIcon->texture->name, "Ranks/Rank10");
    // The first 12 was already reset while the lobby ran, so it is stored again. No frame runs
    // between here and the next step, so the reward code itself has to treat 12 as the top rank,
    // without the lobby's help.
    m_PrefsHandler::SetInt(prefs(), prefkeys::Level, 12); // the lobby heals it to 10 on its frames
    watch("RankVideo", true);
    h.component<r_RankUPRewardController>(0, "Canvas/LobbyPanel/RankVideo")->TTTTTESTTTtankUPPP();
    EXPECT_EQ(stored(prefkeys::Level), 12) << "no rank granted past the top";
    watch("XPVideo", true);
    EXPECT_EQ(stored(prefkeys::XP), 0) << "at the top: no XP";
    h.step();
    EXPECT_EQ(stored(prefkeys::Level), 10);

    // Below the table a rank-up starts from the lowest rank, not from the stored value.
    m_PrefsHandler::SetInt(prefs(), prefkeys::Level, -5);
    // The stored -5 is read as rank 1, so the grant stores 2; adding one to the raw value would
    // have given -4.
    watch("RankVideo", true);
    EXPECT_EQ(stored(prefkeys::Level), 2);
}

TEST_F(Rewards, ASkippedVideoOnlyLogsThatThereIsNoReward) {
    enter(3);
    // Loading the lobby may have logged lines already, so the new ones are addressed from this
    // position. The size check below must come first: it proves that both indexes exist and that
    // each skipped video logs a single line.
    const size_t before = h.log(0).entries().size();
    watch("XPVideo", false);
    watch("RankVideo", false);
    ASSERT_EQ(h.log(0).entries().size(), before + 2);
    EXPECT_EQ(h.log(0).entries()[before].text, "Ad skipped -> no reward for you");
    EXPECT_EQ(h.log(0).entries()[before + 1].text, "Ad skipped -> no reward for you");
    EXPECT_EQ(stored(prefkeys::XP), 0);
    EXPECT_EQ(stored(prefkeys::Level), 3);
}

TEST_F(Rewards, TheXpTestOperationPaysEvenAtTheTopRank) {
    enter(10);
    // Called directly, with no button press and no video, and it pays at rank 10, where a finished
    // video pays nothing.
    h.component<r_XPRewarded>(0, "Canvas/LobbyPanel/XPVideo")->XXXXPPPPPtestttt();
    EXPECT_EQ(stored(prefkeys::XP), 1000);
}

TEST_F(Rewards, TheLevelVideoReportsItsOutcomeAndGrantsNothing) {
    enter(2);
    ASSERT_TRUE(
        h.addSceneText(0, R"({"objects": [{"name": "Extra", "components": [{"type": "rewardedLevel"}]}]})"));
    rewardedLevel* r = h.component<rewardedLevel>(0, "Extra");
    // Both videos are requested before either one ends. The two completions then settle one each,
    // so each outcome is logged once.
    r->ShowRewardedVideo();
    r->ShowRewardedVideo();
    ASSERT_TRUE(ads().completeRewarded(true));
    ASSERT_TRUE(ads().completeRewarded(false));
    EXPECT_EQ(h.log(0).count("Give reward"), 1u);
    EXPECT_EQ(h.log(0).count("rewarded no finished "), 1u);
    EXPECT_EQ(stored(prefkeys::XP), 0);
    EXPECT_EQ(stored(prefkeys::Level), 2);
}

TEST_F(Rewards, AVideoEndingAfterTheLobbyIsGoneUsesTheLastKnownTopRank) {
    enter(9);
    // The order of these presses matters, because the videos are completed in the same order: the
    // first rank video lifts 9 to 10, the XP video then finds the top rank, and the second rank
    // video has nothing left to grant.
    ASSERT_TRUE(h.component<Button>(0, "Canvas/LobbyPanel/RankVideo")->click());
    ASSERT_TRUE(h.component<Button>(0, "Canvas/LobbyPanel/XPVideo")->click());
    ASSERT_TRUE(h.component<Button>(0, "Canvas/LobbyPanel/RankVideo")->click());
    // The scene change removes the lobby and its buttons while three videos are still waiting, so
    // their completion cannot depend on the components that started them.
    ASSERT_TRUE(h.loadScene(0, "MainSP"));
    ASSERT_EQ(lobbyOf(h, 0), nullptr);
    ASSERT_TRUE(ads().completeRewarded(true));
    EXPECT_EQ(stored(prefkeys::Level), 10) << "below the top it pays";
    ASSERT_TRUE(ads().completeRewarded(true));
    EXPECT_EQ(stored(prefkeys::XP), 0) << "now at the top: no XP";
    ASSERT_TRUE(ads().completeRewarded(true));
    EXPECT_EQ(stored(prefkeys::Level), 10) << "and no rank past the table";
}

// Uses no fixture and never loads "Main", so no lobby has made a rank table known on this client.
// The completion methods need only the engine and the outcome, so they are called without a
// component. XP is withheld only at a known top rank and is therefore paid, while a rank-up needs
// the table's limit and is refused.
TEST(RewardsWithoutLobby, NoKnownTopRankPaysXpButNoRank) {
    Harness h(frontEndOptions(1));
    ASSERT_TRUE(h.loadScene(0, "MainSP"));
    r_XPRewarded::CompleteMethod(h.engine(0), true);
    r_RankUPRewardController::CompleteMethod(h.engine(0), true);
    EXPECT_EQ(m_PrefsHandler::GetInt(h.prefs(0), prefkeys::XP), 1000);
    EXPECT_FALSE(h.prefs(0).hasKey(m_PrefsHandler::key(prefkeys::Level)));
    EXPECT_TRUE(h.log(0).contains("Rank-up not granted: no rank table known"));
}

TEST_F(Rewards, ExactlyTheLastEntrysKillsGrantTheTopRankInTheLobby) {
    struct Case {
        int kills, level;
    };
    for (const Case& c : {Case{5000, 10}, Case{5001, 1}, Case{4999, 1}}) {
        Harness fresh(frontEndOptions(1));
        // No rank is stored, so a client whose kills do not match ends at rank 1. The kills must
        // be in the store before the lobby loads, as the check follows without a further step.
        m_PrefsHandler::SetInt(fresh.prefs(0), prefkeys::Kills, c.kills);
        ASSERT_TRUE(enterLobby(fresh));
        EXPECT_EQ(lobbyOf(fresh, 0)->MyLevel, c.level) << c.kills << " kills";
        EXPECT_EQ(m_PrefsHandler::GetInt(fresh.prefs(0), prefkeys::Level), c.level);
    }
}

} // namespace
} // namespace brix::test
