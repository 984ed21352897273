/*
 * Moves the client between regions and keeps the front end in step with the connection.
 * ConnectToRegion() starts a routine that waits for the old session to close and then requests the
 * new region; meanwhile a flag shared through the Engine tells other code that a change is
 * pending. update() polls the connection to show the lob object and fills in missing character
 * settings, while OnDisconnected() returns the menu to its connect state.
 */
#include "lobby/ServerChose.h"

#include "lobby/LobbyMenu.h"
#include "platform/core/Engine.h"
#include "platform/net/NetBinding.h"
#include "progression/PrefKeys.h"
#include "progression/m_PrefsHandler.h"

namespace brix {

void ServerChose::describe(ComponentType<ServerChose>& t) {
    t.field("GameVersion", &ServerChose::GameVersion)
        .field("lob", &ServerChose::lob)
        .field("CreateCharacterPanel", &ServerChose::CreateCharacterPanel)
        .field("playerTeam1", &ServerChose::playerTeam1)
        .field("playerTeam2", &ServerChose::playerTeam2)
        .field("playerZombie", &ServerChose::playerZombie)
        .message("us", &ServerChose::us)
        .message("eu", &ServerChose::eu)
        .message("au", &ServerChose::au)
        .message("asia", &ServerChose::asia)
        .message("jp", &ServerChose::jp)
        .message("ru", &ServerChose::ru)
        .message("ChangeServer", &ServerChose::ChangeServer)
        .message("OpenCharacterMenu", &ServerChose::OpenCharacterMenu)
        .message("CloseCharacterMenu", &ServerChose::CloseCharacterMenu)
        .message("OnDisconnected", &ServerChose::OnDisconnected);
}

// When no shared state exists yet, no change is pending.
bool ServerChose::regionChangePending(Engine& e) {
    const Shared* s = e.findLocal<Shared>();
    return s && s->regionChangePending;
}

void ServerChose::chooseserverondisconect(Engine& e) {
    if (NetBinding* b = NetBinding::of(e)) b->client().disconnect();
}

void ServerChose::awake() {
    NetBinding* b = NetBinding::of(engine());
    LobbyMenu* m = LobbyMenu::instance(engine());
    // A connection that is already up when this scene starts goes straight to the lobby panels.
    if (!b || !m || !b->client().isConnected()) return;
    m->ShowState(MenuState::Lobby);
}

void ServerChose::update() {
    NetBinding* b = NetBinding::of(engine());
    if (b && b->client().isConnected())
        if (GameObject* l = lob.get()) l->setActive(true);
    // Repeated on each update, but once the keys exist these calls only look them up.
    ensureTeamCharacter(1, playerTeam1);
    ensureTeamCharacter(2, playerTeam2);
    ensureTeamCharacter(3, playerZombie);
}

// With no character chosen for the team, the default becomes both chosen and owned. With another
// one already chosen, that choice stays and the default is only marked as owned if its key is
// missing. An existing owned value is not overwritten.
void ServerChose::ensureTeamCharacter(int team, const std::string& character) {
    PrefsStore& p = prefs();
    const std::string chosen = prefkeys::playerCharacter(team);
    const std::string owned = prefkeys::ownedCharacter(team, character);
    if (!m_PrefsHandler::HasKey(p, chosen)) {
        m_PrefsHandler::SetString(p, chosen, character);
        m_PrefsHandler::SetInt(p, owned, 1);
    }
    if (!m_PrefsHandler::HasKey(p, owned)) m_PrefsHandler::SetInt(p, owned, 1);
}

// A routine cut short never reaches its own reset, so without this the flag would stay set.
void ServerChose::onDisable() {
    // The routine ends with the component; the automatic connection may take over again.
    engine().local<Shared>().regionChangePending = false;
}

void ServerChose::ConnectToRegion(net::Region code) {
    NetBinding* b = NetBinding::of(engine());
    if (!b) return;
    b->client().connect(GameVersion);
    // A newer choice replaces the pending one; otherwise two routines could each disconnect the
    // client and request a different region.
    if (regionRoutine_) stopRoutine(regionRoutine_);
    engine().local<Shared>().regionChangePending = true;
    regionRoutine_ = startRoutine(RegionRoutine(code));
}

Routine ServerChose::RegionRoutine(net::Region code) {
    // The client is looked up afresh at each use, since the binding may be gone after a wait.
    auto client = [this]() -> net::RoomClient* {
        NetBinding* b = NetBinding::of(engine());
        return b ? &b->client() : nullptr;
    };
    co_await wait(0.3);
    if (client() && client()->state() != net::ClientState::Disconnected) {
        client()->disconnect();
        co_await wait(0.1);
    }
    // The old session may take longer than 0.1 s to close; a connection request before that is refused.
    auto closed = [client] { return !client() || client()->state() == net::ClientState::Disconnected; };
    co_await waitUntil(closed); // named before the wait: see Routine.h
    net::RoomClient* c = client();
    if (c && !c->connectToRegion(code, GameVersion))
        log().error("Cannot connect to region " + std::string(net::regionToken(code)) + ": " +
                    c->lastError());
    // Cleared even if the request was refused, so that a failed change does not hold back the
    // automatic connection.
    engine().local<Shared>().regionChangePending = false;
}

void ServerChose::OpenCharacterMenu() {
    if (GameObject* p = CreateCharacterPanel.get()) p->setActive(true);
}

void ServerChose::CloseCharacterMenu() {
    if (GameObject* p = CreateCharacterPanel.get()) p->setActive(false);
}

void ServerChose::OnDisconnected(int32_t) {
    // Showing the panels and recording the state are separate calls, so both are made. The server
    // list is emptied because its rooms came from the session that has ended.
    if (LobbyMenu* m = LobbyMenu::instance(engine())) {
        m->ShowState(MenuState::Connect);
        m->setMenuState(MenuState::Connect);
        m->ClearServers();
    }
    if (GameObject* l = lob.get()) l->setActive(false);
}

} // namespace brix
