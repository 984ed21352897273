// What the reward videos grant, shared by the reward components and their test operations.
// The maximum-rank condition is the lobby's (ConnectMenu::isMaxLevel). A video can complete after
// the lobby scene has ended; then the top rank of the last lobby's table is compared with the
// stored rank, and when no lobby has run in this client program at all, the rank-up is not
// granted (nothing says where the ranks end) while XP, which has no ceiling, is.
#pragma once

namespace brix {

class Engine;

namespace rewards {

inline constexpr int kVideoXp = 1000;

// Whether the player is at the top rank as far as this client program can tell; false when
// unknown.
bool atMaxRank(Engine& e);
// Whether the top rank is known here (a lobby is running or has run).
bool maxRankKnown(Engine& e);
// +1000 "XP" unless at the top rank. Returns whether it was granted.
bool grantVideoXp(Engine& e);
// +1000 "XP" with no condition (the XP test operation).
void grantTestXp(Engine& e);
// +1 "Level" unless at the top rank or the top rank is unknown. Returns whether it was granted.
bool grantRankUp(Engine& e);

} // namespace rewards
} // namespace brix
