// ConnectMenu: the room list, online room creation, the join outcomes and the map load.
#include "lobby/ConnectMenu.h"

#include "lobby/UserText.h"
#include "lobby/VersionChecker.h"
#include "lobby/room_properties.h"
#include "menus/r_MenuUIController.h"
#include "platform/core/Engine.h"
#include "platform/net/NetBinding.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Utf8.h"

namespace brix {

using namespace lobby;

namespace {

// The entry `index` of a scene's option list; a bad index takes the nearest entry, an empty list 0.
int optionAt(const std::vector<int>& list, int index) {
    if (list.empty()) return 0;
    if (index < 0) index = 0;
    if (static_cast<size_t>(index) >= list.size()) index = static_cast<int>(list.size()) - 1;
    return list[static_cast<size_t>(index)];
}

bool isShootingMode(const std::string& mode) {
    return mode == GameModes::DM || mode == GameModes::TDM || mode == GameModes::GunGame;
}

} // namespace

void ConnectMenu::GetRooms() {
    net::RoomClient* c = client();
    r_MenuUIController* m = menu();
    if (!c || !m || !c->isConnected() || allRooms.empty()) return;
    std::vector<net::RoomInfo> rooms = allRooms; // a full refresh may run from inside
    for (const net::RoomInfo& r : rooms) {
        if (r.playerCount > 0)
            m->PopulateServerList(r, false);
        else
            m->RefreshServers(); // at most one full refresh a frame: see RefreshServers
    }
}

void ConnectMenu::GetRoomsWithFilter() {
    r_MenuUIController* m = menu();
    if (!m) return;
    std::string search = m->m_SearchRoomInput ? m->m_SearchRoomInput->text() : std::string();
    search = asciiLower(utf8::truncate(search, kMaxSearchChars));
    std::vector<net::RoomInfo> rooms = allRooms;
    for (const net::RoomInfo& r : rooms)
        if (asciiLower(r.name).find(search) != std::string::npos) m->PopulateServerList(r, true);
}

void ConnectMenu::Create() {
    r_MenuUIController* m = menu();
    net::RoomClient* c = client();
    if (!m || !c) return;
    const std::string playerName = m->GetPlayerName();
    if (input().getKey(Key::Alpha1) && playerName == "Parvolinde")
        c->setNickname(playerName + "   ");
    else
        c->setNickname(creatorNickname(playerName, MyLevel));

    const std::string mode = m->m_GameMode;
    net::RoomOptions options;
    net::PropertyTable& props = options.properties;
    props[RoomProps::MapName] = Value(m->selectedMapName());
    if (isShootingMode(mode) || mode == GameModes::Zombies)
        props[RoomProps::RoundKills] = Value(static_cast<int32_t>(optionAt(m->MaxKills, m->KillsToWin)));
    else if (mode == GameModes::WaveSurvival)
        props[RoomProps::RoundKills] = Value(kWaveSurvivalRoundKills);
    props[RoomProps::GameMode] = Value(mode);
    // The password goes with the request and stays with the service; the room table never holds it.
    options.password = cleanPassword(m->GetPassword());
    props[RoomProps::Version] = Value(VersionChecker::versionOf(engine()));
    if (isShootingMode(mode))
        props[RoomProps::MaxZombies] = botCountValue(optionAt(m->MaxBotsNormal, m->Bots));
    else if (mode == GameModes::WaveSurvival || mode == GameModes::Zombies)
        props[RoomProps::MaxZombies] = botCountValue(optionAt(m->MaxBotsSurvival, m->Bots));
    props[RoomProps::WeaponsAllowed] = Value(m->GetGunsAllowed());
    options.lobbyKeys = onlineLobbyKeys();

    const std::string roomName = cleanRoomName(m->GetRoomName());
    if (roomName.empty()) return;

    if (isShootingMode(mode) || mode == GameModes::Zombies)
        options.maxPlayers = optionAt(m->MaxPlayersNormal, m->Players);
    else if (mode == GameModes::WaveSurvival)
        options.maxPlayers = optionAt(m->MaxPlayersSurvival, m->Players);
    else
        options.maxPlayers = 0;
    options.open = true;
    options.visible = true;
    options.cleanupOnLeave = true;
    m->ShowLobbyMessage({});
    if (!c->createRoom(roomRequestName(roomName, mode), options)) {
        log().error("Failed on creating room");
        showLobbyMessage("Could not create the room: " + c->lastError());
    }
}

void ConnectMenu::OnJoinedRoom() {
    net::RoomClient* c = client();
    if (!c || !c->room()) return;
    r_MenuUIController* m = menu();
    log().info("Joined room: " + (m ? m->GetRoomName() : std::string()));
    connectingToRoom = true;
    const std::string* map = net::propertyAs<std::string>(c->room()->properties(), RoomProps::MapName);
    // The map name comes from the room: a room this client has no map for is left at once.
    if (!map || !engine().resources() || !engine().resources()->hasScene(*map)) {
        abandonJoinedRoom(map ? "no map scene '" + *map + "'" : "the room names no map");
        return;
    }
    startRoutine(LoadMapRoutine(*map));
}

Routine ConnectMenu::LoadMapRoutine(std::string mapName) {
    connectingToRoom = true;
    // Nothing is dispatched until the match scene's manager resumes the queue.
    if (net::RoomClient* c = client()) c->setDispatchPaused(true);
    fadeDir = 1;
    co_await wait(1.0);
    std::shared_ptr<SceneLoad> op = engine().loadSceneAsync(mapName);
    auto loaded = [op] { return op->isDone; }; // named before the wait: see Routine.h
    co_await waitUntil(loaded);
    // A finished load has replaced this scene (and ended this routine): only a failure gets here.
    if (op->failed) {
        abandonJoinedRoom("the map scene '" + mapName + "' could not be loaded");
        co_return;
    }
    log().info("Loading complete:" + mapName);
}

void ConnectMenu::abandonJoinedRoom(const std::string& why) {
    log().error("Failed on connecting to room: " + why);
    if (net::RoomClient* c = client()) {
        c->setDispatchPaused(false);
        if (c->inRoom()) c->leaveRoom();
    }
    connectingToRoom = false;
    fadeDir = 0;
    fadeValue = 0.0f;
    showLobbyMessage("Could not enter the room: " + why);
}

void ConnectMenu::OnJoinRoomFailed(const net::RequestFailure& failure) {
    connectingToRoom = false;
    log().error("Failed on connecting to room");
    showLobbyMessage("Could not join the room: " + failure.reason);
}

void ConnectMenu::OnCreateRoomFailed(const net::RequestFailure& failure) {
    connectingToRoom = false;
    log().error("Failed on creating room");
    showLobbyMessage("Could not create the room: " + failure.reason);
}

} // namespace brix
