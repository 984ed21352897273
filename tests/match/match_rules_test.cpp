/*
 * Checks the rules of a match and the wording of the HUD as free functions called with plain
 * values, so no client, room or frame is involved. The rules decide which team lists a mode has,
 * which join buttons are usable, how players rank, who wins a round and whether music and fog suit
 * zombies. Modes and teams are given by name, and several functions use an empty optional as a
 * third answer beside true and false, which callers must not read as false.
 */
#include "match/HudText.h"
#include "match/MatchRules.h"

#include <gtest/gtest.h>

namespace brix::match {
namespace {

using lobby::TeamTitles;

// The lists are compared with their order, since that is the order in which the teams are gone
// through.
TEST(MatchRules, TeamPassesPerMode) {
    using V = std::vector<TeamTitles>;
    const V t12{TeamTitles::Team1, TeamTitles::Team2, TeamTitles::Spectators};
    EXPECT_EQ(teamPasses("TDM"), t12);
    EXPECT_EQ(teamPasses("Wave Survival"), t12);
    EXPECT_EQ(teamPasses("GunGame"), t12);
    EXPECT_EQ(teamPasses("Zombies"), (V{TeamTitles::Team1, TeamTitles::TeamZombies, TeamTitles::Spectators}));
    EXPECT_EQ(teamPasses("DM"),
              (V{TeamTitles::Team1, TeamTitles::Team2, TeamTitles::TeamZombies, TeamTitles::Spectators}));
    // A mode without team lists of its own, and an empty mode name, still give the spectators.
    EXPECT_EQ(teamPasses("Survival"), V{TeamTitles::Spectators});
    EXPECT_EQ(teamPasses(""), V{TeamTitles::Spectators});
}

TEST(MatchRules, PlayerListRefreshesInTeamRoundsOnlyWhileTheMenuIsOpen) {
    for (const char* m : {"DM", "Survival", "YouVsBots", "Wave Survival", "GunGame"})
        EXPECT_TRUE(playerListRefreshes(m, false)) << m;
    for (const char* m : {"TDM", "Zombies"}) {
        EXPECT_FALSE(playerListRefreshes(m, false)) << m;
        EXPECT_TRUE(playerListRefreshes(m, true)) << m;
    }
}

TEST(MatchRules, TeamButtonsFollowModeTeamAndBalance) {
    struct Case {
        const char* mode;
        const char* team;
        bool free;
        int n1, n2, n3;
        bool offline;
        TeamButtons want;
    };
    // An empty optional means that the button is left as it is, which differs from switching it
    // off.
    const std::optional<bool> on = true, off = false, keep = std::nullopt;
    // The three numbers are the sizes of team 1, team 2 and the zombies. Only teams that the mode
    // uses are weighed: "Zombies" with 1/9/1 opens both buttons because the nine are ignored,
    // while 1/0/2 closes the zombie side. The player's own team is closed even at equal sizes, as
    // for "Team_2" at 1/1.
    const Case cases[] = {
        // Equal teams: both usable for a spectator.
        {"TDM", "Spectators", true, 1, 1, 0, false, {on, on, keep}},
        // A team can be joined only while it is not larger than the other.
        {"TDM", "Spectators", true, 2, 1, 0, false, {off, on, keep}},
        {"TDM", "Team_2", true, 1, 2, 0, false, {on, off, keep}},
        {"TDM", "Team_2", true, 1, 1, 0, false, {on, off, keep}},
        {"TDM", "Team_1", true, 1, 0, 0, false, {off, on, keep}},
        // Waiting to respawn: not free, nothing usable.
        {"TDM", "Team_1", false, 0, 3, 0, false, {off, off, keep}},
        {"Zombies", "Spectators", true, 1, 9, 1, false, {on, keep, on}},
        {"Zombies", "Spectators", true, 1, 0, 2, false, {on, keep, off}},
        {"Zombies", "Zombie", true, 1, 0, 1, false, {on, keep, off}},
        {"DM", "Team_1", true, 5, 0, 0, false, {off, on, on}},
        {"DM", "Zombie", true, 0, 0, 5, false, {on, on, off}},
        // Offline the third button is never changed.
        {"DM", "Spectators", true, 0, 0, 0, true, {on, on, keep}},
        {"Wave Survival", "Team_2", true, 0, 4, 0, false, {on, off, keep}},
        {"GunGame", "Spectators", false, 0, 0, 0, false, {off, off, keep}},
        {"Survival", "Spectators", true, 0, 0, 0, false, {keep, keep, keep}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(teamButtonStates(c.mode, c.team, c.free, c.n1, c.n2, c.n3, c.offline), c.want)
            << c.mode << " " << c.team << " free " << c.free << " " << c.n1 << "/" << c.n2 << "/" << c.n3;
}

TEST(MatchRules, RankingByKillsMostFirstWithMissingKillsEqualToAll) {
    // The result is the second count minus the first, so a negative value places the first player
    // ahead: 5 against 3 gives -2.
    EXPECT_EQ(SortPlayers(3, 5), 2);
    EXPECT_EQ(SortPlayers(5, 3), -2);
    // A missing count ties with everything, although 1 and 7 still differ. That is no strict weak
    // ordering, which std::sort requires, so this comparison must not be handed to it.
    EXPECT_EQ(SortPlayers(std::nullopt, 5), 0);
    EXPECT_EQ(SortPlayers(5, std::nullopt), 0);

    struct P {
        std::string name;
        std::optional<int> kills;
    };
    std::vector<P> list{{"a", 1}, {"b", 4}, {"c", 2}, {"d", 4}};
    // The caller supplies how to read the kills, so the same ranking serves any element type.
    rankByKills(list, [](const P& p) { return p.kills; });
    std::vector<std::string> names;
    for (const P& p : list)
        names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<std::string>{"b", "d", "c", "a"})) << "ties keep their order";

    // A member without kills stops nobody's way past others that it does not stand between.
    std::vector<P> mixed{{"x", std::nullopt}, {"y", 1}, {"z", 7}};
    rankByKills(mixed, [](const P& p) { return p.kills; });
    // x ties with both others and stays in front, while z with 7 still passes y with 1, giving x,
    // z, y.
    EXPECT_EQ(mixed[1].name, "z");
    EXPECT_EQ(mixed[2].name, "y");
}

// The arguments are the two scores and the limit. Passing the limit counts as reaching it, as 11
// of 10 does, and a side wins only if the other has not reached it too.
TEST(MatchRules, TeamRoundResult) {
    EXPECT_EQ(teamRoundResult(10, 3, 10), TeamRoundResult::FirstTeamWins);
    EXPECT_EQ(teamRoundResult(3, 11, 10), TeamRoundResult::OtherTeamWins);
    EXPECT_EQ(teamRoundResult(10, 10, 10), TeamRoundResult::NoWinner) << "both at the limit";
    EXPECT_EQ(teamRoundResult(9, 9, 10), TeamRoundResult::NoWinner);
}

TEST(MatchRules, MusicAndFogByMode) {
    for (const char* m : {"TDM", "DM", "GunGame"}) {
        // Comparing with false also fails for an empty optional, so these modes must answer and
        // not merely stay undecided.
        EXPECT_EQ(zombieMusic(m), false) << m;
        EXPECT_EQ(sceneFog(m), false) << m;
    }
    for (const char* m : {"Zombies", "Wave Survival"}) {
        EXPECT_EQ(zombieMusic(m), true) << m;
        EXPECT_EQ(sceneFog(m), true) << m;
    }
    // This mode expresses no choice of music, which is kept apart from choosing the ordinary one.
    EXPECT_EQ(zombieMusic("Survival"), std::nullopt);
}

TEST(HudText, ScoreLinesAndReadouts) {
    // The two spaces after the colon belong to the text; the HUD tests compare the same form.
    EXPECT_EQ(teamScoreText("Red", 7, 20), "Red:  (7/20)");
    EXPECT_EQ(leadingPlayerText("Ann [3]"), "Leading Player : Ann [3]");
    EXPECT_EQ(teamButtonLabel("Team_1", 3), "Team_1(3)");
    EXPECT_EQ(waveText(2, 10), "Wave (2/10)");
    EXPECT_EQ(zombiesText(4, 12), "Zombies (4/12)");
    EXPECT_EQ(rowKillsText(5), "Kills : 5");
    EXPECT_EQ(rowDeathsText(0), "Deaths : 0");
    EXPECT_EQ(rowPingText(48), "Ping : 48");
}

TEST(HudText, NumbersAndAmmunition) {
    struct Case {
        float value;
        const char* text;
    };
    // Whole values lose their decimal point, 0.1f prints without its binary rounding error, and
    // ten million is written out instead of as an exponent.
    for (const Case& c : {Case{100.0f, "100"}, Case{2.5f, "2.5"}, Case{0.0f, "0"}, Case{-3.0f, "-3"},
                          Case{0.1f, "0.1"}, Case{1e7f, "10000000"}})
        EXPECT_EQ(plainNumber(c.value), c.text) << c.value;
    // A negative first count is left out together with the separator, whereas 0 is a real count
    // and stays. The flag overrides both numbers with the infinity sign.
    EXPECT_EQ(ammoText(false, -1, 3.0f), "3");
    EXPECT_EQ(ammoText(false, 12, 3.0f), "12 | 3");
    EXPECT_EQ(ammoText(false, 0, 2.5f), "0 | 2.5");
    EXPECT_EQ(ammoText(true, 12, 3.0f), "\u221e");
}

TEST(HudText, KillsReadoutWithAndWithoutValues) {
    EXPECT_EQ(killsTargetText(4, 20), "Kills (4/20)");
    // A missing kill count reads as 0 and also changes the spacing to "0 / 20"; a missing target
    // just leaves its place empty.
    EXPECT_EQ(killsTargetText(std::nullopt, 20), "Kills (0 / 20)");
    EXPECT_EQ(killsTargetText(std::nullopt, std::nullopt), "Kills (0 / )");
    EXPECT_EQ(killsTargetText(2, std::nullopt), "Kills (2/)");
}

} // namespace
} // namespace brix::match
