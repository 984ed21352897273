/*
 * Presses and reads the HUD of a three-client match through HudPilot, then checks that the screen
 * and the match agree. A press is made on one client, the world is stepped a few frames so that
 * the room carries the change, and the result is read through another client's pilot or from the
 * room state. In all tests but the last, the fixture first brings every client into one room, with
 * the join menu open and no team chosen.
 */
#include "match/HudPilot.h"
#include "match/RoomMultiplayerMenu.h"
#include "match/r_GameUIController.h"
#include "platform/ui/Text.h"
#include "support/MatchWorld.h"

#include <gtest/gtest.h>

namespace brix::test {
namespace {

using lobby::TeamTitles;
using Names = std::vector<std::string>;

struct HudPilotTest : ::testing::Test {
    MatchWorld w{3};
    void enter(const char* mode) {
        RoomSpec setup;
        setup.mode = mode;
        ASSERT_TRUE(w.enterAll(setup));
        w.h().step(2);
    }
    // Keeps only the names, in shown order, so a comparison covers who is listed and in which
    // order but not their kills or deaths.
    Names rowNames(const HudPilot::List& l) {
        Names out;
        for (const HudPilot::Row& r : l.rows)
            out.push_back(r.name);
        return out;
    }
};

TEST_F(HudPilotTest, JoinButtonsShowWhatTheLabelsSay) {
    enter("TDM");
    ASSERT_TRUE(w.pilot(0).pressJoin(TeamTitles::Team1));
    // The press happened on client 1 and the buttons are read on client 2, so the choice needs a
    // few frames to travel.
    w.h().step(3);
    std::vector<HudPilot::JoinButton> b = w.pilot(1).joinButtons();
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0].team, "Team_1");
    EXPECT_EQ(b[0].count, 1);
    EXPECT_EQ(b[0].label, "Team_1(1)");
    EXPECT_TRUE(b[0].shown);
    // The counts are 1 and 0: a spectator may join a team only while it is not larger than the
    // other, so team 1 is closed and team 2 open.
    EXPECT_FALSE(b[0].usable) << "team 1 is larger";
    EXPECT_EQ(b[1].count, 0);
    EXPECT_EQ(b[1].label, "Team_2(0)");
    EXPECT_TRUE(b[1].usable);
    // The third button is still listed, so index 2 exists in a mode without zombies; only its
    // flags say that it is absent from the screen.
    EXPECT_FALSE(b[2].shown) << "no zombie team in TDM";
    EXPECT_FALSE(b[2].usable);

    // A refused press says why and changes nothing; a hidden button cannot be pressed at all.
    HudPilot p1 = w.pilot(1);
    EXPECT_FALSE(p1.pressJoin(TeamTitles::Team1));
    EXPECT_NE(p1.problem().find("cannot be pressed"), std::string::npos) << p1.problem();
    EXPECT_FALSE(p1.pressJoin(TeamTitles::TeamZombies));
    EXPECT_NE(p1.problem().find("not shown"), std::string::npos) << p1.problem();
    EXPECT_EQ(w.team(1), "Spectators");
    ASSERT_TRUE(p1.pressJoin(TeamTitles::Team2));
    w.h().step(3);
    EXPECT_EQ(w.team(1), "Team_2");
    // Client 3 has not chosen, so its menu is still open and its count is kept current.
    EXPECT_EQ(w.pilot(2).joinButton(TeamTitles::Team2)->count, 1);
    EXPECT_FALSE(w.pilot(1).joinButton(TeamTitles::Team1)->shown) << "the menu closed on joining";
}

TEST_F(HudPilotTest, TheScoreboardReadsAsShownAndOnlyWhileTheMenuIsOpen) {
    enter("TDM");
    ASSERT_TRUE(w.pilot(0).pressJoin(TeamTitles::Team1));
    ASSERT_TRUE(w.pilot(1).pressJoin(TeamTitles::Team2));
    // Client indexes start at zero and names at one, so this gives P2 two kills.
    w.setKills(1, 2);
    w.h().step(4);
    HudPilot p3 = w.pilot(2);
    ASSERT_TRUE(p3.menuOpen()) << "client 3 has not chosen yet";
    std::vector<HudPilot::List> board = p3.scoreboard();
    ASSERT_EQ(board.size(), 3u);
    EXPECT_EQ(board[0].heading, "Team_1");
    EXPECT_EQ(rowNames(board[0]), Names{"P1"});
    EXPECT_EQ(board[1].heading, "Team_2");
    ASSERT_EQ(rowNames(board[1]), Names{"P2"});
    EXPECT_EQ(board[1].rows[0].kills, "Kills : 2");
    EXPECT_EQ(board[1].rows[0].deaths, "Deaths : 0");
    EXPECT_EQ(board[2].heading, "Spectators");
    EXPECT_EQ(rowNames(board[2]), Names{"P3"});
    // P2's two kills leave both team scores at 0, because setKills changes the player's own
    // counter and not the room's score.
    EXPECT_EQ(p3.scoreLines(), (Names{"Team_1:  (0/10)", "Team_2:  (0/10)"}));

    HudPilot p1 = w.pilot(0);
    EXPECT_FALSE(p1.menuOpen());
    EXPECT_TRUE(p1.scoreboard().empty()) << "the lists sit in the closed menu";
    EXPECT_EQ(p1.scoreLines().size(), 2u) << "the score lines are always on screen";
}

TEST_F(HudPilotTest, ResumeAndLeaveArePressedLikeAnyButton) {
    enter("TDM");
    HudPilot p1 = w.pilot(0);
    ASSERT_TRUE(p1.pressJoin(TeamTitles::Team1));
    // Joining closed the menu, so this key press opens it again; the press takes effect in the
    // next frame.
    p1.toggleMenu();
    w.h().step();
    ASSERT_TRUE(p1.menuOpen());
    ASSERT_TRUE(p1.pressResume());
    EXPECT_FALSE(p1.menuOpen());
    EXPECT_FALSE(w.rmm(0)->isPaused);
    EXPECT_FALSE(p1.pressResume()) << "the button sits in the closed menu";
    w.h().step(); // the key is up again before the next press
    p1.toggleMenu();
    w.h().step();
    ASSERT_TRUE(p1.pressLeave());
    ASSERT_TRUE(w.h().stepUntil([&] { return w.h().engine(0).sceneName() == "Main"; }, 200));
    // The pilot is fetched anew after the scene change; in the front end there is nothing to press
    // and it reports that instead of failing.
    HudPilot gone = w.pilot(0);
    EXPECT_FALSE(gone.pressJoin(TeamTitles::Team1));
    EXPECT_EQ(gone.problem(), "no HUD");
}

// The menu key: each press (not each frame it is held) opens or closes the in-match menu.
TEST_F(HudPilotTest, TheMenuKeyOpensAndClosesTheMenuOncePerPress) {
    enter("TDM");
    ASSERT_TRUE(w.pressJoin(0, TeamTitles::Team1));
    RoomMultiplayerMenu* m = w.rmm(0);
    ASSERT_FALSE(m->isPaused);
    Input& in = w.h().input(0);
    in.setKey(RoomMultiplayerMenu::kMenuKey, true);
    // Four frames is an even number: a toggle on each held frame would end with the menu closed
    // and fail the next check.
    w.h().step(4);
    EXPECT_TRUE(m->isPaused);
    EXPECT_TRUE(w.pilot(0).menuOpen());
    in.setKey(RoomMultiplayerMenu::kMenuKey, false);
    w.h().step();
    EXPECT_TRUE(m->isPaused) << "letting go changes nothing";
    w.pilot(0).toggleMenu();
    w.h().step();
    EXPECT_FALSE(m->isPaused);
    EXPECT_FALSE(w.pilot(0).menuOpen());
    w.h().step(3);
    EXPECT_FALSE(m->isPaused);
}

// In "TDM" the player list follows the room only while the menu is open: the key opens it and
// the lists take in whoever came while it was closed.
TEST_F(HudPilotTest, OpeningTheMenuWithItsKeyBringsTheTeamListsUpToDate) {
    // Built by hand instead of with enter, because P2 has to arrive after client 1 has chosen a
    // team and its menu has closed.
    ASSERT_TRUE(w.connectAll());
    ASSERT_TRUE(w.create(0, RoomSpec{}));
    ASSERT_TRUE(w.pressJoin(0, TeamTitles::Team1));
    ASSERT_TRUE(w.join(1, "Arena"));
    ASSERT_TRUE(w.pressJoin(1, TeamTitles::Team2));
    w.h().step(3);
    HudPilot p1 = w.pilot(0);
    EXPECT_EQ(p1.joinButton(TeamTitles::Team2)->count, 0) << "P2 came while client 1's menu was closed";
    p1.toggleMenu();
    w.h().step(3);
    EXPECT_EQ(p1.joinButton(TeamTitles::Team2)->count, 1);
    std::vector<HudPilot::List> board = p1.scoreboard();
    // Nobody in the room is a spectator, so there are two lists here and not three.
    ASSERT_EQ(board.size(), 2u);
    EXPECT_EQ(rowNames(board[0]), Names{"P1"});
    EXPECT_EQ(rowNames(board[1]), Names{"P2"});
}

} // namespace
} // namespace brix::test
