/*
 * Runs simulated clients in one room and checks what their HUDs show: which list holds a member's
 * row, and the score, wave, weapon and result texts. A test changes a member's or the room's
 * properties, or calls the HUD or the match manager directly, steps the world so that the change
 * is delivered and drawn, then reads the rows and texts back. The Scoreboard fixture supplies
 * three clients, and its enter has to run first because the HUDs that list looks up belong to the
 * running match. The Hud tests build a world with a single client of their own.
 */
#include "match/RoomMultiplayerMenu.h"
#include "match/r_GameUIController.h"
#include "match/r_InGameUI.h"
#include "match/r_PlayerListItem.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"
#include "support/MatchWorld.h"

#include <gtest/gtest.h>

namespace brix::test {
namespace {

using lobby::TeamTitles;

// The nicknames of the rows under a list, in order.
std::vector<std::string> rows(GameObject* list) {
    // A destroyed row can still hang under its list, so such children are skipped, as are children
    // without a row component. A null list gives the same empty result as a list without rows.
    std::vector<std::string> out;
    if (!list) return out;
    for (const auto& c : list->children())
        if (!c->isDestroyed())
            if (r_PlayerListItem* item = c->getComponent<r_PlayerListItem>())
                out.push_back(item->m_PlayerNameText->text);
    return out;
}

using Names = std::vector<std::string>;

// gtest builds the fixture anew for each test, so no room, team or kill count carries over from
// one test to the next.
struct Scoreboard : ::testing::Test {
    MatchWorld w{3};
    // Returns void because gtest's ASSERT macros need that; a failed one leaves this helper, not
    // the calling test.
    void enter(const char* mode) {
        RoomSpec setup;
        setup.mode = mode;
        ASSERT_TRUE(w.enterAll(setup));
    }
    // Looks the HUD up on each call instead of keeping it, so client i must already be in a match.
    GameObject* list(int i, TeamTitles t) { return w.hud(i)->listOf(t); }
};

// P1 and P2 press a join button and P3 presses none, which leaves P3 a spectator and the observer
// on whose HUD the rows are read.
TEST_F(Scoreboard, TeamRoundsListEachTeamAndTheSpectators) {
    enter("TDM");
    ASSERT_TRUE(w.pressJoin(0, TeamTitles::Team1));
    ASSERT_TRUE(w.pressJoin(1, TeamTitles::Team2));
    w.h().step(4);
    // Client 3 still has its menu open, so its list follows the room.
    EXPECT_EQ(rows(list(2, TeamTitles::Team1)), Names{"P1"});
    EXPECT_EQ(rows(list(2, TeamTitles::Team2)), Names{"P2"});
    EXPECT_EQ(rows(list(2, TeamTitles::Spectators)), Names{"P3"});
    EXPECT_TRUE(list(2, TeamTitles::Team1)->activeSelf());
    EXPECT_FALSE(w.hud(2)->listOf(TeamTitles::TeamZombies)->activeSelf());
    EXPECT_FALSE(w.hud(2)->m_TeamFFAContent->activeSelf());
    // The item is read again after the kill changes below, so the test relies on the row being
    // updated in place while P1 stays in its team.
    GameObject* row = list(2, TeamTitles::Team1)->child(0);
    r_PlayerListItem* item = row->getComponent<r_PlayerListItem>();
    EXPECT_EQ(item->m_KillsText->text, "Kills : 0");
    EXPECT_EQ(item->m_DeathsText->text, "Deaths : 0");
    // The ping value is left open and just the start of the text is compared: rfind with position
    // 0 can match at index 0 alone.
    EXPECT_EQ(item->m_PingText->text.rfind("Ping : ", 0), 0u);

    w.setKills(0, 3);
    w.h().step(3);
    EXPECT_EQ(item->m_KillsText->text, "Kills : 3");
    // A property that goes missing leaves its text as it was.
    w.room(0).setLocalPlayerProperties({{"Kills", Value()}});
    // These steps give the removal time to reach client 3; without them the unchanged text would
    // prove nothing.
    w.h().step(3);
    EXPECT_EQ(item->m_KillsText->text, "Kills : 3");

    // A team change moves the row; rows are never re-sorted, a moved row goes last.
    w.rmm(2)->SpawnPlayer("Team_2");
    w.h().step(2);
    w.rmm(2)->isPaused = true; // menu open again: the list refreshes
    w.rmm(1)->SwapTeams("Team_1");
    w.h().step(4);
    // P1 was in the list before P2 arrived, so the order shows that the moved row was appended.
    // Team_2 is left with P3 alone.
    EXPECT_EQ(rows(list(2, TeamTitles::Team1)), (Names{"P1", "P2"}));
    EXPECT_EQ(rows(list(2, TeamTitles::Team2)), Names{"P3"});
    EXPECT_TRUE(rows(list(2, TeamTitles::Spectators)).empty());
}

// The players press different team buttons and P3 presses none, so a list still split by team
// would show up here as missing names.
TEST_F(Scoreboard, FreeForAllPutsEveryRowInOneList) {
    enter("DM");
    ASSERT_TRUE(w.pressJoin(0, TeamTitles::Team1));
    ASSERT_TRUE(w.pressJoin(1, TeamTitles::TeamZombies));
    w.h().step(4);
    // Rows update while the scoreboard is shown: open the menu tab everywhere.
    for (int i = 0; i < 3; ++i)
        w.hud(i)->m_MainMenuTab->setActive(true);
    w.h().step();
    for (int i = 0; i < 3; ++i) {
        Names ffa = rows(w.hud(i)->m_TeamFFAContent.get());
        // Sorting makes the check about membership alone, whatever order the rows have on each
        // client.
        std::sort(ffa.begin(), ffa.end());
        EXPECT_EQ(ffa, (Names{"P1", "P2", "P3"})) << "client " << i + 1 << ", the spectator's row too";
        EXPECT_TRUE(rows(list(i, TeamTitles::Spectators)).empty());
    }
    EXPECT_TRUE(w.hud(0)->m_Team3ScoreText->gameObject().parent()->activeSelf()) << "the own score line";
    EXPECT_EQ(w.hud(0)->m_Team3ScoreText->text, "Score:  (0/10)");
    // With everyone at 0 kills the leader's name is left open; once P2 has 2 kills against 0, the
    // exact name is checked.
    EXPECT_EQ(w.hud(0)->m_LeadingPlayerText->text.rfind("Leading Player : P", 0), 0u);
    w.setKills(1, 2);
    w.h().step(3);
    EXPECT_EQ(w.hud(0)->m_LeadingPlayerText->text, "Leading Player : P2");
}

TEST_F(Scoreboard, ZombieRoundsListTheFirstAndTheZombieTeam) {
    enter("Zombies");
    ASSERT_TRUE(w.pressJoin(0, TeamTitles::Team1));
    ASSERT_TRUE(w.pressJoin(1, TeamTitles::TeamZombies));
    w.h().step(4);
    EXPECT_EQ(rows(list(2, TeamTitles::Team1)), Names{"P1"});
    EXPECT_EQ(rows(list(2, TeamTitles::TeamZombies)), Names{"P2"});
    EXPECT_TRUE(list(2, TeamTitles::TeamZombies)->activeSelf());
    // The second team has no part in this mode: its score line is hidden and the third line
    // carries the zombie score.
    EXPECT_FALSE(w.hud(2)->m_Team2ScoreText->gameObject().parent()->activeSelf());
    EXPECT_EQ(w.hud(2)->m_Team3ScoreText->text, "Zombie:  (0/10)");
    EXPECT_EQ(w.hud(2)->m_Team1ScoreText->text, "Team_1:  (0/10)");
}

TEST_F(Scoreboard, ADepartedMembersRowIsGoneWithinOnePhysicsStep) {
    enter("TDM");
    w.h().step(3);
    // Taken while the member is still in the room, because it has to identify the row after the
    // departure.
    PlayerRef leaver = w.room(1).localPlayer();
    ASSERT_NE(w.hud(0)->record(leaver), nullptr);
    GameObject* row = w.hud(0)->record(leaver)->myContentItem.get();
    // A raw pointer cannot tell that its object is gone; this reference turns false once the row
    // is destroyed.
    ObjectRef rowRef(row);
    w.room(1).leaveRoom();
    // Checked before each frame: true right after the frame whose dispatch removed the member.
    ASSERT_TRUE(w.h().stepUntil([&] { return w.room(0).player(leaver) == nullptr; }, 20));
    EXPECT_EQ(w.hud(0)->record(leaver), nullptr);
    EXPECT_FALSE(rowRef) << "the row object is destroyed in that same frame";
    EXPECT_EQ(rows(list(0, TeamTitles::Spectators)), (Names{"P1", "P3"}));
}

// ControlContentItem gets Team2 and "Team_2" each time while the member's TeamName property
// changes. The row goes where the property says, so "Zombie Team_1" ends under Team1 in spite of
// the arguments.
TEST_F(Scoreboard, TeamNamesAreMatchedByContainment) {
    enter("TDM");
    r_GameUIController* hud = w.hud(0);
    PlayerRef p2 = w.room(1).localPlayer();
    w.room(1).setLocalPlayerProperties({{"TeamName", Value("Team_2")}});
    w.h().step(3);
    hud->ControlContentItem(TeamTitles::Team2, p2, "Team_2");
    EXPECT_EQ(rows(list(0, TeamTitles::Team2)), Names{"P2"});
    w.room(1).setLocalPlayerProperties({{"TeamName", Value("Zombie Team_1")}});
    w.h().step(3);
    hud->ControlContentItem(TeamTitles::Team2, p2, "Team_2");
    EXPECT_EQ(rows(list(0, TeamTitles::Team1)), Names{"P2"}) << "the first team's name wins";
    EXPECT_EQ(hud->record(p2)->LastTeam, "Zombie Team_1");
    // "Nobody" contains no team's name, so neither the row nor LastTeam changes: both still
    // reflect the last name that matched.
    w.room(1).setLocalPlayerProperties({{"TeamName", Value("Nobody")}});
    w.h().step(3);
    hud->ControlContentItem(TeamTitles::Team2, p2, "Team_2");
    EXPECT_EQ(rows(list(0, TeamTitles::Team1)), Names{"P2"}) << "an unknown team leaves the row";
    EXPECT_EQ(hud->record(p2)->LastTeam, "Zombie Team_1");
}

TEST(Hud, ShowsWhatTheMatchPushes) {
    MatchWorld w(1);
    ASSERT_TRUE(w.connectAll());
    RoomSpec setup;
    setup.mode = "Wave Survival";
    ASSERT_TRUE(w.create(0, setup));
    r_GameUIController* hud = w.hud(0);
    EXPECT_TRUE(hud->m_WaveModeUIParent->activeSelf());
    EXPECT_FALSE(hud->m_Team1ScoreText->gameObject().parent()->activeSelf());
    EXPECT_FALSE(hud->m_WaveText->enabled());

    hud->SetTeamScoreText(2, 7, 20, "Red");
    EXPECT_EQ(hud->m_Team2ScoreText->text, "Red:  (7/20)");
    // Joining the three texts lets one comparison show that team number 4 changes none of them.
    std::string before =
        hud->m_Team1ScoreText->text + hud->m_Team2ScoreText->text + hud->m_Team3ScoreText->text;
    hud->SetTeamScoreText(4, 1, 1, "X");
    EXPECT_EQ(hud->m_Team1ScoreText->text + hud->m_Team2ScoreText->text + hud->m_Team3ScoreText->text,
              before);

    hud->SetPlayerHealth(100.0f);
    EXPECT_EQ(hud->m_PlayerHealthText->text, "100");
    // With false as the first argument the text is the third argument as a whole number, and the
    // -1 does not appear.
    hud->SetPlayerAmmo(false, -1, 3.0f);
    EXPECT_EQ(hud->m_PlayerAmmoText->text, "3");
    hud->SetWaveText(2, 5);
    EXPECT_TRUE(hud->m_WaveText->enabled());
    EXPECT_EQ(hud->m_WaveText->text, "Wave (2/5)");
    hud->SetZombiesText(3, 8);
    EXPECT_EQ(hud->m_ZombiesText->text, "Zombies (3/8)");
    hud->SetWaveStartingText(true, "Wave 3 in 5");
    EXPECT_TRUE(hud->m_WaveStartingText->enabled());
    // Hiding disables the text but drops the new string, so the countdown text from the call
    // before is still there.
    hud->SetWaveStartingText(false, "ignored");
    EXPECT_FALSE(hud->m_WaveStartingText->enabled());
    EXPECT_EQ(hud->m_WaveStartingText->text, "Wave 3 in 5");

    // The picture is the texture resource "GunImage/" + the weapon's name.
    hud->SetWeaponSelection("Carbine");
    ASSERT_TRUE(hud->m_WeaponIcon->texture);
    EXPECT_EQ(hud->m_WeaponIcon->texture->name, "GunImage/Carbine");
    EXPECT_EQ(hud->m_WeaponNameText->text, "Carbine");
    // The count is compared before and after, not with zero, so errors logged earlier do not
    // matter. Going from Carbine to Knife also checks that the previous picture is cleared.
    size_t errors = w.h().log(0).errors().size();
    hud->SetWeaponSelection("Knife");
    EXPECT_FALSE(hud->m_WeaponIcon->texture) << "no picture of that weapon";
    EXPECT_EQ(hud->m_WeaponNameText->text, "Knife");
    EXPECT_EQ(w.h().log(0).errors().size(), errors) << "a weapon without a picture is no error";

    // Both panels share one parent. ShowLose(false) comes second to check that hiding the lose
    // panel does not also close the parent that ShowWin opened.
    hud->ShowWin(true);
    hud->ShowLose(false);
    EXPECT_TRUE(hud->m_WinLoseParent->activeSelf());
    EXPECT_TRUE(hud->m_VictoryPanel->activeSelf());
    EXPECT_FALSE(hud->m_LosePanel->activeSelf());
    hud->ResetWinLose();
    EXPECT_FALSE(hud->m_WinLoseParent->activeSelf());
}

TEST(Hud, ResumeNeedsABodyAndANewHudReplacesTheOld) {
    MatchWorld w(1);
    ASSERT_TRUE(w.connectAll());
    ASSERT_TRUE(w.create(0, RoomSpec{}));
    r_GameUIController* hud = w.hud(0);
    RoomMultiplayerMenu* m = w.rmm(0);
    ASSERT_TRUE(hud->m_ResumeButton->click());
    EXPECT_TRUE(m->isPaused) << "no body yet: resume does nothing";
    EXPECT_TRUE(hud->m_MainMenuTab->activeSelf());
    ASSERT_TRUE(w.pressJoin(0, TeamTitles::Team1));
    // Joining a team closes the menu, so the flag and the tab are set by hand to give the second
    // click something to undo.
    m->isPaused = true;
    hud->m_MainMenuTab->setActive(true);
    ASSERT_TRUE(hud->m_ResumeButton->click());
    EXPECT_FALSE(m->isPaused);
    EXPECT_FALSE(hud->m_MainMenuTab->activeSelf());

    ComponentRef<r_GameUIController> old(hud);
    GameObject* second = w.h().engine(0).instantiate("HUD/MatchHUD");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(w.hud(0), second->getComponent<r_GameUIController>());
    // The new HUD is found right after instantiate, but the old one needs a frame to go. The two
    // steps after that let the match write its score texts into the new one.
    w.h().step();
    EXPECT_FALSE(old) << "the older HUD is destroyed";
    w.h().step(2);
    EXPECT_EQ(w.hud(0)->m_Team1ScoreText->text, "Team_1:  (0/10)") << "only the newest receives calls";
}

TEST(Hud, KillsReadoutFollowsTheLocalPlayer) {
    MatchWorld w(1);
    ASSERT_TRUE(w.connectAll());
    ASSERT_TRUE(w.create(0, RoomSpec{}));
    r_InGameUI* readout = w.h().engine(0).findObjectOfType<r_InGameUI>();
    ASSERT_NE(readout, nullptr);
    w.h().step();
    EXPECT_EQ(readout->m_KillsTargetText->text, "Kills (0/10)");
    w.setKills(0, 4);
    w.h().step();
    EXPECT_EQ(readout->m_KillsTargetText->text, "Kills (4/10)");
    w.room(0).setLocalPlayerProperties({{"Kills", Value()}});
    w.h().step();
    // Without the Kills property the readout falls back to 0 and puts spaces around the slash,
    // unlike the text for a property that is present. A scoreboard row keeps its last value
    // instead.
    EXPECT_EQ(readout->m_KillsTargetText->text, "Kills (0 / 10)");
    w.room(0).setRoomProperties({{"RoundKills", Value(int32_t(25))}});
    w.h().step();
    EXPECT_EQ(readout->m_KillsTargetText->text, "Kills (0 / 25)") << "the room's limit as it changes";
}

} // namespace
} // namespace brix::test
