// Test helpers for the online front end: put harness clients into "Main" and wait for their
// lobby, and reach a client's menu, its pilot and its connection controller.
#pragma once

#include "lobby/ConnectMenu.h"
#include "menus/MenuPilot.h"
#include "menus/r_MenuUIController.h"
#include "support/FrontEndData.h"
#include "support/Harness.h"

#include <string>

namespace brix::test {

// n clients on the front-end test data (placeholder maps), fresh stores.
Harness::Options frontEndOptions(int clients);
// Loads `scene` on every client in the same frame.
void loadOnAll(Harness& h, const std::string& scene);
// Loads "Main" on every client and steps until every menu shows the lobby; false on a timeout.
bool enterLobby(Harness& h, int maxFrames = 600);
bool inLobbyMenu(Harness& h, int i);

inline r_MenuUIController* menuOf(Harness& h, int i) {
    return r_MenuUIController::instance(h.engine(i));
}
inline ConnectMenu* lobbyOf(Harness& h, int i) {
    return ConnectMenu::instance(h.engine(i));
}

// Client i opens the create panel and waits for it (and its mode drop-down) to be up.
bool openCreatePanel(Harness& h, int i);
// Client i creates a room from the panel with these choices (empty: left as shown) and waits
// until it is in the room; false with the pilot's problem on the way.
struct RoomChoice {
    std::string mode, map, roomName, password;
    int players = 0, bots = -1, kills = 0;
};
bool createRoomFromMenu(Harness& h, int i, const RoomChoice& c, std::string* problem = nullptr);
// Steps until client i's server list shows `roomName`.
bool waitForEntry(Harness& h, int i, const std::string& roomName, int maxFrames = 400);

} // namespace brix::test
