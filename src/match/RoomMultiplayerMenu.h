// The match manager: one per map scene, on the object tagged "Network" (with its network view,
// the kill feed and the configured wave manager). Created when the map
// loads after a room was joined, it resumes the service's dispatch, reads the room's rules,
// resets this player's counters (the master also the team scores) and opens the team menu.
// The HUD's join buttons call SpawnPlayer / SwapTeams and JoinTeam; each frame it refreshes
// "Ping", keeps the team counts, the scoreboard and the join buttons current and shows the
// scores; each physics step it ranks the players and checks the win conditions of the mode,
// ends the round and restarts it in the same room (online) or leaves the mission (offline).
// LeaveRoom and the service callbacks take the client back to the front end. After the frame's
// updates the menu key opens or closes the in-match menu.
//
// The room's tables are read when the service reports that they changed (members entering or
// leaving, a member's properties, the room's properties) or when this manager wrote them, so
// the ranking, the team passes and the counts are redone on those events; what runs every
// frame reads only values kept from then.
//
// Class-wide state lives in the engine's Shared slot: the current instance, the allowed-weapons
// string, the last team counts and the look sensitivity.
#pragma once

#include "lobby/room_properties.h"
#include "match/AllTeams.h"
#include "match/TeamScoreIncrement.h"
#include "platform/core/ComponentType.h"
#include "platform/input/Input.h"
#include "platform/net/NetCallbacks.h"
#include "platform/ui/Screen.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brix {

class Image;
class WeaponManager;
class r_GameUIController;
namespace net {
class RoomClient;
}

class RoomMultiplayerMenu : public Component {
public:
    using TeamTitles = lobby::TeamTitles;

    // Scene data.
    ObjectRef audioZombieMode, audioTdmDm;
    int limitAiInYouVsBots = 5;      // bot population: the "YouVsBots" cap
    std::vector<TemplateRef> aiPool; // bot population: the online bot templates
    int Win = 0, Lose = 0;           // stored counters read at the last win or loss
    ObjectRef roomCamera;            // shown while this player has no body
    ObjectRef Playerfind;            // set in the scene if at all, never by code
    AllTeams team_1, team_2, team_3;
    Color team_1_Color{1.0f, 0.92156863f, 0.015686275f, 1.0f};
    Color team_2_Color{0.0f, 1.0f, 0.0f, 1.0f};
    Color team_3_Color{0.5f, 0.5f, 0.5f, 1.0f};
    bool isPaused = true;
    ObjectRef enableHelper;
    std::vector<Resolution> resolutions;
    int resolutionIndex = 0;
    ObjectRef Player; // this client's body
    float updateRate = 5.0f;
    double nextUpdateTime = 0.0;
    std::vector<PlayerRef> allPlayers; // room members by kills
    std::string gameMode;
    int RoundKills = 0;
    bool roundEnded = false;
    int team1Score = 0, team2Score = 0, team3Score = 0;
    std::string leadingPlayer;
    bool delayAction = false;
    int maxAi = 2;
    std::vector<ObjectRef> aiAlive;
    ComponentRef<Image> HitMarker;
    std::vector<ObjectRef> AISpawnPoints;
    std::string playerTeam1 = "Swat__SpecialForce_03";
    std::string playerTeam2 = "_Terrorist_Brawn";
    bool ChangeWeaponAutomatically = false;          // a new allowed list arrived: the inventory switches
    ComponentRef<WeaponManager> playerWeaponManager; // this client's weapon inventory, set by it
    int timeBetweenAiSpawns = 5;                     // bot population: seconds a topped-up bot waits hidden
    int aiSpawned = 0;
    std::string mapUID, nextMapUID;
    bool isLeaving = false;

    struct Shared {
        ComponentRef<RoomMultiplayerMenu> instance;
        std::string AllowedWeapons;
        int teamnumb1 = 0, teamnumb2 = 0, teamnumb3 = 0;
        float sens = 2.8f;
    };
    static Shared& shared(Engine& e);
    static RoomMultiplayerMenu* instance(Engine& e);

    void awake() override;
    void start() override;
    void update() override;
    void lateUpdate() override;
    void fixedUpdate() override;

    // The key that opens and closes the in-match menu.
    static constexpr Key kMenuKey = Key::Tab;

    // Teams and spawning.
    void SpawnPlayer(const std::string& teamName);
    void SwapTeams(const std::string& teamName);
    void JoinTeam(TeamTitles teamTitles);
    void LeaveRoom();
    void GameModeControls();
    void TeamOneControl();
    void TeamTwoControl();
    void TeamThreeControl();
    void TeamSpectatorsControl();
    void CheckTeamsCount();

    // Scoring.
    void DMWin(const std::string& winner);
    void TDMWin();
    void ZombieWin();
    void RoundEnd(const std::string& winner);
    // One exact +1 of the room score of the named team (the kill-credit code calls this).
    bool AddTeamScore(std::string_view teamName);
    // One exact +1 of this player's "Kills" or "Deaths".
    bool AddPlayerScore(std::string_view key);

    // Allowed weapons. A list is derived from a source text: for each code "[WEP01]".."[WEP25]"
    // the source contains, in ascending order, the source with that code and its comma removed;
    // the pieces joined make the list, and a source without codes gives none.
    static std::string Replace(std::string_view from, std::string_view wepCode);
    static std::string CombineString(const std::vector<std::string>& list);
    static std::optional<std::string> DeriveWeaponList(std::string_view source);
    // AllowedWeapons from `gunCode` by the derivation (kept when it names no weapon).
    void SetupGunGameWeapons(const std::string& gunCode);
    // The master client pushes a configured wave's list to every client (buffered): the configured
    // wave manager calls this at the set-up of each wave with that wave's GunsAllowed.
    void RecheckWaveWeapons(std::string_view gunsAllowed);
    // Remote calls of the master client.
    void RPCClearAllowed(const RpcInfo& info);
    void RPCSetAllowedWeapons(const std::string& allowed, const RpcInfo& info);

    // Service callbacks.
    void OnLeftRoom();
    void OnDisconnected(int32_t cause);
    void OnPropertyChangeFailed(const net::PropertyChangeFailure& failure);
    // The room's tables changed: what the frame reads from them is read again.
    void OnPlayerEnteredRoom();
    void OnPlayerLeftRoom();
    void OnPlayerNicknameChanged();
    void OnPlayerPropertiesUpdate(const net::PropertiesUpdate& change);
    void OnRoomPropertiesUpdate();

    // Bot population (RoomMultiplayerMenuBots.cpp). Only the master client spawns; every
    // client takes the spawn notices and the wave-manager switch.
    void RespawnAI(float time);
    Routine Go(float delay);
    void AiSpawned(int32_t id, const RpcInfo& info);
    static std::vector<std::string> SplitAIs(const std::string& s);
    void DisableWaveManager();
    void DisableWave(const RpcInfo& info);
    // The living bots this client spawned: the wave-survival manager's list when the scene has
    // one, else aiAlive.
    std::vector<ObjectRef>& aliveList();
    // Bots the population keeps in the room now ("YouVsBots": per player, up to the limit).
    int botTarget() const;

    // Whether this room lives in this client alone (a single-player mission).
    bool offlineRoom() const { return offlineRoom_; }
    // This client has a body, or it is a spectator (a player waiting to respawn is not free).
    bool isFree() const;
    const match::TeamScoreIncrement& scoreIncrements() const { return scores_; }

    static void describe(ComponentType<RoomMultiplayerMenu>& t);

private:
    net::RoomClient* client() const;
    void teamPass(TeamTitles title, const std::string& teamName, int* count);
    bool teamsNeedPass(const r_GameUIController* hud) const;
    bool freeIn(std::string_view team) const {
        return static_cast<bool>(Player) || team == lobby::TeamNames::Spectators;
    }
    void readTables();
    void localTableChanged();
    void tablesChanged();
    // This player's kills and deaths back to 0 (the master's client also the team scores).
    void resetCounters(net::RoomClient& c);
    void refreshPing();
    void showScores(r_GameUIController* hud);
    void refreshPlayerList();
    void checkWins();
    void copyScores();
    void teamRoundEnd(int otherScore, const AllTeams& other);
    void countResult(bool won);
    void setMusic();
    // Seams: each runs at the point of the frame where its behaviour belongs.
    void HandleMaster();        // bot set-up by the master on creation
    void SetupAllowedWeapons(); // "WeaponsAllowed" into AllowedWeapons
    void SetupGunGame();        // the gun ladder in "GunGame": its first rung and the round limit
    bool fromMaster(const RpcInfo& info, const char* call);
    // The match scene's bot-count picker sets the bots at once.
    void SetMaxAi(int32_t n) { maxAi = n; }
    void PopulateBots();          // the master's per-frame bot top-up
    void ApplyPauseEffects();     // full-screen key and pause gating
    void ApplySceneFog(bool fog); // scene fog on or off, in the client's render settings

    Routine DelayActions();
    Routine RoundEndRoutine();
    Routine Restart();
    Routine ReturnToScene(std::string scene);
    static void describeBots(ComponentType<RoomMultiplayerMenu>& t);
    std::string pickBotResource(size_t poolIndex);

    match::TeamScoreIncrement scores_;
    bool offlineRoom_ = false;
    PlayerRef localPlayer_; // kept: a disconnected client no longer knows its member
    bool returning_ = false;

    // What the frame's work reads from the room's tables, read again only when the service
    // reports a change or this manager wrote one: the lists, counts and labels that follow the
    // tables change on those events, not every frame.
    bool listDirty_ = true;   // the ranked list is rebuilt at its next refresh
    bool teamsDirty_ = true;  // the team passes run again
    bool localDirty_ = true;  // this player's "TeamName" and "Kills"
    bool roomDirty_ = true;   // the room's "GameMode" (and then its team scores)
    bool scoresDirty_ = true; // the team scores are copied at the next physics step
    std::string myTeam_, roomMode_, myNickname_;
    std::optional<int> myKills_;
    // The HUD of the last team pass and its scoreboard generation then: rows made, moved or
    // removed since call for another pass (a row made in one pass may move in the next).
    ComponentRef<r_GameUIController> passedHud_;
    uint64_t passedRows_ = 0;
    std::vector<std::pair<PlayerRef, std::optional<int>>> ranking_; // the list refresh's scratch
};

} // namespace brix
