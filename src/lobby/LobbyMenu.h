// The front end's menu as the lobby's controllers reach it: the menu state and its panels, the
// create-room choices, the server list and the lobby's texts. The menu controller
// (r_MenuUIController, a level above the lobby) is this component; ConnectMenu and ServerChose
// find it through instance() without knowing its type, so the lobby depends on nothing above it.
// A newly created menu takes the slot and destroys the previous one.
#pragma once

#include "lobby/MenuState.h"
#include "lobby/OnlineRoom.h"
#include "platform/core/ComponentType.h"
#include "platform/net/Messages.h"

#include <string>

namespace brix {

class Engine;

class LobbyMenu : public Component {
public:
    struct Shared {
        ComponentRef<LobbyMenu> instance;
    };
    static LobbyMenu* instance(Engine& e);

    // The menu state, and the one panel switch: shows the panel group of a state.
    virtual MenuState menuState() const = 0;
    virtual void setMenuState(MenuState s) = 0;
    virtual void ShowState(MenuState s) = 0;

    // The create-room choices.
    virtual std::string GetPlayerName() const = 0;
    virtual std::string GetRoomName() const = 0;
    virtual lobby::RoomChoice roomChoice() const = 0;

    // The server list.
    virtual std::string searchText() const = 0;
    virtual void PopulateServerList(const net::RoomInfo& info, bool clearList) = 0;
    virtual void RefreshServers() = 0;
    virtual void ClearServers() = 0;

    // The lobby's texts: statistics and rank icon, room totals, why a room request failed.
    virtual void UpdateBottomTexts() = 0;
    virtual void GetPlayersRooms(int players, int rooms) = 0;
    virtual void ShowLobbyMessage(const std::string& text) = 0;

protected:
    // Called by the menu when it is created.
    void takeInstance();
};

} // namespace brix
