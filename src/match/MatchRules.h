// The match manager's pure rules, kept apart from the scene so they are tested on their own: which
// team passes a mode counts, when the player list refreshes, which team buttons can be pressed,
// the kill ranking, the team-round result, and the mode-dependent music and fog. The match
// manager (RoomMultiplayerMenu) and the HUD call these; nothing here touches the engine.
#pragma once

#include "lobby/room_properties.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brix::match {

using lobby::TeamTitles;

// The per-team passes of the frame's team bookkeeping, in order; the spectators pass is always last.
std::vector<TeamTitles> teamPasses(std::string_view mode);

// Whether the physics step rebuilds the ranked player list: while the in-match menu is open, and
// always in the modes without team rounds.
bool playerListRefreshes(std::string_view mode, bool menuOpen);

// Interactable state of the three join buttons; nothing = the mode leaves that button alone.
struct TeamButtons {
    std::optional<bool> team1, team2, team3;
    bool operator==(const TeamButtons&) const = default;
};
// `myTeam` is this player's "TeamName"; `free` = this client has a body or is a spectator; n1..n3
// are the last counts of "Team_1", "Team_2" and "Zombie".
TeamButtons teamButtonStates(std::string_view mode, std::string_view myTeam, bool free, int n1, int n2,
                             int n3, bool offline);

// The ranking comparison: 0 when either side lacks "Kills", else b's kills - a's kills.
int SortPlayers(std::optional<int> aKills, std::optional<int> bKills);
// Orders `items` by SortPlayers, most kills first. The comparison is not a strict weak order
// (a member without kills equals everyone), so a standard sort may not be given it: this is a
// stable insertion sort that only moves an item past neighbours it strictly beats.
template <class T, class KillsOf> void rankByKills(std::vector<T>& items, KillsOf killsOf) {
    for (size_t i = 1; i < items.size(); ++i)
        for (size_t j = i; j > 0 && SortPlayers(killsOf(items[j - 1]), killsOf(items[j])) > 0; --j)
            std::swap(items[j - 1], items[j]);
}

// The outcome of a team round between the first team and the other one ("Team_2" in "TDM",
// "Zombie" in "Zombies"): no winner when both or neither reached the limit.
enum class TeamRoundResult { NoWinner, FirstTeamWins, OtherTeamWins };
TeamRoundResult teamRoundResult(int firstScore, int otherScore, int limit);

// Music of the mode: true = the zombie music, false = the shooting music, nothing = unchanged.
std::optional<bool> zombieMusic(std::string_view mode);
// Scene fog of the mode: on in the zombie modes, off in the shooting modes, else unchanged.
std::optional<bool> sceneFog(std::string_view mode);

// The free-for-all modes, whose rounds end through "DMWin".
bool isFreeForAll(std::string_view mode);

// The room property holding the score of team 1, 2 or 3 ("Team1Score" ...); empty otherwise.
std::string_view teamScoreKey(int team);

} // namespace brix::match
