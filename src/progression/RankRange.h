// The ranks of the lobby's rank table as this client program knows them: the lowest and the top
// rank. The lobby (ConnectMenu, which holds the table as scene data) fills the per-engine slot
// when it is created; the reward videos and the rank displays read it, also after the lobby
// scene has ended. A stored rank is outside input: wherever it is read it goes through clamp().
#pragma once

#include "progression/Levels.h"

#include <vector>

namespace brix {

class Engine;

struct RankRange {
    int lowest = 0;
    int top = 0; // 0: no rank table known in this client program yet

    bool known() const { return top > 0; }
    // The rank brought into [lowest, top]; unchanged while no table is known.
    int clamp(int rank) const;

    // The range of a table: its smallest rank up to its last entry's (the top rank).
    static RankRange of(const std::vector<Levels>& table);
    // This client program's slot.
    static RankRange& in(Engine& e);
};

// The stored "Level" (0 when missing) clamped to the known range.
int storedRank(Engine& e);

} // namespace brix
