// The match manager's team bookkeeping (the per-team passes that fill the scoreboard and count
// the teams, the join-button states) and what it reads from the room's tables: the tables are
// read again when the service reports a change or this manager wrote one, and the passes run
// after a change of what they depend on.
#include "match/MatchRules.h"
#include "match/RoomMultiplayerMenu.h"
#include "match/RoomTables.h"
#include "match/r_GameUIController.h"
#include "platform/core/Engine.h"

namespace brix {

using namespace lobby;

// ---------------------------------------------------------------- team passes

void RoomMultiplayerMenu::GameModeControls() {
    for (TeamTitles title : match::teamPasses(gameMode)) {
        switch (title) {
        case TeamTitles::Team1:
            TeamOneControl();
            break;
        case TeamTitles::Team2:
            TeamTwoControl();
            break;
        case TeamTitles::TeamZombies:
            TeamThreeControl();
            break;
        case TeamTitles::Spectators:
            TeamSpectatorsControl();
            break;
        }
    }
}

void RoomMultiplayerMenu::TeamOneControl() {
    teamPass(TeamTitles::Team1, team_1.teamName, &shared(engine()).teamnumb1);
}
void RoomMultiplayerMenu::TeamTwoControl() {
    teamPass(TeamTitles::Team2, team_2.teamName, &shared(engine()).teamnumb2);
}
void RoomMultiplayerMenu::TeamThreeControl() {
    teamPass(TeamTitles::TeamZombies, team_3.teamName, &shared(engine()).teamnumb3);
}
void RoomMultiplayerMenu::TeamSpectatorsControl() {
    teamPass(TeamTitles::Spectators, TeamNames::Spectators, nullptr);
}

void RoomMultiplayerMenu::teamPass(TeamTitles title, const std::string& teamName, int* count) {
    if (count) *count = 0;
    r_GameUIController* hud = r_GameUIController::instance(engine());
    std::vector<PlayerRef> members = r_GameUIController::GetPlayersInTeam(engine(), teamName, allPlayers);
    for (PlayerRef p : members) {
        if (count) ++*count;
        if (hud) hud->ControlContentItem(title, p, teamName);
    }
}

bool RoomMultiplayerMenu::isFree() const {
    net::RoomClient* c = client();
    return freeIn(c ? match::localTeamName(*c) : std::string());
}

// Each frame: the body can go at any moment and a pressed button turns itself off, so the
// states are set again from the last counts and this player's team as last reported.
void RoomMultiplayerMenu::CheckTeamsCount() {
    r_GameUIController* hud = r_GameUIController::instance(engine());
    if (!hud || !client()) return;
    readTables();
    const Shared& s = shared(engine());
    match::TeamButtons b = match::teamButtonStates(gameMode, myTeam_, freeIn(myTeam_), s.teamnumb1,
                                                   s.teamnumb2, s.teamnumb3, offlineRoom_);
    auto apply = [](const ComponentRef<Button>& button, std::optional<bool> on) {
        if (on && button) button->interactable = *on;
    };
    apply(hud->m_JoinTeam1Button, b.team1);
    apply(hud->m_JoinTeam2Button, b.team2);
    apply(hud->m_JoinTeam3Button, b.team3);
}

bool RoomMultiplayerMenu::teamsNeedPass(const r_GameUIController* hud) const {
    return teamsDirty_ || passedHud_.get() != hud || (hud && hud->rowsGeneration() != passedRows_);
}

// ---------------------------------------------------------------- the room's tables

void RoomMultiplayerMenu::readTables() {
    net::RoomClient* c = client();
    if (localDirty_) {
        localDirty_ = false;
        myTeam_ = c ? match::localTeamName(*c) : std::string();
        myKills_ = c ? match::intProperty(match::localProperties(*c), PlayerProps::Kills) : std::nullopt;
    }
    if (roomDirty_) {
        roomDirty_ = false;
        const net::ClientRoom* room = c ? c->room() : nullptr;
        roomMode_ =
            room ? match::stringProperty(room->properties(), RoomProps::GameMode).value_or(std::string())
                 : std::string();
        scoresDirty_ = true;
    }
}

// This manager wrote the local player's table: what it reads from there is read again (the
// service reports the change only when its echo comes back).
void RoomMultiplayerMenu::localTableChanged() {
    localDirty_ = listDirty_ = teamsDirty_ = true;
}

// Both tables may differ from what was read: after this manager's writes to the room, a refused
// write, or leaving the room.
void RoomMultiplayerMenu::tablesChanged() {
    localTableChanged();
    roomDirty_ = true;
}

void RoomMultiplayerMenu::OnPlayerEnteredRoom() {
    listDirty_ = teamsDirty_ = true;
}

void RoomMultiplayerMenu::OnPlayerLeftRoom() {
    listDirty_ = teamsDirty_ = true;
}

void RoomMultiplayerMenu::OnPlayerNicknameChanged() {
    listDirty_ = teamsDirty_ = true;
}

void RoomMultiplayerMenu::OnPlayerPropertiesUpdate(const net::PropertiesUpdate& change) {
    if (change.has(PlayerProps::Kills)) listDirty_ = true;
    if (change.has(PlayerProps::TeamName)) teamsDirty_ = true;
    if (change.player == localPlayer_) localDirty_ = true;
}

void RoomMultiplayerMenu::OnRoomPropertiesUpdate() {
    roomDirty_ = true;
}

} // namespace brix
