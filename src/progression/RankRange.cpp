/*
 * Derives the rank limits from a table and applies them to ranks read from the store.
 */
#include "progression/RankRange.h"

#include "platform/core/Engine.h"
#include "progression/PrefKeys.h"
#include "progression/m_PrefsHandler.h"

#include <algorithm>

namespace brix {

int RankRange::clamp(int rank) const {
    // Without the known() test, an empty range of 0 to 0 would turn every rank into 0.
    return known() ? std::clamp(rank, lowest, top) : rank;
}

RankRange RankRange::of(const std::vector<Levels>& table) {
    RankRange r;
    if (table.empty()) return r;
    r.top = maxLevel(table);
    // Starting from the top keeps lowest <= top, which std::clamp requires.
    r.lowest = r.top;
    for (const Levels& l : table)
        r.lowest = std::min(r.lowest, l.Level_Level);
    return r;
}

RankRange& RankRange::in(Engine& e) {
    return e.local<RankRange>();
}

int storedRank(Engine& e) {
    return RankRange::in(e).clamp(m_PrefsHandler::GetInt(e.prefs(), prefkeys::Level));
}

} // namespace brix
