// r_MenuUIController: fields, start-up and bindings, names, guns, option steppers, mode
// defaults, statistics and panels. The server list is in r_MenuUIControllerServers.cpp.
#include "menus/r_MenuUIController.h"

#include "lobby/ConnectMenu.h"
#include "lobby/ModeTable.h"
#include "lobby/ServerChose.h"
#include "lobby/UserText.h"
#include "lobby/room_properties.h"
#include "platform/core/Engine.h"
#include "platform/net/NetBinding.h"
#include "progression/PrefKeys.h"
#include "progression/m_PrefsHandler.h"

#include <algorithm>

namespace brix {

using namespace lobby;

// The strings are the names under which the fields and messages are known outside the class. A
// member can be renamed freely, but changing its string cuts it off from data that uses the old
// name, so odd spellings such as CreateRoomBtm have to stay.
void r_MenuUIController::describe(ComponentType<r_MenuUIController>& t) {
    using M = r_MenuUIController;
    t.field("PlayersCountTxt", &M::PlayersCountTxt)
        .field("RoomsCountTxt", &M::RoomsCountTxt)
        .field("serverRegionConnected", &M::serverRegionConnected)
        .field("PlayerNameInput", &M::PlayerNameInput)
        .field("m_SearchRoomInput", &M::m_SearchRoomInput)
        .field("PasswordInput", &M::PasswordInput)
        .field("LevelIcon", &M::LevelIcon)
        .field("KillsTxt", &M::KillsTxt)
        .field("KillsBotTxt", &M::KillsBotTxt)
        .field("DeathsTxt", &M::DeathsTxt)
        .field("WinTxt", &M::WinTxt)
        .field("LosesTxt", &M::LosesTxt)
        .field("PlaysTxt", &M::PlaysTxt)
        .field("ChangeServerBtn", &M::ChangeServerBtn)
        .field("CreateRoomBtm", &M::CreateRoomBtm)
        .field("CRLobbyServersBtn", &M::CRLobbyServersBtn)
        .field("CRContinueBtn", &M::CRContinueBtn)
        .field("CRRoomNameText", &M::CRRoomNameText)
        .field("CRPassword", &M::CRPassword)
        .field("popupRank", &M::popupRank)
        .field("lockedByRank", &M::lockedByRank)
        .field("ChangePlayersRightBtn", &M::ChangePlayersRightBtn)
        .field("ChangePlayersLeftBtn", &M::ChangePlayersLeftBtn)
        .field("ChangeBotsRightBtn", &M::ChangeBotsRightBtn)
        .field("ChangeBotsLeftBtn", &M::ChangeBotsLeftBtn)
        .field("ChangeMapsRightBtn", &M::ChangeMapsRightBtn)
        .field("ChangeMapsLeftBtn", &M::ChangeMapsLeftBtn)
        .field("ChangeKillsRightBtn", &M::ChangeKillsRightBtn)
        .field("ChangeKillsLeftBtn", &M::ChangeKillsLeftBtn)
        .field("MaxPlayersNormal", &M::MaxPlayersNormal)
        .field("MaxPlayersSurvival", &M::MaxPlayersSurvival)
        .field("Players", &M::Players)
        .field("PlayersText", &M::PlayersText)
        .field("MaxBotsNormal", &M::MaxBotsNormal)
        .field("Bots", &M::Bots)
        .field("MaxBotsSurvival", &M::MaxBotsSurvival)
        .field("BotsText", &M::BotsText)
        .field("MaxKills", &M::MaxKills)
        .field("KillsToWin", &M::KillsToWin)
        .field("RoundKillsText", &M::RoundKillsText)
        .field("MaxMaps", &M::MaxMaps)
        .field("Map", &M::Map)
        .field("MapImage", &M::MapImage)
        .field("MapName", &M::MapName)
        .field("m_DefaultGuns", &M::m_DefaultGuns)
        .field("MenuPan", &M::MenuPan)
        .field("CharactersPan", &M::CharactersPan)
        .field("LobbyPan", &M::LobbyPan)
        .field("CreateServerPan", &M::CreateServerPan)
        .field("Content", &M::Content)
        .field("ItemPrefab", &M::ItemPrefab)
        .field("m_State", &M::m_State)
        .field("m_DefaultPlayerTDM", &M::m_DefaultPlayerTDM)
        .field("m_DefaultPlayerWAVE", &M::m_DefaultPlayerWAVE)
        .field("m_DefaultBotsTDM", &M::m_DefaultBotsTDM)
        .field("m_DefaultBotsWAVE", &M::m_DefaultBotsWAVE)
        .field("m_DefaultMap", &M::m_DefaultMap)
        .field("m_DefaultKillsTDM", &M::m_DefaultKillsTDM)
        .field("m_DefaultKillsDM", &M::m_DefaultKillsDM)
        .field("m_RefreshServersButton", &M::m_RefreshServersButton)
        .field("LobbyStatusTxt", &M::LobbyStatusTxt)
        .message("UpdateGameMode", &M::UpdateGameMode)
        .message("SetupDefaultGuns", &M::SetupDefaultGuns)
        .message("RefreshServers", &M::RefreshServers)
        .message("ClearServers", &M::ClearServers);
}

namespace {

// One step through a list of `count` options, wrapping around at both ends.
int stepIndex(int index, size_t count, bool right) {
    // A bad index is clamped before the step: with 4 options, 9 becomes 3 and a right step gives
    // 0. A left step from 0 gives (0 + 4 - 1) % 4 = 3; adding n first matters because -1 % 4 is -1
    // in C++.
    int n = static_cast<int>(count);
    // Without options the index stays as it is, which also keeps zero out of the modulo below.
    if (n == 0) return index;
    index = std::clamp(index, 0, n - 1);
    return right ? (index + 1) % n : (index + n - 1) % n;
}

// The entry `index` of a scene's option list; a bad index takes the nearest entry, an empty list 0.
int optionAt(const std::vector<int>& list, int index) {
    if (list.empty()) return 0;
    // For the list {5, 10, 20}, index -1 gives 5 and index 7 gives 20. The empty list has to be
    // gone by now, since the upper bound would be -1.
    index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    return list[static_cast<size_t>(index)];
}

// The option shown for an index (a bad scene index shows nothing rather than reading past the list).
std::string shownOption(const std::vector<int>& list, int index) {
    // Unlike optionAt this does not clamp: index 7 of {5, 10, 20} shows nothing here, while
    // optionAt gives 20.
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return {};
    return std::to_string(list[static_cast<size_t>(index)]);
}

void setText(const ComponentRef<Text>& t, std::string s) {
    if (Text* x = t.get()) x->text = std::move(s);
}

// An unset button is skipped, so a scene may leave controls out. Each call adds one more listener,
// so binding the same action twice would run it twice per click.
template <class F> void onClick(const ComponentRef<Button>& b, F&& fn) {
    if (Button* button = b.get()) button->onClick.addListener(std::forward<F>(fn));
}

} // namespace

r_MenuUIController* r_MenuUIController::instance(Engine& e) {
    // Shares the one instance slot of LobbyMenu. The cast gives null when the registered menu is
    // of another type, so callers have to check the result.
    return dynamic_cast<r_MenuUIController*>(LobbyMenu::instance(e));
}

// The instance is taken here and not in start, so that it is in place for start methods that look
// the menu up, such as the drop-down's.
void r_MenuUIController::awake() {
    takeInstance();
    applyInputLimits();
}

void r_MenuUIController::applyInputLimits() {
    // Only tightens a limit. A limit of 0 counts as none: with a cap of 20, fields set to 0 or 50
    // get 20, while one set to 12 keeps it.
    auto cap = [](const ComponentRef<InputField>& f, int limit) {
        if (InputField* field = f.get())
            if (field->characterLimit() == 0 || field->characterLimit() > limit)
                field->setCharacterLimit(limit);
    };
    cap(PlayerNameInput, kMaxPlayerNameChars);
    cap(CRRoomNameText, kMaxRoomNameChars);
    cap(CRPassword, kMaxPasswordChars);
    cap(PasswordInput, kMaxPasswordChars);
    cap(m_SearchRoomInput, kMaxSearchChars);
}

// The rooms are requested last, when the controls are bound and the player's name has been handed
// to the client.
void r_MenuUIController::start() {
    RegisterAllGuns();
    bindControls();
    SetupDefaults();
    if (ConnectMenu* cm = ConnectMenu::instance(engine())) cm->GetRooms();
}

void r_MenuUIController::bindControls() {
    // Listeners hold the controller weakly: buttons may outlive it within a scene change.
    ComponentRef<r_MenuUIController> self(this);
    // The engine is held by plain pointer, unlike the controller, so it must outlive the buttons'
    // listeners.
    Engine* e = &engine();
    // Builds a click handler from a stepper method and a direction, so that each left and right
    // pair shares one method. The handler copies what it needs, because this helper is gone once
    // bindControls returns.
    auto with = [self](void (r_MenuUIController::*fn)(bool), bool right) {
        return [self, fn, right] {
            if (r_MenuUIController* m = self.get()) (m->*fn)(right);
        };
    };
    onClick(ChangePlayersRightBtn, with(&r_MenuUIController::ChangePlayers, true));
    onClick(ChangePlayersLeftBtn, with(&r_MenuUIController::ChangePlayers, false));
    onClick(ChangeBotsRightBtn, with(&r_MenuUIController::ChangeBots, true));
    onClick(ChangeBotsLeftBtn, with(&r_MenuUIController::ChangeBots, false));
    onClick(ChangeMapsRightBtn, with(&r_MenuUIController::ChangeMap, true));
    onClick(ChangeMapsLeftBtn, with(&r_MenuUIController::ChangeMap, false));
    onClick(ChangeKillsRightBtn, with(&r_MenuUIController::ChangeKills, true));
    onClick(ChangeKillsLeftBtn, with(&r_MenuUIController::ChangeKills, false));

    // ConnectMenu is looked up on each click, so it need not exist while the buttons are being
    // bound.
    onClick(CRContinueBtn, [e] {
        if (ConnectMenu* cm = ConnectMenu::instance(*e)) cm->Create();
    });
    // The click only records the wanted state; the panels themselves are switched by ShowState.
    onClick(CreateRoomBtm, [self] {
        if (r_MenuUIController* m = self.get()) m->m_State = MenuState::Create;
    });
    onClick(CRLobbyServersBtn, [self] {
        if (r_MenuUIController* m = self.get()) m->m_State = MenuState::Lobby;
    });
    onClick(ChangeServerBtn, [e] { ServerChose::chooseserverondisconect(*e); });
    // Runs on each change of the text, so the name is stored and sent while it is still being
    // typed, without a confirming step.
    if (InputField* f = PlayerNameInput.get())
        f->onValueChanged.addListener([self](const std::string& text) {
            if (r_MenuUIController* m = self.get()) m->SetPlayerName(text);
        });
    // The new text is not passed on, because searchText() reads it from the field.
    if (InputField* f = m_SearchRoomInput.get())
        f->onValueChanged.addListener([self](const std::string&) {
            if (r_MenuUIController* m = self.get()) m->RefreshServers();
        });
    onClick(m_RefreshServersButton, [self, e] {
        r_MenuUIController* m = self.get();
        if (!m) return;
        m->ClearServers();
        if (ConnectMenu* cm = ConnectMenu::instance(*e)) cm->GetRoomsWithFilter();
    });
}

// Written anew each frame, so a change of region shows without an event. Without a net binding the
// last text stays.
void r_MenuUIController::update() {
    NetBinding* b = NetBinding::of(engine());
    if (b)
        setText(serverRegionConnected,
                std::string("Connected Region: ") + net::regionToken(b->client().region()));
}

// ---- names

std::string r_MenuUIController::GetRoomName() const {
    // Like the three getters that follow, this reads the field at the moment of the call and gives
    // an empty string when the field is not set.
    return CRRoomNameText ? CRRoomNameText->text() : std::string();
}
std::string r_MenuUIController::GetPassword() const {
    return CRPassword ? CRPassword->text() : std::string();
}
std::string r_MenuUIController::GetPlayerName() const {
    return PlayerNameInput ? PlayerNameInput->text() : std::string();
}
std::string r_MenuUIController::searchText() const {
    return m_SearchRoomInput ? m_SearchRoomInput->text() : std::string();
}

// Turns the option indexes into the values a room is created with: with MaxKills {10, 20, 30} and
// KillsToWin 1, the kill limit is 20. A bad index is clamped to a listed number, except for the
// map, where it gives an empty name.
lobby::RoomChoice r_MenuUIController::roomChoice() const {
    lobby::RoomChoice c;
    c.mode = m_GameMode;
    c.map = selectedMapName();
    c.password = GetPassword();
    c.weapons = GetGunsAllowed();
    c.killLimit = optionAt(MaxKills, KillsToWin);
    // For a mode without rules, maxPlayers and bots keep the values RoomChoice starts with.
    if (const ModeRules* rules = modeRules(m_GameMode)) {
        c.maxPlayers = optionAt(playerCounts(rules->counts), Players);
        // The bot list is picked by the mode's botsCreated rule, which is separate from the counts
        // rule that botList() follows for the stepper.
        c.bots = optionAt(botCounts(rules->botsCreated), Bots);
    }
    return c;
}

void r_MenuUIController::SetPlayerName(std::string n) {
    // Typed or stored, a name is outside input: it is cleaned before it is kept or sent.
    std::string name = cleanPlayerName(n);
    // Written without a notification, so that the field's change listener does not call back into
    // this method. The field, the stored preference and the nickname all get the same cleaned
    // string.
    if (InputField* f = PlayerNameInput.get()) f->setTextWithoutNotify(name);
    m_PrefsHandler::SetString(prefs(), prefkeys::PlayerName, name);
    if (NetBinding* b = NetBinding::of(engine())) b->client().setNickname(name);
}

// The room name lives only in its field, where GetRoomName reads it back; unlike the player's name
// it is not stored in the preferences.
void r_MenuUIController::SetRoomName(std::string n) {
    if (InputField* f = CRRoomNameText.get()) f->setText(std::move(n));
}
void r_MenuUIController::SetPassword(std::string n) {
    if (InputField* f = CRPassword.get()) f->setText(std::move(n));
}

// ---- guns

std::string r_MenuUIController::GetGunsAllowed() const {
    // The codes are run together in the order they were added, with no separator between them.
    std::string list;
    for (const std::string& code : GunsList)
        list += code;
    return list;
}

// With remove set this works as a toggle: a listed code is taken out and an unlisted one is added.
// Without it the call only adds, and repeating it changes nothing.
void r_MenuUIController::ApplyGun(const std::string& code, bool remove) {
    auto it = std::find(GunsList.begin(), GunsList.end(), code);
    if (it == GunsList.end())
        GunsList.push_back(code);
    else if (remove)
        GunsList.erase(it);
}

void r_MenuUIController::RegisterAllGuns() {
    // Covers 1 to 24 inclusive. Since remove is false, running this again adds no duplicates.
    for (int n = 1; n <= 24; ++n)
        ApplyGun(weaponCode(n), false);
}

// Here remove never adds, unlike in ApplyGun: an unlisted code is left alone. Adding a listed code
// again keeps the single entry and logs nothing.
void r_MenuUIController::ApplySelfSelectedGuns(const std::string& code, bool remove) {
    auto it = std::find(selfSelectedGuns_.begin(), selfSelectedGuns_.end(), code);
    if (remove) {
        if (it != selfSelectedGuns_.end()) selfSelectedGuns_.erase(it);
        return;
    }
    if (it != selfSelectedGuns_.end()) return;
    selfSelectedGuns_.push_back(code);
    log().info("Wepaon Code " + code);
}

// Splits m_DefaultGuns at its commas and skips empty pieces. For "A1,,B2", start 0 gives A1, start
// 3 finds a comma at once and adds nothing, and start 4 finds none, so the end of the string
// closes B2. Start then becomes 7, past the size of 6, and the loop ends. Spaces are not trimmed
// and would become part of a code.
void r_MenuUIController::SetupDefaultGuns() {
    size_t start = 0;
    while (start <= m_DefaultGuns.size()) {
        size_t comma = m_DefaultGuns.find(',', start);
        if (comma == std::string::npos) comma = m_DefaultGuns.size();
        if (comma > start) ApplySelfSelectedGuns(m_DefaultGuns.substr(start, comma - start), false);
        start = comma + 1;
    }
}

// ---- options

const std::vector<int>& r_MenuUIController::playerCounts(CountList which) const {
    // A value other than Survival gets the normal list.
    return which == CountList::Survival ? MaxPlayersSurvival : MaxPlayersNormal;
}

const std::vector<int>& r_MenuUIController::botCounts(CountList which) const {
    return which == CountList::Survival ? MaxBotsSurvival : MaxBotsNormal;
}

// Null means that the current mode has no rules, so callers must check before use. Otherwise the
// pointer is to one of this controller's own lists, and it may be a different one after a mode
// change.
const std::vector<int>* r_MenuUIController::playerList() const {
    const ModeRules* rules = modeRules(m_GameMode);
    return rules ? &playerCounts(rules->counts) : nullptr;
}

const std::vector<int>* r_MenuUIController::botList() const {
    const ModeRules* rules = modeRules(m_GameMode);
    return rules ? &botCounts(rules->counts) : nullptr;
}

// A bad index gives an empty name and not the nearest map.
std::string r_MenuUIController::selectedMapName() const {
    if (Map < 0 || static_cast<size_t>(Map) >= MaxMaps.size()) return {};
    return MaxMaps[static_cast<size_t>(Map)].mapName;
}

void r_MenuUIController::showMap() {
    // With a bad index or an empty map list, the title and preview stay as they were.
    if (Map < 0 || static_cast<size_t>(Map) >= MaxMaps.size()) return;
    const AllMaps& m = MaxMaps[static_cast<size_t>(Map)];
    if (RawImage* img = MapImage.get()) img->texture = m.mapPreview;
    setText(MapName, m.mapName);
}

// Redraws the labels from the current indexes without changing them. The kill label does not
// depend on the mode, while the other two keep their text if the mode has no rules.
void r_MenuUIController::showOptions() {
    setText(RoundKillsText, shownOption(MaxKills, KillsToWin));
    if (const std::vector<int>* p = playerList()) setText(PlayersText, shownOption(*p, Players));
    if (const std::vector<int>* b = botList()) setText(BotsText, shownOption(*b, Bots));
}

void r_MenuUIController::ChangePlayers(bool right) {
    const std::vector<int>* list = playerList();
    if (!list) return;
    // Players is an index into the list, not a head count: with {2, 4, 8}, a right step from index
    // 2 wraps to 0 and shows 2.
    Players = stepIndex(Players, list->size(), right);
    setText(PlayersText, shownOption(*list, Players));
}

void r_MenuUIController::ChangeBots(bool right) {
    const std::vector<int>* list = botList();
    // Before a mode with rules is chosen there is no list to step through, and the click does
    // nothing.
    if (!list) return;
    Bots = stepIndex(Bots, list->size(), right);
    setText(BotsText, shownOption(*list, Bots));
}

// One map list serves all modes, so no mode is checked. If the list is empty, both the index and
// the display stay unchanged.
void r_MenuUIController::ChangeMap(bool right) {
    Map = stepIndex(Map, MaxMaps.size(), right);
    showMap();
}

void r_MenuUIController::ChangeKills(bool right) {
    KillsToWin = stepIndex(KillsToWin, MaxKills.size(), right);
    setText(RoundKillsText, shownOption(MaxKills, KillsToWin));
}

lobby::DefaultIndexes r_MenuUIController::defaultIndexes() const {
    // The values are set by position, so their order must follow the members of DefaultIndexes;
    // two swapped here would still compile.
    return {m_DefaultPlayerTDM, m_DefaultPlayerWAVE, m_DefaultBotsTDM,
            m_DefaultBotsWAVE,  m_DefaultKillsTDM,   m_DefaultKillsDM};
}

// Moves the player, bot and kill indexes to the mode's defaults, so earlier stepper choices are
// lost when the mode changes. The map is kept.
void r_MenuUIController::UpdateGameMode() {
    const ModeRules* rules = modeRules(m_GameMode);
    if (!rules) return; // no mode chosen yet, or one the menu does not offer
    const ModeDefaults d = modeDefaults(rules, defaultIndexes());
    // Set before showOptions draws, because the old indexes may have been chosen in the other
    // mode's lists.
    Players = d.players, Bots = d.bots, KillsToWin = d.kills;
    if (Text* t = RoundKillsText.get())
        if (GameObject* row = t->gameObject().parent()) row->setActive(rules->killRow);
    showOptions();
}

// A stored name is cleaned again on its way through SetPlayerName and written back. A made-up name
// is stored too, so the next start finds it and the player keeps it.
void r_MenuUIController::SetupDefaults() {
    if (m_PrefsHandler::HasKey(prefs(), prefkeys::PlayerName))
        SetPlayerName(m_PrefsHandler::GetString(prefs(), prefkeys::PlayerName));
    else
        SetPlayerName("Player (" + std::to_string(random().range(111, 9999)) + ")");
    SetRoomName("Room " + std::to_string(random().range(111, 9999)));
    showMap();
    setText(RoundKillsText, shownOption(MaxKills, KillsToWin));
    SetupDefaultValues(m_DefaultPlayerTDM, m_DefaultPlayerWAVE, m_DefaultBotsTDM, m_DefaultBotsWAVE,
                       m_DefaultMap, m_DefaultKillsTDM, m_DefaultKillsDM);
}

void r_MenuUIController::SetupDefaultValues(int playersTDM, int playersWave, int botsTDM, int botsWave,
                                            int map, int killsTDM, int killsDM) {
    // The rules pointer is handed on unchecked and is null until a mode is chosen, so modeDefaults
    // has to accept null.
    const ModeDefaults d =
        modeDefaults(modeRules(m_GameMode), {playersTDM, playersWave, botsTDM, botsWave, killsTDM, killsDM});
    Players = d.players, Bots = d.bots, KillsToWin = d.kills;
    // For a mode with rules this sets the three indexes again, from the controller's own default
    // fields. Without rules it returns at once, and the values just set remain.
    UpdateGameMode();
    Map = map;
    // The title and preview follow the chosen map, so what the player reads is what is created.
    showMap();
}

// ---- statistics and panels

void r_MenuUIController::UpdateBottomTexts() {
    ConnectMenu* cm = ConnectMenu::instance(engine());
    // An empty texture list is ruled out first, as the clamp below would otherwise get an upper
    // bound of -1.
    if (RawImage* icon = LevelIcon.get(); icon && cm && !cm->RankTextures.empty()) {
        // Levels count from 1 and textures from 0: level 5 takes texture 4, and levels 0 and 1
        // both take texture 0. With 10 textures, level 40 is clamped to texture 9.
        int i = cm->MyLevel == 0 ? 0 : cm->MyLevel - 1;
        i = std::clamp(i, 0, static_cast<int>(cm->RankTextures.size()) - 1); // a stored rank is outside input
        icon->texture = cm->RankTextures[static_cast<size_t>(i)];
    }
    // The figures are read from the preferences on each call, so a changed count shows only when
    // this method runs again.
    PrefsStore& p = prefs();
    setText(KillsTxt, "Kills: " + std::to_string(m_PrefsHandler::GetInt(p, prefkeys::Kills)));
    setText(KillsBotTxt, "Kills Bot: " + std::to_string(m_PrefsHandler::GetInt(p, prefkeys::KillsBot)));
    setText(DeathsTxt, "Deaths: " + std::to_string(m_PrefsHandler::GetInt(p, prefkeys::Deaths)));
    setText(WinTxt, "Wins: " + std::to_string(m_PrefsHandler::GetInt(p, prefkeys::Win)));
    setText(LosesTxt, "Loses: " + std::to_string(m_PrefsHandler::GetInt(p, prefkeys::Lose)));
    setText(PlaysTxt, "Plays: " + std::to_string(GetGamePlays()));
}

// Displays totals that the caller has worked out; nothing is fetched or returned here.
void r_MenuUIController::GetPlayersRooms(int players, int rooms) {
    setText(RoomsCountTxt, "Rooms : " + std::to_string(rooms));
    setText(PlayersCountTxt, "Players : " + std::to_string(players));
}

int r_MenuUIController::GetGamePlays() const {
    return m_PrefsHandler::GetInt(prefs(), prefkeys::GamePlays);
}

void r_MenuUIController::ShowState(MenuState s) {
    // A value outside the three states leaves the panels as they are.
    if (s != MenuState::Connect && s != MenuState::Lobby && s != MenuState::Create) return;
    // Every panel is told to show or hide, so none stays open from the state before. The
    // characters panel is hidden in all three states. m_State is not changed here.
    HandleMenuPan(s == MenuState::Connect);
    HandleCharactersPan(false);
    HandleLobbyPan(s == MenuState::Lobby);
    HandleCreateServerPan(s == MenuState::Create);
}

void r_MenuUIController::HandleMenuPan(bool show) {
    if (GameObject* o = MenuPan.get()) o->setActive(show);
}
void r_MenuUIController::HandleLobbyPan(bool show) {
    if (GameObject* o = LobbyPan.get()) o->setActive(show);
}
void r_MenuUIController::HandleCharactersPan(bool show) {
    if (GameObject* o = CharactersPan.get()) o->setActive(show);
}
void r_MenuUIController::HandleCreateServerPan(bool show) {
    if (GameObject* o = CreateServerPan.get()) o->setActive(show);
}

// An empty text clears the line, which JoinServer relies on before a new attempt.
void r_MenuUIController::ShowLobbyMessage(const std::string& text) {
    setText(LobbyStatusTxt, text);
}

} // namespace brix
