// Campaign progress of the single-player missions in the settings store: a mission is unlocked
// when the store has its unique id (through the wrapper), and completed when that key holds
// true. The mission buttons read it (CreateRoomOffline); the match manager records a won mission
// with completeMission when an offline round is won.
#pragma once

#include "platform/prefs/PrefsStore.h"

#include <string_view>

namespace brix::lobby {

bool isMissionUnlocked(PrefsStore& store, std::string_view missionId);
bool isMissionCompleted(PrefsStore& store, std::string_view missionId);
// Marks `missionId` completed and unlocks `nextMissionId`. The next mission's key is written
// (as false) only when it is absent: replaying an earlier mission must not take away the
// completion of a later one. Empty ids are left alone.
void completeMission(PrefsStore& store, std::string_view missionId, std::string_view nextMissionId);

} // namespace brix::lobby
