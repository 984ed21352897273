/*
 * Takes harness clients from loading "Main" to the lobby menu, and from there through the create
 * panel into a room. Every wait steps all clients together until a condition holds or the frames
 * run out, so time also passes for clients that are not being driven. Menu input goes through a
 * MenuPilot, whose problem text becomes the reason reported for a refused choice.
 */
#include "support/FrontEnd.h"

#include "lobby/MenuState.h"
#include "menus/r_DropdownController.h"

namespace brix::test {

Harness::Options frontEndOptions(int clients) {
    Harness::Options o;
    o.clients = clients;
    o.dataDir = frontEndDataDir();
    return o;
}

void loadOnAll(Harness& h, const std::string& scene) {
    // All loads are requested before the one shared step, so no client runs a frame ahead of the
    // others.
    for (int i = 0; i < h.size(); ++i)
        h.engine(i).loadScene(scene);
    h.step();
}

bool inLobbyMenu(Harness& h, int i) {
    r_MenuUIController* m = menuOf(h, i);
    // There may be no menu yet while the scene is loading; that counts as not in the lobby, so
    // waiting simply goes on.
    return m && m->m_State == MenuState::Lobby;
}

bool enterLobby(Harness& h, int maxFrames) {
    loadOnAll(h, "Main");
    return h.stepUntil(
        [&] {
            for (int i = 0; i < h.size(); ++i)
                if (!inLobbyMenu(h, i)) return false;
            return true;
        },
        maxFrames);
}

bool openCreatePanel(Harness& h, int i) {
    MenuPilot pilot(h.engine(i));
    if (!pilot.openCreatePanel()) return false;
    return h.stepUntil(
        [&] {
            // Looked up again on each check because the drop-down may not exist yet. The panel
            // counts as ready once the menu also holds a game mode.
            r_DropdownController* dd = r_DropdownController::instance(h.engine(i));
            return dd && dd->isActiveAndEnabled() && menuOf(h, i) && !menuOf(h, i)->m_GameMode.empty();
        },
        10);
}

bool createRoomFromMenu(Harness& h, int i, const RoomChoice& c, std::string* problem) {
    MenuPilot pilot(h.engine(i));
    auto failed = [&](const std::string& why) {
        if (problem) *problem = why;
        return false;
    };
    if (!openCreatePanel(h, i)) return failed("create panel: " + pilot.problem());
    if (!c.mode.empty() && !pilot.chooseMode(c.mode)) return failed(pilot.problem());
    if (!c.map.empty() && !pilot.chooseMap(c.map)) return failed(pilot.problem());
    if (c.players > 0 && !pilot.choosePlayers(c.players)) return failed(pilot.problem());
    // Zero bots is a real choice, so "left as shown" is -1 here, while for players and kills it is
    // 0.
    if (c.bots >= 0 && !pilot.chooseBots(c.bots)) return failed(pilot.problem());
    if (c.kills > 0 && !pilot.chooseKillLimit(c.kills)) return failed(pilot.problem());
    if (!c.roomName.empty() && !pilot.typeRoomName(c.roomName)) return failed(pilot.problem());
    if (!c.password.empty() && !pilot.typeRoomPassword(c.password)) return failed(pilot.problem());
    if (!pilot.pressContinue()) return failed(pilot.problem());
    // Pressing continue does not put the client in the room at once, so up to 50 frames are
    // allowed for it.
    if (!h.stepUntil([&] { return h.room(i).inRoom(); }, 50)) return failed("not in the room after continue");
    return true;
}

bool waitForEntry(Harness& h, int i, const std::string& roomName, int maxFrames) {
    MenuPilot pilot(h.engine(i));
    return h.stepUntil([&] { return pilot.serverEntry(roomName) != nullptr; }, maxFrames);
}

} // namespace brix::test
