#include "progression/Levels.h"

#include "progression/PrefKeys.h"
#include "progression/RankRange.h"
#include "progression/m_PrefsHandler.h"

namespace brix {

int maxLevel(const std::vector<Levels>& table) {
    return table.empty() ? 0 : table.back().Level_Level;
}

int applyLevelRule(PrefsStore& store, const std::vector<Levels>& table, int myLevel) {
    const int top = maxLevel(table);
    if (myLevel == top) m_PrefsHandler::SetInt(store, prefkeys::Level, top);
    // A stored rank is outside input: one outside the table reads as the nearest rank of it.
    int level = RankRange::of(table).clamp(m_PrefsHandler::GetInt(store, prefkeys::Level, 1));
    myLevel = level;
    // The start index is the maximum rank minus one used as a table index (not the current
    // rank); at the maximum it is the rank itself, past the end of a 1..N table.
    int startIndex = level == top ? myLevel : top - 1;
    if (startIndex < 0) startIndex = 0;
    int kills = m_PrefsHandler::GetInt(store, prefkeys::Kills);
    for (size_t i = static_cast<size_t>(startIndex); i < table.size(); ++i) {
        if (kills == table[i].Level_Kills_Required) {
            myLevel = table[i].Level_Level;
            m_PrefsHandler::SetInt(store, prefkeys::Level, myLevel);
        }
    }
    return myLevel;
}

} // namespace brix
