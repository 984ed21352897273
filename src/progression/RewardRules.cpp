#include "progression/RewardRules.h"

#include "lobby/ConnectMenu.h"
#include "platform/core/Engine.h"
#include "progression/PrefKeys.h"
#include "progression/m_PrefsHandler.h"

namespace brix::rewards {

bool maxRankKnown(Engine& e) {
    return ConnectMenu::instance(e) != nullptr || ConnectMenu::lastKnownMaxLevel(e) > 0;
}

bool atMaxRank(Engine& e) {
    if (ConnectMenu* lobby = ConnectMenu::instance(e)) return lobby->isMaxLevel();
    int top = ConnectMenu::lastKnownMaxLevel(e);
    return top > 0 && m_PrefsHandler::GetInt(e.prefs(), prefkeys::Level) >= top;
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
    m_PrefsHandler::AddInt(e.prefs(), prefkeys::Level, 1);
    return true;
}

} // namespace brix::rewards
