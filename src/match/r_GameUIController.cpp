// The in-match HUD: lifecycle, join buttons, score lines and readouts, menu and round end; the
// scoreboard rows are in r_GameUIControllerScoreboard.cpp.
#include "match/r_GameUIController.h"

#include "match/HudText.h"
#include "match/RoomMultiplayerMenu.h"
#include "platform/ads/AdService.h"
#include "platform/core/Engine.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"

namespace brix {

using namespace lobby;

// Binds the scene's handles and the five room callbacks by name. State built up at run time
// (m_Players, the label and score caches, leaderShown_, rowsGeneration_) is left out.
void r_GameUIController::describe(ComponentType<r_GameUIController>& t) {
    t.field("m_Team1ScoreText", &r_GameUIController::m_Team1ScoreText)
        .field("m_Team2ScoreText", &r_GameUIController::m_Team2ScoreText)
        .field("m_Team3ScoreText", &r_GameUIController::m_Team3ScoreText)
        .field("m_LeadingPlayerText", &r_GameUIController::m_LeadingPlayerText)
        .field("m_WeaponIcon", &r_GameUIController::m_WeaponIcon)
        .field("m_WeaponNameText", &r_GameUIController::m_WeaponNameText)
        .field("m_PlayerHealthText", &r_GameUIController::m_PlayerHealthText)
        .field("m_PlayerAmmoText", &r_GameUIController::m_PlayerAmmoText)
        .field("m_WaveText", &r_GameUIController::m_WaveText)
        .field("m_ZombiesText", &r_GameUIController::m_ZombiesText)
        .field("m_WaveStartingText", &r_GameUIController::m_WaveStartingText)
        .field("m_WaveModeUIParent", &r_GameUIController::m_WaveModeUIParent)
        .field("m_Team1ScoreContent", &r_GameUIController::m_Team1ScoreContent)
        .field("m_Team2ScoreContent", &r_GameUIController::m_Team2ScoreContent)
        .field("m_Team5ScoreContent", &r_GameUIController::m_Team5ScoreContent)
        .field("m_TeamFFAContent", &r_GameUIController::m_TeamFFAContent)
        .field("m_TeamSpectatorsContent", &r_GameUIController::m_TeamSpectatorsContent)
        .field("m_TeamContentItem", &r_GameUIController::m_TeamContentItem)
        .field("m_JoinTeam1Button", &r_GameUIController::m_JoinTeam1Button)
        .field("m_JoinTeam2Button", &r_GameUIController::m_JoinTeam2Button)
        .field("m_JoinTeam3Button", &r_GameUIController::m_JoinTeam3Button)
        .field("m_ResumeButton", &r_GameUIController::m_ResumeButton)
        .field("m_LeaveRoomButton", &r_GameUIController::m_LeaveRoomButton)
        .field("m_MainMenuTab", &r_GameUIController::m_MainMenuTab)
        .field("m_VictoryPanel", &r_GameUIController::m_VictoryPanel)
        .field("m_LosePanel", &r_GameUIController::m_LosePanel)
        .field("m_WinLoseParent", &r_GameUIController::m_WinLoseParent)
        .message("OnPlayerPropertiesUpdate", &r_GameUIController::OnPlayerPropertiesUpdate)
        .message("OnPlayerNicknameChanged", &r_GameUIController::OnPlayerNicknameChanged)
        .message("OnPlayerLeftRoom", &r_GameUIController::OnPlayerLeftRoom)
        .message("OnLeftRoom", &r_GameUIController::OnLeftRoom)
        .message("OnDisconnected", &r_GameUIController::OnDisconnected);
}

namespace {
// Switches the text's parent object, not the text, so whatever else sits on that panel comes and
// goes with it. An unset handle, or a text without a parent, is skipped.
void showParent(const ComponentRef<Text>& text, bool on) {
    if (text)
        if (GameObject* panel = text->gameObject().parent()) panel->setActive(on);
}
void show(const ObjectRef& o, bool on) {
    if (o) o->setActive(on);
}
void setText(const ComponentRef<Text>& t, std::string s) {
    if (t) t->text = std::move(s);
}
} // namespace

// ---------------------------------------------------------------- lifecycle

r_GameUIController* r_GameUIController::instance(Engine& e) {
    return e.local<Shared>().instance.get();
}

// The newest HUD wins: an older one is destroyed and the shared handle is taken over at once. The
// test against `this` keeps a HUD that is already registered from destroying itself.
void r_GameUIController::awake() {
    Shared& s = engine().local<Shared>();
    if (r_GameUIController* older = s.instance.get(); older && older != this) engine().destroy(older);
    s.instance = this;
    show(m_MainMenuTab, true);

    // Listeners hold weak handles: the buttons may outlive this HUD.
    ComponentRef<r_GameUIController> self(this);
    if (m_ResumeButton)
        m_ResumeButton->onClick.addListener([self] {
            if (!self) return;
            RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(self->engine());
            // With no body in the match there is nothing to resume, so the menu stays open and its
            // join buttons stay within reach.
            if (!rmm || !rmm->Player) return;
            // isPaused and the menu tab change together here and in CheckIfMenuOpenOnRestartOrDie,
            // which relies on the flag to tell whether there is a menu to close.
            rmm->isPaused = false;
            show(self->m_MainMenuTab, false);
        });
    if (m_LeaveRoomButton)
        m_LeaveRoomButton->onClick.addListener([self] {
            if (!self) return;
            if (RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(self->engine())) rmm->LeaveRoom();
        });
    wireJoin(m_JoinTeam1Button, TeamTitles::Team1);
    wireJoin(m_JoinTeam2Button, TeamTitles::Team2);
    wireJoin(m_JoinTeam3Button, TeamTitles::TeamZombies);
}

// Gives one join button its click action. The title is fixed at wiring time, so the three buttons
// share this code and differ only in the team they pass to JoinTeam.
void r_GameUIController::wireJoin(const ComponentRef<Button>& button, TeamTitles title) {
    if (!button) return;
    ComponentRef<r_GameUIController> self(this);
    ComponentRef<Button> pressed = button;
    button->onClick.addListener([self, pressed, title] {
        if (!self) return;
        // The engine is fetched before JoinTeam runs, so the ad call below does not have to go
        // through `self` again after the join.
        Engine& e = self->engine();
        self->JoinTeam(title);
        // A pressed button is switched off so that further clicks cannot repeat the join; the
        // handle is tested again because the join has run in between.
        if (pressed) pressed->interactable = false;
        // The result callback is empty because nothing waits for the ad: the join has already been
        // carried out, whether or not an ad appears.
        AdService::of(e).showInterstitial([](const std::string&) {});
    });
}

// Chooses the join buttons by game mode. When there is no match manager, or the mode is not listed
// here, the buttons keep the state the scene gave them.
void r_GameUIController::start() {
    RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(engine());
    std::string mode = rmm ? rmm->gameMode : std::string();
    auto showButtons = [this](bool one, bool two, bool three) {
        if (m_JoinTeam1Button) m_JoinTeam1Button->gameObject().setActive(one);
        if (m_JoinTeam2Button) m_JoinTeam2Button->gameObject().setActive(two);
        if (m_JoinTeam3Button) m_JoinTeam3Button->gameObject().setActive(three);
    };
    // The third button stands for team_3, not for a third position on screen: Zombies therefore
    // shows buttons one and three and hides two, while the two-team modes hide three.
    if (mode == GameModes::DM)
        showButtons(true, true, true);
    else if (mode == GameModes::TDM || mode == GameModes::WaveSurvival || mode == GameModes::GunGame)
        showButtons(true, true, false);
    else if (mode == GameModes::Zombies)
        showButtons(true, false, true);
}

// The join buttons read team name + "(" + count + ")" with the last counts of the match manager.
// The counts change only when the teams are recounted, so a label is rewritten only then.
void r_GameUIController::update() {
    // The counts come from the shared state, which is read even while no manager exists; only the
    // team names need the manager, and they fall back to the TeamNames constants.
    RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(engine());
    const RoomMultiplayerMenu::Shared& s = RoomMultiplayerMenu::shared(engine());
    using std::string_view;
    label(joinLabels_[0], m_JoinTeam1Button, rmm ? string_view(rmm->team_1.teamName) : TeamNames::Team1,
          s.teamnumb1);
    label(joinLabels_[1], m_JoinTeam2Button, rmm ? string_view(rmm->team_2.teamName) : TeamNames::Team2,
          s.teamnumb2);
    label(joinLabels_[2], m_JoinTeam3Button, rmm ? string_view(rmm->team_3.teamName) : TeamNames::Zombie,
          s.teamnumb3);
}

void r_GameUIController::label(JoinLabel& l, const ComponentRef<Button>& button, std::string_view team,
                               int count) {
    if (!button) return;
    // The text component is looked up on first use, and again if the handle has gone empty.
    // Clearing the count then forces a write, because an empty optional never equals a number.
    if (!l.text) {
        l.text = button->gameObject().getComponentInChildren<Text>(true);
        l.count.reset();
        if (!l.text) return;
    }
    // Both parts must match for the write to be skipped: a label last written with count 3 is left
    // alone while the count stays 3, and is rewritten when it becomes 4 or the team is renamed.
    if (l.count == count && l.team == team) return;
    l.text->text = match::teamButtonLabel(team, count);
    l.team = team;
    l.count = count;
}

const ComponentRef<Button>& r_GameUIController::joinButton(TeamTitles teamTitle) const {
    // The function returns a reference, so the case without a button needs an empty handle that
    // outlives the call.
    static const ComponentRef<Button> none;
    switch (teamTitle) {
    case TeamTitles::Team1:
        return m_JoinTeam1Button;
    case TeamTitles::Team2:
        return m_JoinTeam2Button;
    case TeamTitles::TeamZombies:
        return m_JoinTeam3Button;
    case TeamTitles::Spectators:
        break;
    }
    return none;
}

std::optional<int> r_GameUIController::joinCount(TeamTitles teamTitle) const {
    // The enum value serves directly as the index into joinLabels_, so the order of TeamTitles has
    // to agree with the order in which update() fills the labels. Values outside 0 to 2 give
    // nothing, as does a label whose text has not been found.
    int i = static_cast<int>(teamTitle);
    if (i < 0 || i > 2 || !joinLabels_[i].text) return std::nullopt;
    return joinLabels_[i].count;
}

// ---------------------------------------------------------------- what the match shows

void r_GameUIController::SetupGameMode(const std::string& mode) {
    // Everything is hidden first, so each branch mainly has to switch on what its mode needs, and
    // nothing from an earlier mode stays behind.
    DeactivateAllUI();
    bool known = true;
    if (mode == GameModes::DM || mode == GameModes::GunGame) {
        // The free-for-all modes have no team lines, so the third score line is used for their
        // score, together with the single common list.
        showParent(m_Team3ScoreText, true);
        show(m_TeamFFAContent, true);
    } else if (mode == GameModes::TDM) {
        showParent(m_Team1ScoreText, true);
        showParent(m_Team2ScoreText, true);
        show(m_Team1ScoreContent, true);
        show(m_Team2ScoreContent, true);
    } else if (mode == GameModes::Zombies) {
        showParent(m_Team1ScoreText, true);
        showParent(m_Team3ScoreText, true);
        showParent(m_Team2ScoreText, false);
        show(m_Team1ScoreContent, true);
        show(m_Team5ScoreContent, true);
    } else if (mode == GameModes::WaveSurvival) {
        // Wave survival keeps both team lists but no team score lines, since its progress is shown
        // by the wave texts under m_WaveModeUIParent.
        showParent(m_Team1ScoreText, false);
        showParent(m_Team2ScoreText, false);
        show(m_Team1ScoreContent, true);
        show(m_Team2ScoreContent, true);
    } else {
        known = false;
    }
    // An unknown mode leaves the wave panel as it was, although the panels above have already been
    // hidden.
    if (known) show(m_WaveModeUIParent, mode == GameModes::WaveSurvival);
}

// Hides the score panels and the team and free-for-all lists, but leaves the spectator list and
// m_WaveModeUIParent alone. The wave texts are disabled themselves rather than through their
// parents, and their setters enable them again.
void r_GameUIController::DeactivateAllUI() {
    showParent(m_Team1ScoreText, false);
    showParent(m_Team2ScoreText, false);
    showParent(m_Team3ScoreText, false);
    showParent(m_LeadingPlayerText, false);
    for (const ComponentRef<Text>* t : {&m_WaveText, &m_ZombiesText, &m_WaveStartingText})
        if (*t) (*t)->setEnabled(false);
    show(m_Team1ScoreContent, false);
    show(m_Team2ScoreContent, false);
    show(m_Team5ScoreContent, false);
    show(m_TeamFFAContent, false);
}

// The match pushes its scores every frame; a line is written only when what it says changed.
void r_GameUIController::SetTeamScoreText(int team, int currentScore, int maxScore,
                                          std::string_view teamName) {
    const ComponentRef<Text>* t = team == 1   ? &m_Team1ScoreText
                                  : team == 2 ? &m_Team2ScoreText
                                  : team == 3 ? &m_Team3ScoreText
                                              : nullptr;
    // Leaving here for a team outside 1 to 3 is also what keeps the index `team - 1` below within
    // scoreLines_.
    if (!t || !*t) return;
    ScoreLine& l = scoreLines_[team - 1];
    // `written` is needed because a first push of 0 of 0 with an empty name would equal the
    // cache's default values and be skipped.
    if (l.written && l.score == currentScore && l.max == maxScore && l.name == teamName) return;
    (*t)->text = match::teamScoreText(teamName, currentScore, maxScore);
    // The name is copied into the cache, because the view passed in need not outlive this call.
    l = {true, currentScore, maxScore, std::string(teamName)};
}

void r_GameUIController::SetLeadingPlayer(const std::string& leadingPlayer) {
    // The panel is shown before the cache is consulted: DeactivateAllUI may have hidden it while
    // leaderShown_ still holds the same name, and an early return would then leave it hidden.
    showParent(m_LeadingPlayerText, true);
    if (!m_LeadingPlayerText || leaderShown_ == leadingPlayer) return;
    m_LeadingPlayerText->text = match::leadingPlayerText(leadingPlayer);
    leaderShown_ = leadingPlayer;
}

void r_GameUIController::SetWeaponSelection(const std::string& weaponName) {
    if (m_WeaponIcon) {
        // A weapon without a picture shows none; that is not an error.
        std::string unused;
        Resources* res = engine().resources();
        // The unchecked cast holds because the load asks for the Texture kind. Without a resource
        // manager the icon is cleared, so the previous weapon's picture does not linger.
        m_WeaponIcon->texture = res ? std::static_pointer_cast<const Texture>(res->loadAsset(
                                          "GunImage/" + weaponName, AssetTraits<Texture>::kind(), unused))
                                    : nullptr;
    }
    setText(m_WeaponNameText, weaponName);
}

void r_GameUIController::SetPlayerHealth(float current) {
    setText(m_PlayerHealthText, match::plainNumber(current));
}

void r_GameUIController::SetPlayerAmmo(bool unlimited, int bulletsLeft, float clips) {
    setText(m_PlayerAmmoText, match::ammoText(unlimited, bulletsLeft, clips));
}

void r_GameUIController::SetWaveText(int current, int max) {
    if (!m_WaveText) return;
    // Enabling on each call undoes DeactivateAllUI, so the caller has no separate step for making
    // the text visible.
    m_WaveText->setEnabled(true);
    m_WaveText->text = match::waveText(current, max);
}

void r_GameUIController::SetZombiesText(int current, int max) {
    if (!m_ZombiesText) return;
    m_ZombiesText->setEnabled(true);
    m_ZombiesText->text = match::zombiesText(current, max);
}

void r_GameUIController::SetWaveStartingText(bool enabled, const std::string& text) {
    if (!m_WaveStartingText) return;
    m_WaveStartingText->setEnabled(enabled);
    // Switching the text off leaves its old wording in place, so `text` matters only when
    // `enabled` is true.
    if (enabled) m_WaveStartingText->text = text;
}

// ---------------------------------------------------------------- menu and round end

void r_GameUIController::JoinTeam(TeamTitles teamTitles) {
    RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(engine());
    // Spectators have no branch in the choice below, where every title other than Team1 and Team2
    // falls through to team_3; they have to be turned away first.
    if (!rmm || teamTitles == TeamTitles::Spectators) return;
    const std::string& team = teamTitles == TeamTitles::Team1   ? rmm->team_1.teamName
                              : teamTitles == TeamTitles::Team2 ? rmm->team_2.teamName
                                                                : rmm->team_3.teamName;
    // A player who already has a body is moved to the other team, and one without is spawned into
    // it. The manager's own JoinTeam follows in both cases.
    if (rmm->Player)
        rmm->SwapTeams(team);
    else
        rmm->SpawnPlayer(team);
    rmm->JoinTeam(teamTitles);
}

void r_GameUIController::CheckIfMenuOpenOnRestartOrDie() {
    RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(engine());
    // Does nothing unless the menu is open, so it can be called on any restart or death.
    if (!rmm || !rmm->isPaused) return;
    show(m_MainMenuTab, false);
    rmm->isPaused = false;
}

void r_GameUIController::ShowWin(bool value) {
    // The common parent is switched on even when `value` is false: ShowWin(false) hides the
    // victory panel only, not the whole round-end display.
    show(m_WinLoseParent, true);
    show(m_VictoryPanel, value);
}

void r_GameUIController::ShowLose(bool value) {
    show(m_WinLoseParent, true);
    show(m_LosePanel, value);
}

void r_GameUIController::ResetWinLose() {
    // Only m_WinLoseParent is hidden; both panels keep the state that ShowWin and ShowLose last
    // gave them.
    show(m_WinLoseParent, false);
}

} // namespace brix
