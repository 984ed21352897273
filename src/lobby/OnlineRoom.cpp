/*
 * Turns the menu's choices into a room request, with the mode table deciding the entries that
 * depend on the mode, and tells whether the client is already entering or inside a room.
 */
#include "lobby/OnlineRoom.h"

#include "lobby/ModeTable.h"
#include "lobby/UserText.h"
#include "lobby/room_properties.h"

namespace brix::lobby {

net::RoomOptions onlineRoomOptions(const RoomChoice& c) {
    const ModeRules* rules = modeRules(c.mode);
    net::RoomOptions o;
    net::PropertyTable& p = o.properties;
    // ConnectMenu::OnJoinedRoom() reads this entry back to choose the scene, and leaves the room
    // if the client has no scene of that name.
    p[RoomProps::MapName] = Value(c.map);
    // "DM" with a killLimit of 30 carries 30; "WaveSurvival" carries its fixed value whatever
    // killLimit holds.
    if (rules)
        p[RoomProps::RoundKills] =
            Value(rules->roundKills == RoundKillsFrom::KillLimit ? static_cast<int32_t>(c.killLimit)
                                                                 : kWaveSurvivalRoundKills);
    p[RoomProps::GameMode] = Value(c.mode);
    // The password goes with the request and stays with the service; the room table never holds it.
    o.password = cleanPassword(c.password);
    p[RoomProps::Version] = Value(c.version);
    if (rules) p[RoomProps::MaxZombies] = botCountValue(c.bots);
    p[RoomProps::WeaponsAllowed] = Value(c.weapons);
    o.lobbyKeys = onlineLobbyKeys();
    o.maxPlayers = rules ? c.maxPlayers : 0;
    o.open = true;
    o.visible = true;
    o.cleanupOnLeave = true;
    return o;
}

bool roomRequestUnderway(const net::RoomClient& client) {
    return client.state() == net::ClientState::Joining || client.inRoom();
}

} // namespace brix::lobby
