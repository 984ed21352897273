/*
 * Checks that kills credited by different clients at nearly the same time all end up in the team
 * score held by the room. The fixture puts the clients into one room on team 1; the tests then
 * call AddTeamScore, step the harness and read the score back through each client's own view of
 * the room. A credit takes effect only after some steps, so most tests wait for the expected
 * value. They then step on, which catches an increment that arrives late and would count a kill
 * twice.
 */
#include "match/RoomMultiplayerMenu.h"
#include "support/MatchWorld.h"

#include <gtest/gtest.h>

namespace brix::test {
namespace {

using lobby::TeamTitles;

// Every player of the room in team 1, round limit far away.
struct TeamScores : ::testing::Test {
    std::unique_ptr<MatchWorld> w;
    // The order is fixed: connect, let client 0 create the room, join the others, then spawn and
    // pick a team. It returns void because ASSERT_TRUE needs that.
    void enter(int clients, Harness::Options options = {}) {
        w = std::make_unique<MatchWorld>(clients, options);
        ASSERT_TRUE(w->connectAll());
        RoomSpec setup;
        setup.roundKills = 1000;
        ASSERT_TRUE(w->create(0, setup));
        for (int i = 1; i < clients; ++i)
            ASSERT_TRUE(w->join(i, "Arena"));
        for (int i = 0; i < clients; ++i) {
            w->rmm(i)->SpawnPlayer("Team_1");
            w->rmm(i)->JoinTeam(TeamTitles::Team1);
        }
        w->h().step(10);
    }
    // True only once the change has reached each client's copy; a single client lagging behind
    // keeps it false.
    bool everyoneSees(int score) {
        for (int i = 0; i < w->h().size(); ++i)
            if (w->roomInt(i, "Team1Score") != score) return false;
        return true;
    }
};

TEST_F(TeamScores, TwoKillsOfOneTeamInTheSameFrameRaiseTheScoreByTwo) {
    enter(2);
    ASSERT_TRUE(everyoneSees(0));
    // Both killers' clients credit their team before either hears of the other.
    ASSERT_TRUE(w->rmm(0)->AddTeamScore("Team_1"));
    // No step runs between the two calls, so both clients start from 0 and both aim for 1. Plain
    // writes would leave the score at 1.
    ASSERT_TRUE(w->rmm(1)->AddTeamScore("Team_1"));
    ASSERT_TRUE(w->h().stepUntil([&] { return everyoneSees(2); }, 30))
        << w->roomInt(0, "Team1Score") << " / " << w->roomInt(1, "Team1Score");
    w->h().step(10);
    EXPECT_TRUE(everyoneSees(2)) << "and not more";
    // The first attempt takes the score from 0 to 1, the second is refused because the score has
    // moved on, and the third takes it from 1 to 2.
    EXPECT_EQ(w->rmm(0)->scoreIncrements().attempts() + w->rmm(1)->scoreIncrements().attempts(), 3)
        << "one of the two was refused and sent again";
    EXPECT_EQ(w->rmm(0)->team1Score, 2) << "the manager's copy follows";
}

TEST_F(TeamScores, OneClientCreditingTwoKillsAtOnceCountsBoth) {
    enter(1);
    ASSERT_TRUE(w->rmm(0)->AddTeamScore("Team_1"));
    // Called before the first credit has come back, so it must not be worked out from the same old
    // score of 0.
    ASSERT_TRUE(w->rmm(0)->AddTeamScore("Team_1"));
    ASSERT_TRUE(w->h().stepUntil([&] { return everyoneSees(2); }, 30));
    w->h().step(10);
    EXPECT_TRUE(everyoneSees(2));
}

TEST_F(TeamScores, ManyKillsFromManyClientsOverASlowNetworkAreAllCounted) {
    Harness::Options slow;
    // Answers lag several steps behind while all three clients credit a kill in each of ten
    // frames, so many credits collide: 3 x 10 = 30.
    slow.network.delaySteps = 3;
    enter(3, slow);
    for (int frame = 0; frame < 10; ++frame) {
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(w->rmm(i)->AddTeamScore("Team_1"));
        w->h().step();
    }
    ASSERT_TRUE(w->h().stepUntil([&] { return everyoneSees(30); }, 400))
        << w->roomInt(0, "Team1Score") << " / " << w->roomInt(1, "Team1Score") << " / "
        << w->roomInt(2, "Team1Score");
    w->h().step(20);
    EXPECT_TRUE(everyoneSees(30));
}

TEST_F(TeamScores, OnlyATeamOfTheMatchHasAScore) {
    enter(1);
    EXPECT_FALSE(w->rmm(0)->AddTeamScore("Spectators"));
    EXPECT_FALSE(w->rmm(0)->AddTeamScore(""));
    // The third team's name leads to Team3Score; team 1 staying at 0 shows that the credit went to
    // one team alone.
    ASSERT_TRUE(w->rmm(0)->AddTeamScore("Zombie"));
    ASSERT_TRUE(w->h().stepUntil([&] { return w->roomInt(0, "Team3Score") == 1; }, 30));
    EXPECT_EQ(w->roomInt(0, "Team1Score"), 0);
}

} // namespace
} // namespace brix::test
