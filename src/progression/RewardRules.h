// What the reward videos grant, shared by the reward components and their test operations.
// The maximum-rank condition compares the stored rank, clamped to the table, with the top rank
// of the lobby's table (RankRange, which the lobby fills), so it holds while the lobby runs and
// after its scene has ended. When no lobby has run in this client program at all, the rank-up
// is not granted (nothing says where the ranks end) while XP, which has no ceiling, is.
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
// One rank above the stored rank (clamped to the table) unless at the top rank or the top rank
// is unknown. Returns whether it was granted.
bool grantRankUp(Engine& e);

} // namespace rewards
} // namespace brix
