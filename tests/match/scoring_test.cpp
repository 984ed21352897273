/*
 * Plays rounds to their end in simulated rooms and checks the result on each client: stored wins
 * and losses, panels, sounds, the reset and the respawn. Team and zombie rounds end when a team
 * score in the room's properties reaches the limit, free-for-all and gun game through a player's
 * kills, and an offline mission through kills or an announced win. Each client keeps its own
 * roundEnded flag and its own stored counters. The tests lean on timing: no round ends in the
 * first 0.3 s, the result stays for 5 s, and the respawn follows 0.4 s later.
 */
#include "match/RoomMultiplayerMenu.h"
#include "match/r_GameUIController.h"
#include "platform/ui/Text.h"
#include "progression/m_PrefsHandler.h"
#include "support/MatchWorld.h"

#include <gtest/gtest.h>

namespace brix::test {
namespace {

using lobby::TeamTitles;

// Reads from client i's own preferences, so one round can count as a win on one client and a loss
// on another.
int stored(MatchWorld& w, int i, const char* key) {
    return m_PrefsHandler::GetInt(w.h().prefs(i), key);
}

// Three players: P1 in the first team, P2 in the other, P3 watching.
struct TeamRound : ::testing::Test {
    MatchWorld w{3};
    // The second player's team is a parameter so that team and zombie rounds share this setup. The
    // limit of 3 is what the scores in the tests below are measured against.
    void enter(const char* mode, TeamTitles other) {
        RoomSpec setup;
        setup.mode = mode;
        setup.roundKills = 3;
        ASSERT_TRUE(w.enterAll(setup));
        ASSERT_TRUE(w.pressJoin(0, TeamTitles::Team1));
        ASSERT_TRUE(w.pressJoin(1, other));
        w.h().stepSeconds(0.4); // past the guard of the first 0.3 s everywhere
    }
    // Clients learn of the end in different frames, so callers step until this holds. It needs a
    // match manager on all three clients.
    bool allEnded() {
        for (int i = 0; i < 3; ++i)
            if (!w.rmm(i)->roundEnded) return false;
        return true;
    }
};

TEST_F(TeamRound, TdmEndsWhenATeamReachesTheLimitAndRestartsInTheSameRoom) {
    enter("TDM", TeamTitles::Team2);
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(w.rmm(0)->AddTeamScore("Team_1")); // the killer's client credits its team
    // The team score is already at the limit; these kills give the reset something to clear, and
    // the Kills property is expected to fall from 3 to 0 further down.
    w.setKills(0, 3);
    ASSERT_TRUE(w.h().stepUntil([&] { return allEnded(); }, 20));
    EXPECT_EQ(stored(w, 0, "Win"), 1);
    EXPECT_EQ(stored(w, 0, "Lose"), 0);
    EXPECT_EQ(stored(w, 1, "Lose"), 1);
    EXPECT_EQ(stored(w, 2, "Lose"), 1) << "a spectator loses when a team wins";
    EXPECT_EQ(w.rmm(1)->Lose, 0) << "the stored value read before the update";
    EXPECT_TRUE(w.hud(0)->m_VictoryPanel->activeSelf());
    EXPECT_FALSE(w.hud(0)->m_LosePanel->activeSelf());
    EXPECT_TRUE(w.hud(1)->m_LosePanel->activeSelf());
    EXPECT_FALSE(w.hud(1)->m_VictoryPanel->activeSelf());
    EXPECT_NE(w.h().find(0, "SOUND_Win"), nullptr);
    EXPECT_NE(w.h().find(1, "SOUND_Lose"), nullptr);
    EXPECT_FALSE(w.rmm(2)->isPaused) << "the round end closes the menu";
    EXPECT_FALSE(w.hud(2)->m_MainMenuTab->activeSelf());

    // 5 s of result, then counters reset and bodies gone, then 0.4 s to respawn.
    w.h().stepSeconds(4.9);
    // At 4.9 s the result is still showing, so the bodies and the score of 3 must be untouched.
    // The next 0.2 s crosses the 5 s mark.
    ASSERT_NE(w.body(0), nullptr);
    EXPECT_EQ(w.roomInt(0, "Team1Score"), 3);
    w.h().stepSeconds(0.2);
    EXPECT_EQ(w.body(0), nullptr);
    EXPECT_EQ(w.body(1), nullptr);
    EXPECT_EQ(w.roomInt(2, "Team1Score"), 0) << "the master reset the scores";
    EXPECT_EQ(*net::propertyAs<int32_t>(w.room(0).localPlayerProperties(), "Kills"), 0);
    // The flag stays set between the reset and the respawn. By now 5.1 s have passed, and another
    // 0.4 s makes 5.5 s, just past the respawn at 5.4 s.
    EXPECT_TRUE(w.rmm(0)->roundEnded);
    w.h().stepSeconds(0.4);
    ASSERT_NE(w.body(0), nullptr);
    ASSERT_NE(w.body(1), nullptr);
    EXPECT_EQ(w.body(0)->templatePath(), "Characters/Team1/Player1") << "back in the same team";
    EXPECT_EQ(w.body(1)->templatePath(), "Characters/Team2/Player2");
    EXPECT_EQ(w.body(2), nullptr) << "the spectator stays without a body";
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(w.rmm(i)->roundEnded);
        EXPECT_FALSE(w.hud(i)->m_WinLoseParent->activeSelf());
    }
    // A score left at the limit would end the new round as well and raise the stored win to 2.
    w.h().stepSeconds(1.0);
    EXPECT_FALSE(allEnded()) << "the new round goes on";
    EXPECT_EQ(stored(w, 0, "Win"), 1);
}

TEST_F(TeamRound, BothTeamsAtTheLimitInOneStepIsNoWinButStillRestarts) {
    enter("TDM", TeamTitles::Team2);
    // Both scores go out in one write so that clients see them change together; with two writes
    // the first team could win before the second score arrived.
    w.room(0).setRoomProperties({{"Team1Score", Value(int32_t(3))}, {"Team2Score", Value(int32_t(3))}});
    ASSERT_TRUE(w.h().stepUntil([&] { return allEnded(); }, 20));
    for (int i = 0; i < 3; ++i) {
        // A sum of 0 shows that neither counter was touched, so the draw is stored neither as a
        // win nor as a loss.
        EXPECT_EQ(stored(w, i, "Win") + stored(w, i, "Lose"), 0) << "client " << i + 1;
        EXPECT_FALSE(w.hud(i)->m_WinLoseParent->activeSelf());
        EXPECT_EQ(w.h().find(i, "SOUND_Win"), nullptr);
        EXPECT_EQ(w.h().find(i, "SOUND_Lose"), nullptr);
    }
    // 5.6 s covers the 5 s result and the 0.4 s respawn delay, so a draw restarts on the same
    // schedule as a win.
    w.h().stepSeconds(5.6);
    EXPECT_FALSE(w.rmm(0)->roundEnded);
    EXPECT_NE(w.body(0), nullptr);
    EXPECT_EQ(w.roomInt(1, "Team2Score"), 0);
}

// P2 is the only zombie and its client credits "Zombie" three times, reaching the limit of 3. P1
// and the spectator P3 both store a loss.
TEST_F(TeamRound, ZombiesEndWhenTheZombieTeamReachesTheLimit) {
    enter("Zombies", TeamTitles::TeamZombies);
    for (int k = 0; k < 3; ++k)
        w.rmm(1)->AddTeamScore("Zombie");
    ASSERT_TRUE(w.h().stepUntil([&] { return allEnded(); }, 20));
    EXPECT_EQ(stored(w, 1, "Win"), 1);
    EXPECT_EQ(stored(w, 0, "Lose"), 1);
    EXPECT_EQ(stored(w, 2, "Lose"), 1);
    EXPECT_EQ(w.hud(0)->m_Team3ScoreText->text, "Zombie:  (3/3)");
}

TEST(Scoring, TheFirstThirdOfASecondNeverEndsARound) {
    MatchWorld w(2);
    ASSERT_TRUE(w.connectAll());
    RoomSpec setup;
    setup.roundKills = 1;
    ASSERT_TRUE(w.create(0, setup));
    // The score reaches the limit of 1 before client 2 joins, so its match starts with the end
    // condition already met and the guard alone holds the round open.
    w.room(0).setRoomProperties({{"Team2Score", Value(int32_t(1))}});
    ASSERT_TRUE(w.room(1).joinRoom("Arena"));
    // The guard's time is measured from about here, when client 2's match manager appears: 0.24 s
    // is still inside the 0.3 s, and 0.34 s is past it.
    ASSERT_TRUE(w.h().stepUntil([&] { return w.rmm(1) != nullptr; }, 50));
    w.h().stepSeconds(0.24);
    EXPECT_FALSE(w.rmm(1)->roundEnded);
    EXPECT_EQ(w.rmm(1)->team2Score, 1) << "the score is seen, the check waits";
    w.h().stepSeconds(0.1);
    EXPECT_TRUE(w.rmm(1)->roundEnded);
}

TEST(Scoring, FreeForAllEndsThroughTheWinnersAnnouncement) {
    MatchWorld w(2);
    ASSERT_TRUE(w.connectAll());
    RoomSpec setup;
    setup.mode = "DM";
    setup.roundKills = 2;
    ASSERT_TRUE(w.create(0, setup));
    ASSERT_TRUE(w.join(1, "Arena"));
    ASSERT_TRUE(w.pressJoin(0, TeamTitles::Team1));
    ASSERT_TRUE(w.pressJoin(1, TeamTitles::Team2));
    w.h().stepSeconds(0.5); // past the guard of the first 0.3 s
    // One kill of the two needed: the round must go on for both clients.
    w.setKills(1, 1);
    w.h().step(5);
    EXPECT_FALSE(w.rmm(0)->roundEnded);
    w.setKills(0, 2); // the master's player reaches the limit
    w.h().step();     // its own check: "DMWin" runs here at once
    EXPECT_TRUE(w.rmm(0)->roundEnded);
    EXPECT_EQ(stored(w, 0, "Win"), 1);
    // The announcement has to travel to the other client, so its end is awaited over several
    // frames, while the master's own took a single step.
    ASSERT_TRUE(w.h().stepUntil([&] { return w.rmm(1)->roundEnded; }, 10));
    EXPECT_EQ(stored(w, 1, "Lose"), 1);
    EXPECT_EQ(stored(w, 1, "Win"), 0);
    ASSERT_TRUE(w.h().stepUntil([&] { return !w.room(1).room()->isOpen(); }, 10))
        << "the master closes the room";
    // Long enough for the 5 s result and the 0.4 s respawn delay, after which the room must be
    // open again.
    w.h().stepSeconds(5.5);
    EXPECT_TRUE(w.room(1).room()->isOpen()) << "and opens it again for the new round";
    EXPECT_FALSE(w.rmm(1)->roundEnded);
    EXPECT_EQ(stored(w, 0, "Win"), 1) << "one announcement, one win";
}

// The room carries a kill limit, but a gun-game round lasts as long as the map's ladder: the
// limit is its length - 1 (Warehouse has eight rungs), so the round ends on the seventh kill.
TEST(Scoring, GunGameIsPlayedToTheLaddersTopNotToTheRoomsLimit) {
    MatchWorld w(2);
    ASSERT_TRUE(w.connectAll());
    RoomSpec setup;
    setup.mode = "GunGame";
    setup.roundKills = 3;
    ASSERT_TRUE(w.create(0, setup));
    ASSERT_TRUE(w.join(1, "Arena"));
    ASSERT_TRUE(w.pressJoin(0, TeamTitles::Team1));
    ASSERT_TRUE(w.pressJoin(1, TeamTitles::Team2));
    // A full second is well past the 0.3 s guard, so the checks below show that the limit is not
    // reached and not merely that the check is waiting.
    w.h().stepSeconds(1.0);
    EXPECT_EQ(w.rmm(0)->RoundKills, 7);
    EXPECT_EQ(w.rmm(1)->RoundKills, 7);
    EXPECT_FALSE(w.rmm(0)->roundEnded) << "no kills yet: the round goes on and the room stays open";
    EXPECT_TRUE(w.room(1).room()->isOpen());
    // Three kills equal the room's roundKills, yet the limit in force is 8 - 1 = 7, so the round
    // ends at the seventh kill.
    w.setKills(1, 3);
    w.h().step(10);
    EXPECT_FALSE(w.rmm(0)->roundEnded) << "the room's limit is not the gun game's";
    w.setKills(1, 7);
    ASSERT_TRUE(w.h().stepUntil([&] { return w.rmm(0)->roundEnded; }, 10));
}

TEST(Scoring, AnOfflineMissionIsWonCompletedAndLeftToTheMissionMenu) {
    struct Case {
        bool byKills;
        bool nextAlreadyCompleted;
        std::string next; // empty for the last mission
    };
    // The cases cover a win by kills that unlocks a new mission, an announced win when the next
    // mission was completed earlier, and a win with no next mission. Each gets a fresh world, so
    // stored values do not mix.
    for (const Case& c : {Case{true, false, "M2"}, Case{false, true, "M2"}, Case{true, false, ""}}) {
        MatchWorld w(1);
        PrefsStore& p = w.h().prefs(0);
        // Stored before the match so that unlocking finds the key already true and must not
        // overwrite it with false.
        if (c.nextAlreadyCompleted) m_PrefsHandler::SetBool(p, "M2", true);
        ASSERT_TRUE(w.createOffline(0, 1, "M1", c.next));
        RoomMultiplayerMenu* m = w.rmm(0);
        EXPECT_EQ(w.h().engine(0).sceneName(), "Royale");
        EXPECT_TRUE(m->offlineRoom());
        EXPECT_EQ(m->maxAi, 1) << "\"MaxBots\" offline";
        EXPECT_EQ(m->mapUID, "M1");
        ASSERT_TRUE(w.pressJoin(0, TeamTitles::Team1));
        ASSERT_NE(w.body(0), nullptr);
        EXPECT_EQ(w.body(0)->templatePath(), "Characters/Team1/Swat__SpecialForce_03");
        // Gets past the 0.3 s guard before either way of winning is tried.
        w.h().stepSeconds(0.5);
        if (c.byKills)
            w.setKills(0, 1);
        else
            m->DMWin("Bot 7"); // offline every announced win is this player's
        ASSERT_TRUE(w.h().stepUntil([&] { return m->roundEnded; }, 10));
        EXPECT_EQ(stored(w, 0, "Win"), 1);
        EXPECT_TRUE(m_PrefsHandler::GetBool(p, "M1")) << "completed";
        if (c.next.empty()) {
            EXPECT_FALSE(m_PrefsHandler::HasKey(p, "")) << "no key for a mission that is not there";
        } else {
            // The key's presence marks the mission as unlocked and its value as completed: a newly
            // unlocked M2 exists with false, one finished earlier keeps true.
            EXPECT_TRUE(m_PrefsHandler::HasKey(p, c.next)) << "the next mission is unlocked";
            EXPECT_EQ(m_PrefsHandler::GetBool(p, c.next), c.nextAlreadyCompleted)
                << "a mission completed before stays completed";
        }
        // An offline round has no restart: 4.9 s after the end the player is still in the room,
        // and at 5.1 s it has left.
        w.h().stepSeconds(4.9);
        EXPECT_TRUE(w.room(0).inRoom());
        w.h().stepSeconds(0.2);
        EXPECT_FALSE(w.room(0).inRoom()) << "left after 5 s";
        // The scene change can take further frames after leaving the room, so it is awaited and
        // not expected at once.
        ASSERT_TRUE(w.h().stepUntil([&] { return w.h().engine(0).sceneName() == "MainSP"; }, 100));
    }
}

} // namespace
} // namespace brix::test
