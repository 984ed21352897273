/*
 * Stores three mission states in one settings key: absent is locked, false is open, true is
 * completed.
 */
#include "lobby/MissionProgress.h"

#include "progression/m_PrefsHandler.h"

namespace brix::lobby {

bool isMissionUnlocked(PrefsStore& store, std::string_view missionId) {
    return !missionId.empty() && m_PrefsHandler::HasKey(store, missionId);
}

bool isMissionCompleted(PrefsStore& store, std::string_view missionId) {
    return !missionId.empty() && m_PrefsHandler::GetBool(store, missionId);
}

void completeMission(PrefsStore& store, std::string_view missionId, std::string_view nextMissionId) {
    if (!missionId.empty()) m_PrefsHandler::SetBool(store, missionId, true);
    // Winning A with next mission B writes A as true and B as false. If A is won again after B,
    // the key exists and B stays true.
    if (!nextMissionId.empty() && !m_PrefsHandler::HasKey(store, nextMissionId))
        m_PrefsHandler::SetBool(store, nextMissionId, false);
}

} // namespace brix::lobby
