// Entering online rooms from the front end. The create-room menu's choices become the room's
// create request here, by the mode table's rules; ConnectMenu::Create sends it, and the test
// harness builds its rooms through the same function. Also whether a room request is already
// under way, so a second press of "continue" or of a server-list entry waits for the first
// instead of being refused by the service and reported as a failure (ConnectMenu::Create and
// r_MenuServerListItem::JoinServer ask it before they request a room).
#pragma once

#include "platform/net/RoomClient.h"

#include <cstdint>
#include <string>

namespace brix::lobby {

// What "continue" asks for, as values read off the menu's lists.
struct RoomChoice {
    std::string mode;     // "GameMode"
    std::string map;      // "MapName"
    std::string password; // sent with the request, kept by the service
    std::string weapons;  // "WeaponsAllowed"
    int killLimit = 0;    // the chosen kill-limit entry
    int maxPlayers = 0;   // the chosen player count
    int bots = 0;         // the chosen bot count, from the list the mode creates from
    int32_t version = 1;  // "Version"
};

// The create request for these choices: "MapName", "RoundKills" (per the mode's rules; none for
// a mode outside the table), "GameMode", "Version", "MaxZombies" (a byte; none outside the
// table), "WeaponsAllowed"; the online lobby keys; the password; the player count as the
// maximum (0 outside the table); open, visible, and the leaver's objects removed.
net::RoomOptions onlineRoomOptions(const RoomChoice& choice);

// A create or join request is on its way, or its room has been entered (the map is loading).
bool roomRequestUnderway(const net::RoomClient& client);

} // namespace brix::lobby
