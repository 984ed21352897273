/*
 * Each credit looks up the match manager's instance at the moment of the kill and adds nothing
 * when there is none. Team points also depend on the game mode, read afresh from the room's
 * properties, while the personal count is raised before that test and so holds in every mode.
 */
#include "weapons/KillCredit.h"

#include "lobby/room_properties.h"
#include "match/RoomMultiplayerMenu.h"
#include "match/RoomTables.h"
#include "platform/core/Engine.h"

namespace brix::weapons {

using namespace lobby;

std::string roomGameMode(Engine& e) {
    net::RoomClient* c = match::roomClient(e);
    const net::ClientRoom* room = c ? c->room() : nullptr;
    if (!room) return {};
    // A room without the property reads as an empty mode, which earns no team point, just like
    // being outside a room.
    return match::stringProperty(room->properties(), RoomProps::GameMode).value_or(std::string());
}

bool inOfflineRoom(Engine& e) {
    net::RoomClient* c = match::roomClient(e);
    const net::ClientRoom* room = c ? c->room() : nullptr;
    return room && room->isOffline();
}

void creditKill(Engine& e) {
    if (RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(e)) rmm->AddPlayerScore(PlayerProps::Kills);
}

void creditBulletBotKill(Engine& e, bool headShot) {
    creditKill(e);
    if (roomGameMode(e) != GameModes::YouVsBots) return;
    if (headShot && inOfflineRoom(e)) return;
    if (RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(e)) rmm->AddTeamScore(TeamNames::Team1);
}

void creditExplosionBotKill(Engine& e) {
    creditKill(e);
}

void creditBotKillOfPlayer(Engine& e) {
    if (roomGameMode(e) != GameModes::YouVsBots) return;
    if (RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(e)) rmm->AddTeamScore(TeamNames::Team2);
}

} // namespace brix::weapons
