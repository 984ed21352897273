// The online front end's connection controller. It keeps the client connected to the room
// service, refreshes the player's rank from the settings store, drives the menu panels by the
// menu state, keeps the room list and fills the server list, creates online rooms from the
// menu's choices and, once a room is joined, pauses the network dispatch, fades out and loads
// the room's map scene. One per front-end scene ("Main"), reachable through instance(); the menu
// controller and the server list call it, and it reaches the menu as its LobbyMenu.
#pragma once

#include "platform/core/ComponentType.h"
#include "platform/net/Messages.h"
#include "platform/net/NetCallbacks.h"
#include "platform/ui/GuiSkin.h"
#include "progression/Levels.h"

#include <optional>
#include <string>
#include <vector>

namespace brix {

class Engine;
class LobbyMenu;
namespace net {
class RoomClient;
}

class ConnectMenu : public Component {
public:
    // The game version of the automatic connection.
    static constexpr const char* kGameVersion = "V2.0";

    float timer = 0.0f; // seconds spent showing "Connecting..."
    GuiSkin guiSKin;
    TextureRef blackScreen;
    TextureRef top;
    std::vector<TextureRef> RankTextures; // index = level - 1
    std::vector<Levels> Level;            // the rank table
    int MyLevel = 0;
    int Players = 0;
    int Rooms = 0;
    float fadeValue = 0.0f;
    int fadeDir = 0;
    std::vector<net::RoomInfo> allRooms;
    bool connectingToRoom = false;
    bool DeletePrefs = false;
    float m_RefreshServerTime = 3.0f;
    float ChangeToLobbyTime = 1.0f;

    struct Shared {
        ComponentRef<ConnectMenu> instance;
    };
    static ConnectMenu* instance(Engine& e);

    void awake() override;
    void start() override;
    void update() override;
    void fixedUpdate() override;
    void onGUI() override;

    // Creates an online room from the menu's current choices (the create-room "continue").
    void Create();
    // Fill the server list from allRooms (the server list's refresh and search).
    void GetRooms();
    void GetRoomsWithFilter();

    int maxLevel() const;
    bool isMaxLevel() const { return MyLevel == maxLevel(); }

    // Service callbacks.
    void OnJoinedRoom();
    void OnJoinedLobby();
    void OnLeftRoom();
    void OnJoinRoomFailed(const net::RequestFailure& failure);
    void OnCreateRoomFailed(const net::RequestFailure& failure);
    void OnPlayerEnteredRoom(PlayerRef player);
    void OnConnectedToMaster();
    void OnDisconnected(int32_t cause);

    static void describe(ComponentType<ConnectMenu>& t);

private:
    net::RoomClient* client() const;
    LobbyMenu* menu() const;
    void keepConnected();
    void applyPanels();
    void updateStatistics();
    void drawFade();
    void showLobbyMessage(const std::string& text);
    // Leaves a joined room whose map this client cannot load, back to the lobby.
    void abandonJoinedRoom(const std::string& why);

    Routine RefreshServersRoutine();
    Routine ChangeToLobbyRoutine();
    Routine LoadMapRoutine(std::string mapName);
};

} // namespace brix
