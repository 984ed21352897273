// The set-up, spawning and leaving part of the match manager; the team bookkeeping is in
// RoomMultiplayerMenuTeams.cpp and scoring in RoomMultiplayerMenuScoring.cpp.
#include "match/RoomMultiplayerMenu.h"

#include "match/MatchRules.h"
#include "match/RoomTables.h"
#include "match/r_GameUIController.h"
#include "platform/ads/AdService.h"
#include "platform/core/Engine.h"
#include "platform/net/NetBinding.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/Image.h"
#include "progression/PrefKeys.h"
#include "progression/m_PrefsHandler.h"

namespace brix {

using namespace lobby;
using match::roomClient;

void RoomMultiplayerMenu::describe(ComponentType<RoomMultiplayerMenu>& t) {
    t.field("audioZombieMode", &RoomMultiplayerMenu::audioZombieMode)
        .field("audioTdmDm", &RoomMultiplayerMenu::audioTdmDm)
        .field("limitAiInYouVsBots", &RoomMultiplayerMenu::limitAiInYouVsBots)
        .field("aiPool", &RoomMultiplayerMenu::aiPool)
        .field("roomCamera", &RoomMultiplayerMenu::roomCamera)
        .field("Playerfind", &RoomMultiplayerMenu::Playerfind)
        .field("team_1", &RoomMultiplayerMenu::team_1)
        .field("team_2", &RoomMultiplayerMenu::team_2)
        .field("team_3", &RoomMultiplayerMenu::team_3)
        .field("team_1_Color", &RoomMultiplayerMenu::team_1_Color)
        .field("team_2_Color", &RoomMultiplayerMenu::team_2_Color)
        .field("team_3_Color", &RoomMultiplayerMenu::team_3_Color)
        .field("updateRate", &RoomMultiplayerMenu::updateRate)
        .field("maxAi", &RoomMultiplayerMenu::maxAi)
        .field("HitMarker", &RoomMultiplayerMenu::HitMarker)
        .field("AISpawnPoints", &RoomMultiplayerMenu::AISpawnPoints)
        .field("playerTeam1", &RoomMultiplayerMenu::playerTeam1)
        .field("playerTeam2", &RoomMultiplayerMenu::playerTeam2)
        .field("timeBetweenAiSpawns", &RoomMultiplayerMenu::timeBetweenAiSpawns)
        .message("OnLeftRoom", &RoomMultiplayerMenu::OnLeftRoom)
        .message("OnDisconnected", &RoomMultiplayerMenu::OnDisconnected)
        .message("OnPropertyChangeFailed", &RoomMultiplayerMenu::OnPropertyChangeFailed)
        .message("OnPlayerEnteredRoom", &RoomMultiplayerMenu::OnPlayerEnteredRoom)
        .message("OnPlayerLeftRoom", &RoomMultiplayerMenu::OnPlayerLeftRoom)
        .message("OnPlayerNicknameChanged", &RoomMultiplayerMenu::OnPlayerNicknameChanged)
        .message("OnPlayerPropertiesUpdate", &RoomMultiplayerMenu::OnPlayerPropertiesUpdate)
        .message("OnRoomPropertiesUpdate", &RoomMultiplayerMenu::OnRoomPropertiesUpdate)
        .message(LocalMessages::SetMaxAi, &RoomMultiplayerMenu::SetMaxAi)
        .rpc(RemoteCalls::DMWin, &RoomMultiplayerMenu::DMWin)
        .rpc(RemoteCalls::RPCClearAllowed, &RoomMultiplayerMenu::RPCClearAllowed)
        .rpc(RemoteCalls::RPCSetAllowedWeapons, &RoomMultiplayerMenu::RPCSetAllowedWeapons);
    describeBots(t);
}

RoomMultiplayerMenu::Shared& RoomMultiplayerMenu::shared(Engine& e) {
    return e.local<Shared>();
}

RoomMultiplayerMenu* RoomMultiplayerMenu::instance(Engine& e) {
    return shared(e).instance.get();
}

net::RoomClient* RoomMultiplayerMenu::client() const {
    return roomClient(engine());
}

// ---------------------------------------------------------------- creation and start

void RoomMultiplayerMenu::awake() {
    AdService::of(engine()).initialize();
    net::RoomClient* c = client();
    const net::ClientRoom* room = c ? c->room() : nullptr;
    const net::PropertyTable none;
    const net::PropertyTable& props = room ? room->properties() : none;
    offlineRoom_ = room && room->isOffline();
    if (room) localPlayer_ = room->local();

    gameMode = match::stringProperty(props, RoomProps::GameMode).value_or("");
    Shared& s = shared(engine());
    if (RoomMultiplayerMenu* older = s.instance.get(); older && older != this) engine().destroy(older);
    s.instance = this;

    // The front end paused the dispatch for the scene load.
    if (c) c->setDispatchPaused(false);
    if (c && c->isMasterClient()) HandleMaster();

    isPaused = true;
    resolutions = Screen::of(engine()).resolutions();
    resolutionIndex = (static_cast<int>(resolutions.size()) - 1) / 2;
    enableHelper = engine().findWithTag("EnableHelper");

    team_1.teamName = TeamNames::Team1;
    team_2.teamName = TeamNames::Team2;
    team_3.teamName = TeamNames::Zombie;
    team_1_Color = Color(1.0f, 0.92156863f, 0.015686275f, 1.0f);
    team_2_Color = Color(0.0f, 1.0f, 0.0f, 1.0f);
    team_3_Color = Color(0.5f, 0.5f, 0.5f, 1.0f);

    if (auto bots = match::byteProperty(props, offlineRoom_ ? RoomProps::MaxBots : RoomProps::MaxZombies))
        maxAi = *bots;
    if (gameMode != GameModes::GunGame)
        if (auto limit = match::intProperty(props, RoomProps::RoundKills)) RoundKills = *limit;
    if (offlineRoom_) {
        mapUID = match::stringProperty(props, RoomProps::MapUID).value_or("");
        nextMapUID = match::stringProperty(props, RoomProps::NextMapUID).value_or("");
    }

    if (c && room) {
        match::setLocalProperty(*c, PlayerProps::TeamName, Value(TeamNames::Spectators));
        resetCounters(*c);
    }
    SetupAllowedWeapons();
    startRoutine(DelayActions());
}

Routine RoomMultiplayerMenu::DelayActions() {
    delayAction = true;
    co_await wait(0.3);
    delayAction = false;
}

void RoomMultiplayerMenu::start() {
    if (r_GameUIController* hud = r_GameUIController::instance(engine())) hud->SetupGameMode(gameMode);
    if (AISpawnPoints.empty())
        for (GameObject* o : engine().findObjectsWithTag("waveSpawn"))
            AISpawnPoints.emplace_back(o);
    if (std::optional<bool> fog = match::sceneFog(gameMode)) ApplySceneFog(*fog);
    if (gameMode == GameModes::GunGame) SetupGunGame();
}

// Seams, each called where its behaviour belongs in the frame: the full-screen key and the
// pause gating of the body will run here each frame. The bot set-up and top-up are in
// RoomMultiplayerMenuBots.cpp.
void RoomMultiplayerMenu::ApplyPauseEffects() {}
void RoomMultiplayerMenu::ApplySceneFog(bool fog) {
    RenderSettings::of(engine()).fog = fog;
}

// ---------------------------------------------------------------- each frame

void RoomMultiplayerMenu::update() {
    if (!isLeaving) {
        PopulateBots();
        ApplyPauseEffects();
        refreshPing();
    }
    readTables();
    r_GameUIController* hud = r_GameUIController::instance(engine());
    // The service tells every other client of this player's new nickname, not this one.
    if (net::RoomClient* c = client(); c && c->nickname() != myNickname_) {
        myNickname_ = c->nickname();
        listDirty_ = teamsDirty_ = true;
        if (hud) hud->OnPlayerNicknameChanged(localPlayer_);
    }
    // The team lists and counts follow the member list and the members' teams, so the passes run
    // when one of those changed (or the last pass changed the scoreboard), not every frame.
    if (teamsNeedPass(hud)) {
        teamsDirty_ = false;
        passedHud_ = hud;
        passedRows_ = hud ? hud->rowsGeneration() : 0;
        GameModeControls();
    }
    showScores(hud);
    CheckTeamsCount();
}

// After the frame's updates: the menu key opens the in-match menu (pausing the player) or
// closes it again.
void RoomMultiplayerMenu::lateUpdate() {
    if (!input().getKeyDown(kMenuKey)) return;
    isPaused = !isPaused;
    if (r_GameUIController* hud = r_GameUIController::instance(engine()))
        if (hud->m_MainMenuTab) hud->m_MainMenuTab->setActive(isPaused);
}

void RoomMultiplayerMenu::refreshPing() {
    net::RoomClient* c = client();
    if (!c || !c->inRoom()) return;
    double now = time().time;
    if (!(updateRate > 0.0f)) {
        // A period of zero would never end the loop below: publish once a frame instead.
        match::setLocalProperty(*c, PlayerProps::Ping, Value(int32_t(c->roundTripMs())));
        return;
    }
    if (nextUpdateTime < now - updateRate) nextUpdateTime = now - time().deltaTime;
    while (nextUpdateTime < now) {
        match::setLocalProperty(*c, PlayerProps::Ping, Value(int32_t(c->roundTripMs())));
        nextUpdateTime += updateRate;
    }
}

// ---------------------------------------------------------------- teams and spawning

void RoomMultiplayerMenu::SpawnPlayer(const std::string& teamName) {
    NetBinding* net = NetBinding::of(engine());
    net::RoomClient* c = client();
    if (Player && net) {
        net->destroy(Player.get());
        Player.reset(); // gone at the end of this frame
    }
    if (!c || !c->inRoom()) return;
    if (enableHelper) enableHelper->setActive(true);
    match::setLocalProperty(*c, PlayerProps::TeamName, Value(teamName));
    localTableChanged();

    const AllTeams* team = nullptr;
    std::string character;
    TeamTitles title = TeamTitles::Spectators;
    PrefsStore& store = prefs();
    if (teamName == team_1.teamName) {
        team = &team_1;
        title = TeamTitles::Team1;
        character = offlineRoom_ ? playerTeam1 : m_PrefsHandler::GetString(store, prefkeys::Player1);
    } else if (teamName == team_2.teamName) {
        team = &team_2;
        title = TeamTitles::Team2;
        character = offlineRoom_ ? playerTeam2 : m_PrefsHandler::GetString(store, prefkeys::Player2);
    } else if (teamName == team_3.teamName) {
        team = &team_3;
        title = TeamTitles::TeamZombies;
        character = m_PrefsHandler::GetString(store, prefkeys::Player3);
    }
    if (team && net) {
        if (team->spawnPoints.empty()) {
            log().error("No spawn point for team '" + teamName + "' on this map");
        } else {
            const ObjectRef& point =
                team->spawnPoints[size_t(random().range(0, int(team->spawnPoints.size())))];
            Vec3 pos = point ? point->transform().position() : Vec3::zero();
            Quat rot = point ? point->transform().rotation() : Quat::identity();
            Player = net->spawn(teamBodyResource(title, character), pos, rot);
            // The body's character data (skins) will take the stored character name here.
            if (Player) Player->setName(c->nickname());
        }
    }
    if (roomCamera) roomCamera->setActive(false);
    if (r_GameUIController* hud = r_GameUIController::instance(engine()))
        if (hud->m_MainMenuTab) hud->m_MainMenuTab->setActive(false);
}

void RoomMultiplayerMenu::SwapTeams(const std::string& teamName) {
    net::RoomClient* c = client();
    if (c) {
        match::setLocalProperty(*c, PlayerProps::TeamName, Value(teamName));
        localTableChanged();
    }
    // The body shows the change as a death and respawns in the new team.
    if (Player) Player->sendMessage(LocalMessages::SwapTeams);
}

void RoomMultiplayerMenu::JoinTeam(TeamTitles teamTitles) {
    std::string joined;
    switch (teamTitles) {
    case TeamTitles::TeamZombies:
        joined = "battle";
        break;
    case TeamTitles::Team1:
        joined = team_1.teamName;
        break;
    case TeamTitles::Team2:
        joined = team_2.teamName;
        break;
    case TeamTitles::Spectators:
        return;
    }
    isPaused = false;
    if (GameObject* network = engine().findWithTag("Network"))
        network->sendMessage(LocalMessages::PlayerJoinedTeam, Value(joined));
}

// ---------------------------------------------------------------- leaving

void RoomMultiplayerMenu::LeaveRoom() {
    net::RoomClient* c = client();
    if (!c || !c->isConnected()) return;
    isPaused = false;
    if (offlineRoom_) {
        isLeaving = true;
        c->leaveRoom();
        input().cursorLock = CursorLockMode::None;
        input().cursorVisible = true;
        return;
    }
    if (const net::ClientRoom* room = c->room(); room && c->isMasterClient()) {
        // Hand the master role to the next member in the service's order before going.
        std::vector<PlayerRef> members = match::activeMembers(*c);
        if (members.size() > 1) {
            size_t me = 0;
            while (me < members.size() && members[me] != room->local())
                ++me;
            c->setMasterClient(members[(me + 1) % members.size()]);
        }
    }
    c->leaveRoom();
}

void RoomMultiplayerMenu::OnLeftRoom() {
    tablesChanged();
    isPaused = false;
    if (roomCamera) roomCamera->setActive(true);
    if (!returning_) startRoutine(ReturnToScene(offlineRoom_ ? "MainSP" : "Main"));
}

void RoomMultiplayerMenu::OnDisconnected(int32_t cause) {
    tablesChanged();
    // The service reports the cause, not a member: the one who is gone is this client.
    if (r_GameUIController* hud = r_GameUIController::instance(engine()))
        hud->RemovePlayerFromList(localPlayer_);
    input().cursorLock = CursorLockMode::None;
    input().cursorVisible = true;
    log().info(std::string("Disconnected from the room service: ") +
               net::disconnectCauseName(static_cast<net::DisconnectCause>(cause)));
    isPaused = false;
    if (!returning_) startRoutine(ReturnToScene(offlineRoom_ ? "MainSP" : "Main"));
}

Routine RoomMultiplayerMenu::ReturnToScene(std::string scene) {
    returning_ = true;
    if (net::RoomClient* c = client()) c->setDispatchPaused(true);
    co_await wait(1.0);
    // Loading runs in the background over the next frame (the engine has no priority to raise).
    std::shared_ptr<SceneLoad> op = engine().loadSceneAsync(scene);
    input().cursorLock = CursorLockMode::None;
    input().cursorVisible = true;
    // A named predicate: GCC 12 releases a lambda temporary in a co_await expression once too
    // often, which frees the load's state when the scene change destroys this routine.
    std::function<bool()> loaded = [op] { return op->isDone; };
    co_await waitUntil(loaded);
}

void RoomMultiplayerMenu::OnPropertyChangeFailed(const net::PropertyChangeFailure& failure) {
    // A refused write leaves the local copy equal to the service's: read it again.
    tablesChanged();
    net::RoomClient* c = client();
    if (!c) return;
    // The room's table, or this player's own (its counters); another player's is none of ours.
    const bool localTable = failure.table.valid();
    if (localTable && failure.table != c->localPlayer()) return;
    scores_.onRefused(*c, failure.code, failure.keys, log(), localTable);
}

} // namespace brix
