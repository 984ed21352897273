/*
 * Each grant checks the rank limits first, except the test one, then writes to the settings store.
 */
#include "progression/RewardRules.h"

#include "platform/core/Engine.h"
#include "progression/PrefKeys.h"
#include "progression/RankRange.h"
#include "progression/m_PrefsHandler.h"

namespace brix::rewards {

bool maxRankKnown(Engine& e) {
    return RankRange::in(e).known();
}

bool atMaxRank(Engine& e) {
    const RankRange& r = RankRange::in(e);
    // An unknown top is 0, which any rank from 0 up would reach, so known() must come first.
    return r.known() && storedRank(e) >= r.top;
}

bool grantVideoXp(Engine& e) {
    if (atMaxRank(e)) return false;
    m_PrefsHandler::AddInt(e.prefs(), prefkeys::XP, kVideoXp);
    return true;
}

void grantTestXp(Engine& e) {
    m_PrefsHandler::AddInt(e.prefs(), prefkeys::XP, kVideoXp);
}

bool grantRankUp(Engine& e) {
    if (!maxRankKnown(e)) {
        e.log().info("Rank-up not granted: no rank table known");
        return false;
    }
    if (atMaxRank(e)) return false;
    // With a top rank of 50, a stored 49 becomes 50 and the next call is refused above.
    m_PrefsHandler::SetInt(e.prefs(), prefkeys::Level, storedRank(e) + 1);
    return true;
}

} // namespace brix::rewards
