// ConnectMenu: the room list, online room creation, the join outcomes and the map load.
#include "lobby/ConnectMenu.h"

#include "lobby/LobbyMenu.h"
#include "lobby/OnlineRoom.h"
#include "lobby/UserText.h"
#include "lobby/VersionChecker.h"
#include "lobby/room_properties.h"
#include "platform/core/Engine.h"
#include "platform/net/NetBinding.h"
#include "platform/ui/Utf8.h"

namespace brix {

using namespace lobby;

void ConnectMenu::GetRooms() {
    net::RoomClient* c = client();
    LobbyMenu* m = menu();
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
    LobbyMenu* m = menu();
    if (!m) return;
    const std::string search = foldCase(utf8::truncate(m->searchText(), kMaxSearchChars));
    std::vector<net::RoomInfo> rooms = allRooms;
    for (const net::RoomInfo& r : rooms)
        if (foldCase(r.name).find(search) != std::string::npos) m->PopulateServerList(r, true);
}

void ConnectMenu::Create() {
    LobbyMenu* m = menu();
    net::RoomClient* c = client();
    if (!m || !c || roomRequestUnderway(*c)) return;
    const std::string playerName = m->GetPlayerName();
    if (input().getKey(Key::Alpha1) && playerName == "Parvolinde")
        c->setNickname(playerName + "   ");
    else
        c->setNickname(creatorNickname(playerName, MyLevel));

    RoomChoice choice = m->roomChoice();
    choice.version = VersionChecker::versionOf(engine());
    const net::RoomOptions options = onlineRoomOptions(choice);
    const std::string roomName = cleanRoomName(m->GetRoomName());
    if (roomName.empty()) return;

    m->ShowLobbyMessage({});
    if (!c->createRoom(roomRequestName(roomName, choice.mode), options)) {
        log().error("Failed on creating room");
        showLobbyMessage("Could not create the room: " + c->lastError());
    }
}

void ConnectMenu::OnJoinedRoom() {
    net::RoomClient* c = client();
    if (!c || !c->room()) return;
    LobbyMenu* m = menu();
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
