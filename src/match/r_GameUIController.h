// The in-match HUD: score lines, the leading player, health, ammunition and weapon, the wave
// texts, the win and lose panels, the in-match menu tab with its join, resume and leave buttons,
// and the scoreboard: one list per team, one for free-for-all, one for spectators, whose rows
// (r_PlayerListItem) read their member's properties themselves. It holds no rules: the match
// manager and the player, weapon and wave code push values in. One per match scene,
// reached through instance(); a newer HUD destroys the older one.
#pragma once

#include "lobby/room_properties.h"
#include "platform/core/ComponentType.h"
#include "platform/net/NetCallbacks.h"
#include "platform/ui/Button.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brix {

class Text;
class RawImage;

class r_GameUIController : public Component {
public:
    using TeamTitles = lobby::TeamTitles;

    // One scoreboard row: the member, its row object, and the team it was last placed under.
    struct Players {
        PlayerRef pl;
        ObjectRef myContentItem;
        std::string LastTeam;
        std::string nickname; // last known, for CleanupUI once the member is gone
    };

    ComponentRef<Text> m_Team1ScoreText, m_Team2ScoreText, m_Team3ScoreText;
    ComponentRef<Text> m_LeadingPlayerText;
    ComponentRef<RawImage> m_WeaponIcon;
    ComponentRef<Text> m_WeaponNameText;
    ComponentRef<Text> m_PlayerHealthText, m_PlayerAmmoText;
    ComponentRef<Text> m_WaveText, m_ZombiesText, m_WaveStartingText;
    ObjectRef m_WaveModeUIParent;
    ObjectRef m_Team1ScoreContent, m_Team2ScoreContent, m_Team5ScoreContent, m_TeamFFAContent,
        m_TeamSpectatorsContent;
    TemplateRef m_TeamContentItem; // the row template (carries an r_PlayerListItem)
    ComponentRef<Button> m_JoinTeam1Button, m_JoinTeam2Button, m_JoinTeam3Button, m_ResumeButton,
        m_LeaveRoomButton;
    ObjectRef m_MainMenuTab;
    std::vector<Players> m_Players;
    ObjectRef m_VictoryPanel, m_LosePanel, m_WinLoseParent;

    struct Shared {
        ComponentRef<r_GameUIController> instance;
    };
    static r_GameUIController* instance(Engine& e);

    void awake() override;
    void start() override;
    void update() override;

    void SetupGameMode(const std::string& mode);
    void DeactivateAllUI();
    void SetTeamScoreText(int team, int currentScore, int maxScore, std::string_view teamName);
    void SetLeadingPlayer(const std::string& leadingPlayer);
    void SetWeaponSelection(const std::string& weaponName);
    void SetPlayerHealth(float current);
    void SetPlayerAmmo(bool unlimited, int bulletsLeft, float clips);
    void SetWaveText(int current, int max);
    void SetZombiesText(int current, int max);
    void SetWaveStartingText(bool enabled, const std::string& text);
    // The members of `allPlayers` whose "TeamName" equals `teamName`, in order.
    static std::vector<PlayerRef> GetPlayersInTeam(Engine& e, const std::string& teamName,
                                                   const std::vector<PlayerRef>& allPlayers);
    void ControlContentItem(TeamTitles teamTitle, PlayerRef player, const std::string& teamName);
    void RemovePlayerFromList(PlayerRef player);
    void CleanupUI(const std::string& name);
    void JoinTeam(TeamTitles teamTitles);
    void CheckIfMenuOpenOnRestartOrDie();
    void ShowWin(bool value);
    void ShowLose(bool value);
    void ResetWinLose();

    // The list a team's rows go to.
    GameObject* listOf(TeamTitles teamTitle) const;
    const Players* record(PlayerRef player) const;
    // The join button of a team (an empty handle for spectators).
    const ComponentRef<Button>& joinButton(TeamTitles teamTitle) const;
    // The head count the team's join button shows; nothing before the HUD first labelled it.
    std::optional<int> joinCount(TeamTitles teamTitle) const;
    // Counts every change of the scoreboard's rows (made, moved, re-teamed, renamed, removed), so
    // the match manager knows when its last team pass no longer holds.
    uint64_t rowsGeneration() const { return rowsGeneration_; }

    // Service callbacks: a row shows its member's properties as they change, and a member who
    // is gone from the room loses its row.
    void OnPlayerPropertiesUpdate(const net::PropertiesUpdate& change);
    void OnPlayerNicknameChanged(PlayerRef player);
    void OnPlayerLeftRoom();
    void OnLeftRoom();
    void OnDisconnected();

    static void describe(ComponentType<r_GameUIController>& t);

private:
    // What one join button's label was last written with: it is rewritten only when these change.
    struct JoinLabel {
        ComponentRef<Text> text;
        std::string team;
        std::optional<int> count;
    };
    void label(JoinLabel& l, const ComponentRef<Button>& button, std::string_view team, int count);
    // What one score line was last written with: rewritten only when these change.
    struct ScoreLine {
        bool written = false;
        int score = 0, max = 0;
        std::string name;
    };
    // Shows the current properties on the rows of `player` (every row when it is invalid).
    void refreshRows(PlayerRef player);
    // Removes the rows whose member is no longer in the room.
    void sweepDeparted();

    void wireJoin(const ComponentRef<Button>& button, TeamTitles title);
    void moveRow(Players& r, GameObject* list);
    Players* findRecord(PlayerRef player);
    void removeRecord(size_t i);

    JoinLabel joinLabels_[3];
    ScoreLine scoreLines_[3];
    std::optional<std::string> leaderShown_;
    uint64_t rowsGeneration_ = 0;
};

} // namespace brix
