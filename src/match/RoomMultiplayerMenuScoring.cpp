// The scoring half of the match manager: the ranked player list, the win checks of each mode,
// the round result, the round end and restart, the score display and the exact team-score
// increment. There is no referee: every client judges the shared tables itself.
#include "match/MatchRules.h"
#include "match/RoomMultiplayerMenu.h"
#include "match/RoomTables.h"
#include "match/r_GameUIController.h"
#include "platform/core/Engine.h"
#include "platform/net/NetBinding.h"
#include "progression/PrefKeys.h"
#include "progression/m_PrefsHandler.h"
#include "util/Audio.h"

namespace brix {

using namespace lobby;

// ---------------------------------------------------------------- each physics step

// The ranked list, the mode and the scores come from the room's tables: each is read again here
// only after the service reported a change of what it depends on.
void RoomMultiplayerMenu::resetCounters(net::RoomClient& c) {
    // Separate writes, as every client of the room sees them.
    match::setLocalProperty(c, PlayerProps::Kills, Value(int32_t(0)));
    match::setLocalProperty(c, PlayerProps::Deaths, Value(int32_t(0)));
    if (c.isMasterClient())
        for (int team = 1; team <= 3; ++team)
            match::setRoomProperty(c, match::teamScoreKey(team), Value(int32_t(0)));
    tablesChanged();
}

void RoomMultiplayerMenu::fixedUpdate() {
    net::RoomClient* c = client();
    if (gameMode.empty() || !c || !c->isConnected()) return;
    readTables();
    if (listDirty_ && match::playerListRefreshes(gameMode, isPaused)) refreshPlayerList();
    if (!delayAction && !roundEnded) checkWins();
    if (scoresDirty_) copyScores();
}

// Every active member in the service's order, ranked by kills. The result depends only on the
// members and their kills, so it is rebuilt when one of those changed.
void RoomMultiplayerMenu::refreshPlayerList() {
    listDirty_ = false;
    net::RoomClient& c = *client();
    ranking_.clear();
    if (const net::ClientRoom* room = c.room())
        for (const net::RoomMember& m : room->members())
            if (!m.inactive)
                ranking_.emplace_back(m.player, match::intProperty(m.properties, PlayerProps::Kills));
    match::rankByKills(ranking_, [](const std::pair<PlayerRef, std::optional<int>>& e) { return e.second; });
    bool same = ranking_.size() == allPlayers.size();
    for (size_t i = 0; same && i < ranking_.size(); ++i)
        same = ranking_[i].first == allPlayers[i];
    if (!same) {
        allPlayers.clear();
        for (const auto& e : ranking_)
            allPlayers.push_back(e.first);
        teamsDirty_ = true;
    }
    if (!allPlayers.empty()) leadingPlayer = match::memberNickname(c, allPlayers.front());
}

void RoomMultiplayerMenu::checkWins() {
    net::RoomClient& c = *client();
    if (!c.room()) return;
    const std::string& mode = roomMode_;
    bool freeForAll = offlineRoom_ ? mode == GameModes::DM : match::isFreeForAll(mode);
    if (!offlineRoom_ && mode == GameModes::TDM) {
        if (team1Score >= RoundKills || team2Score >= RoundKills) TDMWin();
        return;
    }
    if (!offlineRoom_ && mode == GameModes::Zombies) {
        if (team1Score >= RoundKills || team3Score >= RoundKills) ZombieWin();
        return;
    }
    if (!freeForAll) return;
    if (!myKills_ || *myKills_ < RoundKills) return;
    // Every member at the limit is announced; the first call ends the round here at once.
    std::vector<PlayerRef> members = allPlayers;
    for (PlayerRef p : members) {
        const net::PropertyTable* t = match::memberProperties(c, p);
        if (!t) continue;
        std::optional<std::string_view> team = match::stringProperty(*t, PlayerProps::TeamName);
        std::optional<int> kills = match::intProperty(*t, PlayerProps::Kills);
        if (!team || *team == TeamNames::Spectators || !kills || *kills < RoundKills) continue;
        if (NetBinding* net = NetBinding::of(engine()))
            net->rpc(&gameObject(), RemoteCalls::DMWin, net::RpcTarget::All,
                     {Value(std::string(match::memberNickname(c, p)))});
    }
    if (!offlineRoom_ && c.isMasterClient()) c.setRoomOpen(false);
}

void RoomMultiplayerMenu::copyScores() {
    scoresDirty_ = false;
    net::RoomClient& c = *client();
    const net::ClientRoom* room = c.room();
    if (!room) return;
    const net::PropertyTable& p = room->properties();
    if (auto v = match::intProperty(p, RoomProps::Team1Score)) team1Score = *v;
    if (auto v = match::intProperty(p, RoomProps::Team2Score)) team2Score = *v;
    if (auto v = match::intProperty(p, RoomProps::Team3Score)) team3Score = *v;
}

// ---------------------------------------------------------------- round results

void RoomMultiplayerMenu::TDMWin() {
    teamRoundEnd(team2Score, team_2);
}

void RoomMultiplayerMenu::ZombieWin() {
    teamRoundEnd(team3Score, team_3);
}

void RoomMultiplayerMenu::teamRoundEnd(int otherScore, const AllTeams& other) {
    match::TeamRoundResult r = match::teamRoundResult(team1Score, otherScore, RoundKills);
    if (r != match::TeamRoundResult::NoWinner) {
        const std::string& winner =
            r == match::TeamRoundResult::FirstTeamWins ? team_1.teamName : other.teamName;
        net::RoomClient* c = client();
        countResult(c && match::localTeamName(*c) == winner);
    }
    RoundEnd("");
}

void RoomMultiplayerMenu::DMWin(const std::string& winner) {
    net::RoomClient* c = client();
    countResult(offlineRoom_ || (c && c->nickname() == winner));
    RoundEnd(winner);
}

void RoomMultiplayerMenu::countResult(bool won) {
    if (Audio* audio = Audio::instance(engine()))
        audio->PlaySound(won ? audio->WinSound : audio->LoseSound, 1.0f, Vec3::zero());
    PrefsStore& store = prefs();
    if (won) {
        Win = m_PrefsHandler::GetInt(store, prefkeys::Win);
        m_PrefsHandler::SetInt(store, prefkeys::Win, Win + 1);
    } else {
        Lose = m_PrefsHandler::GetInt(store, prefkeys::Lose);
        m_PrefsHandler::SetInt(store, prefkeys::Lose, Lose + 1);
    }
    if (r_GameUIController* hud = r_GameUIController::instance(engine())) {
        hud->ShowWin(won);
        hud->ShowLose(!won);
    }
}

void RoomMultiplayerMenu::RoundEnd(const std::string& /*winner*/) {
    if (roundEnded) return;
    if (r_GameUIController* hud = r_GameUIController::instance(engine()))
        hud->CheckIfMenuOpenOnRestartOrDie();
    roundEnded = true;
    isPaused = false;
    startRoutine(RoundEndRoutine());
}

Routine RoomMultiplayerMenu::RoundEndRoutine() {
    if (offlineRoom_ && match::isFreeForAll(gameMode)) {
        PrefsStore& store = prefs();
        // This mission is completed; the next one is unlocked, but a next mission that was
        // already played keeps its state (writing false again would take its completion away).
        if (!mapUID.empty()) m_PrefsHandler::SetBool(store, mapUID, true);
        if (!nextMapUID.empty() && !m_PrefsHandler::HasKey(store, nextMapUID))
            m_PrefsHandler::SetBool(store, nextMapUID, false);
    }
    co_await wait(5.0);
    startRoutine(Restart());
}

Routine RoomMultiplayerMenu::Restart() {
    net::RoomClient* c = client();
    if (offlineRoom_) {
        input().cursorLock = CursorLockMode::None;
        input().cursorVisible = true;
        LeaveRoom();
        co_return;
    }
    if (c) resetCounters(*c);
    if (Player)
        if (NetBinding* net = NetBinding::of(engine())) {
            net->destroy(Player.get());
            Player.reset();
        }
    isPaused = false;
    co_await wait(0.4);
    c = client();
    std::string team(c ? match::localTeamName(*c) : std::string_view());
    if (team != TeamNames::Spectators) SpawnPlayer(team);
    roundEnded = false;
    if (c && c->isMasterClient()) c->setRoomOpen(true);
    if (r_GameUIController* hud = r_GameUIController::instance(engine())) hud->ResetWinLose();
}

// ---------------------------------------------------------------- each frame

void RoomMultiplayerMenu::setMusic() {
    std::optional<bool> zombie = match::zombieMusic(gameMode);
    if (!zombie) return;
    if (audioZombieMode) audioZombieMode->setActive(*zombie);
    if (audioTdmDm) audioTdmDm->setActive(!*zombie);
}

void RoomMultiplayerMenu::showScores(r_GameUIController* hud) {
    setMusic();
    if (!hud) return;
    if (gameMode == GameModes::TDM || gameMode == GameModes::WaveSurvival || gameMode == GameModes::Zombies) {
        hud->SetTeamScoreText(1, team1Score, RoundKills, team_1.teamName);
        hud->SetTeamScoreText(2, team2Score, RoundKills, team_2.teamName);
        if (gameMode == GameModes::Zombies) hud->SetTeamScoreText(3, team3Score, RoundKills, team_3.teamName);
    } else if (match::isFreeForAll(gameMode) && !offlineRoom_) {
        hud->SetLeadingPlayer(leadingPlayer);
        hud->SetTeamScoreText(3, myKills_.value_or(0), RoundKills, "Score");
    }
}

// ---------------------------------------------------------------- exact team scores

bool RoomMultiplayerMenu::AddTeamScore(std::string_view teamName) {
    net::RoomClient* c = client();
    if (!c || !c->inRoom()) return false;
    int team = teamName == team_1.teamName   ? 1
               : teamName == team_2.teamName ? 2
               : teamName == team_3.teamName ? 3
                                             : 0;
    if (team == 0) return false;
    return scores_.add(*c, match::teamScoreKey(team));
}

bool RoomMultiplayerMenu::AddPlayerScore(std::string_view key) {
    net::RoomClient* c = client();
    if (!c || !c->inRoom()) return false;
    if (key != PlayerProps::Kills && key != PlayerProps::Deaths) return false;
    return scores_.addLocal(*c, key);
}

} // namespace brix
