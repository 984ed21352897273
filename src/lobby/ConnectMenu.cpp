// ConnectMenu: start-up, connection keeping, rank refresh, panels, the GUI pass and the
// connection callbacks. Rooms (list, creation, joining, map loading) are in ConnectMenuRooms.cpp.
#include "lobby/ConnectMenu.h"

#include "lobby/LobbyMenu.h"
#include "lobby/ServerChose.h"
#include "platform/core/Engine.h"
#include "platform/math/Mathf.h"
#include "platform/net/NetBinding.h"
#include "platform/ui/Gui.h"
#include "platform/ui/Screen.h"
#include "progression/PrefKeys.h"
#include "progression/RankRange.h"
#include "progression/m_PrefsHandler.h"

namespace brix {

// Ties string names to the fields and handlers for use from outside. Name and member are separate
// arguments, so renaming a member leaves its string as it was. Running state such as allRooms,
// Players and connectingToRoom is not registered.
void ConnectMenu::describe(ComponentType<ConnectMenu>& t) {
    t.field("timer", &ConnectMenu::timer)
        .field("guiSKin", &ConnectMenu::guiSKin)
        .field("blackScreen", &ConnectMenu::blackScreen)
        .field("top", &ConnectMenu::top)
        .field("RankTextures", &ConnectMenu::RankTextures)
        .field("Level", &ConnectMenu::Level)
        .field("MyLevel", &ConnectMenu::MyLevel)
        .field("DeletePrefs", &ConnectMenu::DeletePrefs)
        .field("m_RefreshServerTime", &ConnectMenu::m_RefreshServerTime)
        .field("ChangeToLobbyTime", &ConnectMenu::ChangeToLobbyTime)
        .message("Create", &ConnectMenu::Create)
        .message("GetRooms", &ConnectMenu::GetRooms)
        .message("GetRoomsWithFilter", &ConnectMenu::GetRoomsWithFilter)
        .message("OnJoinedRoom", &ConnectMenu::OnJoinedRoom)
        .message("OnJoinedLobby", &ConnectMenu::OnJoinedLobby)
        .message("OnLeftRoom", &ConnectMenu::OnLeftRoom)
        .message("OnJoinRoomFailed", &ConnectMenu::OnJoinRoomFailed)
        .message("OnCreateRoomFailed", &ConnectMenu::OnCreateRoomFailed)
        .message("OnPlayerEnteredRoom", &ConnectMenu::OnPlayerEnteredRoom)
        .message("OnConnectedToMaster", &ConnectMenu::OnConnectedToMaster)
        .message("OnDisconnected", &ConnectMenu::OnDisconnected);
}

// The reference lives in per-engine storage, so clients running side by side each find their own
// menu. The result is null until one has awoken.
ConnectMenu* ConnectMenu::instance(Engine& e) {
    return e.local<Shared>().instance.get();
}

// Null while the engine has no network binding, so callers test the result before using it.
net::RoomClient* ConnectMenu::client() const {
    NetBinding* b = NetBinding::of(engine());
    return b ? &b->client() : nullptr;
}

LobbyMenu* ConnectMenu::menu() const {
    return LobbyMenu::instance(engine());
}

// The brix:: prefix is needed: inside the class the plain name finds this member, which takes no
// argument, and hides the free function.
int ConnectMenu::maxLevel() const {
    return brix::maxLevel(Level);
}

void ConnectMenu::awake() {
    Shared& s = engine().local<Shared>();
    // The newest menu wins: an earlier one still alive is destroyed before this one takes its
    // place. The comparison keeps a menu from destroying itself.
    if (ConnectMenu* old = s.instance.get(); old && old != this) engine().destroy(old);
    s.instance = this;
    // The rank table is scene data: its range stays known after this scene, for late rewards.
    if (!Level.empty()) RankRange::in(engine()) = RankRange::of(Level);
}

void ConnectMenu::start() {
    m_PrefsHandler::AddInt(prefs(), prefkeys::GamePlays, 1);
    if (net::RoomClient* c = client()) {
        // Dispatch is paused when a joined room's map loads, so it has to be switched on again
        // here for callbacks to arrive.
        c->setDispatchPaused(false);
        // Back from the missions: this front end plays online.
        if (c->offlineMode()) c->setOfflineMode(false);
        allRooms = c->roomList();
    }
    input().cursorLock = CursorLockMode::None;
    input().cursorVisible = true;
    startRoutine(RefreshServersRoutine());
    if (DeletePrefs) m_PrefsHandler::DeleteAll(prefs());
    // Back from a match the client is still in the lobby, whose join this scene never saw.
    if (net::RoomClient* c = client(); c && c->inLobby()) startRoutine(ChangeToLobbyRoutine());
}

void ConnectMenu::update() {
    keepConnected();
    MyLevel = applyLevelRule(prefs(), Level, MyLevel);
}

// Runs every frame and acts only when the client is neither connected nor on its way into or out
// of a connection. The callbacks never reconnect; after a drop, this check does.
void ConnectMenu::keepConnected() {
    net::RoomClient* c = client();
    if (!c || c->isConnected()) return;
    using net::ConnectionState;
    ConnectionState s = c->connectionState();
    if (s == ConnectionState::Connecting || s == ConnectionState::InitializingApplication ||
        s == ConnectionState::Disconnecting)
        return;
    // A region change in progress connects on its own; connecting here would take its place.
    if (ServerChose::regionChangePending(engine())) return;
    c->connect(kGameVersion); // a refused attempt is simply repeated next frame
}

// Takes a fresh copy of the room list each fixed step, which the player and room totals are then
// counted from. The panels are applied even without a connection, so the menu keeps following its
// state offline.
void ConnectMenu::fixedUpdate() {
    net::RoomClient* c = client();
    if (c) allRooms = c->roomList();
    if (c && c->isConnected()) {
        if (LobbyMenu* m = menu()) {
            std::vector<net::RoomInfo> rooms = allRooms; // the menu may call back into GetRooms
            for (const net::RoomInfo& r : rooms)
                if (r.playerCount == 0) m->PopulateServerList(r, true);
        }
    }
    applyPanels();
}

// Shows again the state the menu already holds. As both the fixed step and the GUI pass call this,
// code that changes the menu state need not refresh the panels itself.
void ConnectMenu::applyPanels() {
    LobbyMenu* m = menu();
    if (!m) return;
    m->ShowState(m->menuState());
    m->UpdateBottomTexts();
}

// Counts from zero on each call, so repeated calls don't add up: rooms with 3, 0 and 5 players
// give Players 8 and Rooms 3, the empty room included.
void ConnectMenu::updateStatistics() {
    int players = 0;
    for (const net::RoomInfo& r : allRooms)
        players += r.playerCount;
    Players = players;
    Rooms = static_cast<int>(allRooms.size());
    if (LobbyMenu* m = menu()) m->GetPlayersRooms(Players, Rooms);
}

void ConnectMenu::onGUI() {
    updateStatistics();
    Gui& gui = Gui::of(engine());
    Screen& screen = Screen::of(engine());
    const float w = static_cast<float>(screen.width()), h = static_cast<float>(screen.height());
    net::RoomClient* c = client();
    const bool connected = c && c->isConnected();
    gui.setSkin(guiSKin);
    gui.setColor(Color::white());
    gui.setDepth(-2);
    gui.setEnabled(connected);
    gui.setColor(Color(1, 1, 1, 0.9f));
    gui.drawTexture({0, 0, w, h}, top);
    gui.setColor(Color::white());
    applyPanels();
    // A known connection problem takes the place of the plain waiting text. The box is centred: on
    // a 1280 by 720 screen it starts at x 440, y 345. The timer runs in both branches and is not
    // reset here, so it adds up over separate outages.
    if (!connected && c && !c->connectProblem().empty()) {
        gui.box({w / 2 - 200, h / 2 - 15, 400, 30}, c->connectProblem()); // a region without a server
        timer += time().deltaTime;
    } else if (!connected) {
        gui.box({w / 2 - 75, h / 2 - 15, 150, 30}, "Connecting...");
        timer += time().deltaTime;
    }
    // Drawn last, so that the fade lies over the background and the status box.
    drawFade();
}

void ConnectMenu::drawFade() {
    if (!connectingToRoom) return;
    Gui& gui = Gui::of(engine());
    Screen& screen = Screen::of(engine());
    fadeDir = 1;
    // Opacity rises by 15 per second and stops at 1: with a delta of 1/60 s each call adds 0.25,
    // so four calls from zero reach full cover.
    fadeValue = mathf::clamp(fadeValue + 15.0f * time().deltaTime, 0.0f, 1.0f);
    gui.setColor(Color(1, 1, 1, fadeValue));
    gui.drawTexture({0, 0, static_cast<float>(screen.width()), static_cast<float>(screen.height())},
                    blackScreen);
    gui.setColor(Color::white());
}

void ConnectMenu::showLobbyMessage(const std::string& text) {
    if (LobbyMenu* m = menu()) m->ShowLobbyMessage(text);
}

// Waits before the first refresh as well as between later ones. The interval is read anew each
// round, so a changed m_RefreshServerTime counts from the next wait.
Routine ConnectMenu::RefreshServersRoutine() {
    for (;;) {
        co_await wait(m_RefreshServerTime);
        if (LobbyMenu* m = menu()) m->RefreshServers();
        log().info("Servers Refreshed From Connect()");
    }
}

Routine ConnectMenu::ChangeToLobbyRoutine() {
    co_await wait(ChangeToLobbyTime);
    // A disconnection in the meantime has sent the menu back to the region choice.
    net::RoomClient* c = client();
    // The client is looked up after the wait, not before, because the connection may have changed
    // while the routine was suspended.
    if (!c || !c->inLobby()) co_return;
    if (LobbyMenu* m = menu()) m->setMenuState(MenuState::Lobby);
}

void ConnectMenu::OnJoinedLobby() {
    log().info("Joined master server");
    // The scene's start can launch the same routine when the client is already in the lobby. Two
    // running at once do no more than set the same menu state twice.
    startRoutine(ChangeToLobbyRoutine());
}

void ConnectMenu::OnConnectedToMaster() {
    log().info("Connected to the room service");
    net::RoomClient* c = client();
    // A client that still counts as in a room at this point leaves it. Clearing connectingToRoom
    // afterwards stops the fade from being drawn.
    if (c && c->inRoom()) c->leaveRoom();
    connectingToRoom = false;
}

void ConnectMenu::OnPlayerEnteredRoom(PlayerRef player) {
    log().info("Room service: player " + std::to_string(player.actor) + " entered the room");
}

// Only logs the cause, which arrives as a plain integer and is cast back to the enum for its name.
void ConnectMenu::OnDisconnected(int32_t cause) {
    log().info(std::string("Disconnected from the room service: ") +
               net::disconnectCauseName(static_cast<net::DisconnectCause>(cause)));
}

void ConnectMenu::OnLeftRoom() {
    connectingToRoom = false;
}

} // namespace brix
