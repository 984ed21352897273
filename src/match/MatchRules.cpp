/*
 * Answers each question by comparing the mode string with the GameModes names, so a mode that a
 * function does not list falls through to a neutral answer, such as the spectators pass alone or
 * an unset optional. No state is kept between calls: counts, scores and team names come from the
 * caller, and the functions can be called in any order.
 */
#include "match/MatchRules.h"

namespace brix::match {

using namespace lobby;

namespace {
bool is(std::string_view mode, const char* name) {
    return mode == name;
}
bool isShootingTeamMode(std::string_view mode) {
    return is(mode, GameModes::TDM) || is(mode, GameModes::WaveSurvival) || is(mode, GameModes::GunGame);
}
} // namespace

std::vector<TeamTitles> teamPasses(std::string_view mode) {
    if (isShootingTeamMode(mode)) return {TeamTitles::Team1, TeamTitles::Team2, TeamTitles::Spectators};
    if (is(mode, GameModes::Zombies))
        return {TeamTitles::Team1, TeamTitles::TeamZombies, TeamTitles::Spectators};
    if (is(mode, GameModes::DM))
        return {TeamTitles::Team1, TeamTitles::Team2, TeamTitles::TeamZombies, TeamTitles::Spectators};
    return {TeamTitles::Spectators};
}

bool playerListRefreshes(std::string_view mode, bool menuOpen) {
    return menuOpen || is(mode, GameModes::DM) || is(mode, GameModes::Survival) ||
           is(mode, GameModes::YouVsBots) || is(mode, GameModes::WaveSurvival) ||
           is(mode, GameModes::GunGame);
}

TeamButtons teamButtonStates(std::string_view mode, std::string_view myTeam, bool free, int n1, int n2,
                             int n3, bool offline) {
    TeamButtons b;
    bool not1 = myTeam != TeamNames::Team1, not2 = myTeam != TeamNames::Team2,
         not3 = myTeam != TeamNames::Zombie;
    if (is(mode, GameModes::TDM)) {
        // Only the side that is not ahead can be joined: at 3 against 2 just team 2 opens, at 2
        // against 2 both do. The player's current team stays closed either way.
        b.team1 = not1 && n1 <= n2 && free;
        b.team2 = not2 && n2 <= n1 && free;
    } else if (is(mode, GameModes::Zombies)) {
        b.team1 = not1 && n1 <= n3 && free;
        b.team3 = not3 && n3 <= n1 && free;
    } else if (is(mode, GameModes::DM)) {
        b.team1 = not1 && free;
        b.team2 = not2 && free;
        // Offline the third button is left unset, which differs from false: the caller is not told
        // to disable it.
        if (!offline) b.team3 = not3 && free;
    } else if (is(mode, GameModes::WaveSurvival) || is(mode, GameModes::GunGame)) {
        b.team1 = not1 && free;
        b.team2 = not2 && free;
    }
    return b;
}

int SortPlayers(std::optional<int> aKills, std::optional<int> bKills) {
    if (!aKills || !bKills) return 0;
    // Positive means b ranks ahead: 5 kills against 8 gives 3, and rankByKills then swaps the two.
    return *bKills - *aKills;
}

TeamRoundResult teamRoundResult(int firstScore, int otherScore, int limit) {
    bool first = firstScore >= limit, other = otherScore >= limit;
    // Equal flags mean both or neither got there. The margin plays no part: 25 to 20 with a limit
    // of 20 has no winner.
    if (first == other) return TeamRoundResult::NoWinner;
    return first ? TeamRoundResult::FirstTeamWins : TeamRoundResult::OtherTeamWins;
}

std::optional<bool> zombieMusic(std::string_view mode) {
    if (is(mode, GameModes::TDM) || is(mode, GameModes::DM) || is(mode, GameModes::GunGame)) return false;
    if (is(mode, GameModes::Zombies) || is(mode, GameModes::WaveSurvival)) return true;
    return std::nullopt;
}

std::optional<bool> sceneFog(std::string_view mode) {
    // Fog follows the same split of modes as the music, so a mode added to zombieMusic changes
    // both.
    return zombieMusic(mode);
}

bool isFreeForAll(std::string_view mode) {
    return is(mode, GameModes::DM) || is(mode, GameModes::GunGame);
}

std::string_view teamScoreKey(int team) {
    switch (team) {
    case 1:
        return RoomProps::Team1Score;
    case 2:
        return RoomProps::Team2Score;
    case 3:
        return RoomProps::Team3Score;
    default:
        // An unknown team gives an empty view, which callers must test for before using it as a
        // property key.
        return {};
    }
}

} // namespace brix::match
