// The rank table entry and the lobby's rank rule. The lobby (ConnectMenu) keeps the table as
// scene data and applies the rule every frame; the reward videos read the maximum rank.
#pragma once

#include "platform/core/Fields.h"
#include "platform/prefs/PrefsStore.h"

#include <vector>

namespace brix {

struct Levels {
    int Level_Level = 0;          // the rank this entry grants
    int Level_Kills_Required = 0; // the stored kill count that grants it

    static void describe(StructType<Levels>& t) {
        t.field("Level_Level", &Levels::Level_Level)
            .field("Level_Kills_Required", &Levels::Level_Kills_Required);
    }
};

// Level_Level of the last entry; 0 for an empty table.
int maxLevel(const std::vector<Levels>& table);

// One frame of the lobby's rank rule. Takes the rank in effect (MyLevel) and returns the new
// one, writing "Level" as the rule does:
//  1. at the maximum rank, "Level" is stored as the maximum;
//  2. the rank is read from "Level" with default 1 (a fresh store gets 1 written), clamped to the
//     table's ranks;
//  3. the entries from index MyLevel (at the maximum: none) or else maxLevel() - 1 to the end
//     are examined: a stored "Kills" exactly equal to an entry's requirement grants its rank.
int applyLevelRule(PrefsStore& store, const std::vector<Levels>& table, int myLevel);

} // namespace brix
