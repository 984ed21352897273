// The online front end's menu controller: the player's name, the create-room choices (mode,
// map, player and bot counts, kill limit, room name and password, the room's weapon list), the
// menu panels, the statistics and lobby totals, and the lobby's server list. One per front-end
// scene, reachable through instance(). It is the lobby's LobbyMenu: ConnectMenu reads the
// choices when it creates a room and has the panels follow m_State (ShowState, the one panel
// switch); the region chooser sends the menu back to the region choice. The mode drop-down sets
// m_GameMode; the server-list entries call the list operations. The options follow the lobby's
// mode table. The server list lives in r_MenuUIControllerServers.cpp.
#pragma once

#include "lobby/LobbyMenu.h"
#include "lobby/ModeTable.h"
#include "menus/AllMaps.h"
#include "platform/core/ComponentType.h"
#include "platform/net/Messages.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"

#include <string>
#include <vector>

namespace brix {

class Engine;
class r_MenuServerListItem;

// A server-list record: one entry of the list.
struct Servers {
    ComponentRef<r_MenuServerListItem> m_Item;
};

class r_MenuUIController : public LobbyMenu {
public:
    ComponentRef<Text> PlayersCountTxt, RoomsCountTxt;
    ComponentRef<Text> serverRegionConnected;
    ComponentRef<InputField> PlayerNameInput;
    ComponentRef<InputField> m_SearchRoomInput;
    ComponentRef<InputField> PasswordInput;
    ComponentRef<RawImage> LevelIcon;
    ComponentRef<Text> KillsTxt, KillsBotTxt, DeathsTxt, WinTxt, LosesTxt, PlaysTxt;
    ComponentRef<Button> ChangeServerBtn;
    ComponentRef<Button> CreateRoomBtm;
    ComponentRef<Button> CRLobbyServersBtn;
    ComponentRef<Button> CRContinueBtn;
    ComponentRef<InputField> CRRoomNameText, CRPassword;
    ObjectRef popupRank;
    ComponentRef<Text> lockedByRank;
    ComponentRef<Button> ChangePlayersRightBtn, ChangePlayersLeftBtn, ChangeBotsRightBtn, ChangeBotsLeftBtn,
        ChangeMapsRightBtn, ChangeMapsLeftBtn, ChangeKillsRightBtn, ChangeKillsLeftBtn;
    std::vector<int> MaxPlayersNormal, MaxPlayersSurvival;
    int Players = 0;
    ComponentRef<Text> PlayersText;
    std::vector<int> MaxBotsNormal;
    int Bots = 0;
    std::vector<int> MaxBotsSurvival;
    ComponentRef<Text> BotsText;
    std::vector<int> MaxKills;
    int KillsToWin = 0;
    ComponentRef<Text> RoundKillsText;
    std::vector<AllMaps> MaxMaps;
    int Map = 0;
    ComponentRef<RawImage> MapImage;
    ComponentRef<Text> MapName;
    std::vector<std::string> GunsList;
    std::string m_DefaultGuns;
    std::string m_GameMode; // empty until the drop-down sets it
    ObjectRef MenuPan, CharactersPan, LobbyPan, CreateServerPan;
    ObjectRef Content;      // the server list's container
    TemplateRef ItemPrefab; // the server-list entry template
    MenuState m_State = MenuState::Connect;
    int m_DefaultPlayerTDM = 0, m_DefaultPlayerWAVE = 0, m_DefaultBotsTDM = 0, m_DefaultBotsWAVE = 0,
        m_DefaultMap = 0, m_DefaultKillsTDM = 0, m_DefaultKillsDM = 0;
    std::vector<Servers> m_Servers;
    ComponentRef<Button> m_RefreshServersButton;
    // Why the last room request was refused, for the player to read (empty when none).
    ComponentRef<Text> LobbyStatusTxt;

    static r_MenuUIController* instance(Engine& e);

    void awake() override;
    void start() override;
    void update() override;

    MenuState menuState() const override { return m_State; }
    void setMenuState(MenuState s) override { m_State = s; }
    // Shows the panels of a state: main menu, lobby or create-room, never the characters panel.
    void ShowState(MenuState s) override;

    std::string GetRoomName() const override;
    std::string GetPassword() const;
    std::string GetPlayerName() const override;
    // The choices "continue" sends, read off the lists the mode table names.
    lobby::RoomChoice roomChoice() const override;
    std::string searchText() const override;
    void SetPlayerName(std::string n);
    void SetRoomName(std::string n);
    void SetPassword(std::string n);

    std::string GetGunsAllowed() const;
    void ApplyGun(const std::string& code, bool remove);
    void RegisterAllGuns();
    void ApplySelfSelectedGuns(const std::string& code, bool remove);
    void SetupDefaultGuns();
    const std::vector<std::string>& selfSelectedGuns() const { return selfSelectedGuns_; }

    void ChangePlayers(bool right);
    void ChangeBots(bool right);
    void ChangeMap(bool right);
    void ChangeKills(bool right);
    void UpdateGameMode();
    void SetupDefaults();
    void SetupDefaultValues(int playersTDM, int playersWave, int botsTDM, int botsWave, int map, int killsTDM,
                            int killsDM);

    void UpdateBottomTexts() override;
    void GetPlayersRooms(int players, int rooms) override;
    int GetGamePlays() const;
    void HandleMenuPan(bool show);
    void HandleLobbyPan(bool show);
    void HandleCharactersPan(bool show);
    void HandleCreateServerPan(bool show);
    void ShowLobbyMessage(const std::string& text) override;

    // The map chosen now ("" when the scene offers none).
    std::string selectedMapName() const;
    // The scene's player-count and bot-count lists.
    const std::vector<int>& playerCounts(lobby::CountList which) const;
    const std::vector<int>& botCounts(lobby::CountList which) const;
    // The player-count and bot-count lists the menu steps through in the chosen mode (nullptr
    // for no or another mode).
    const std::vector<int>* playerList() const;
    const std::vector<int>* botList() const;

    // ---- server list
    void PopulateServerList(const net::RoomInfo& info, bool clearList) override;
    void RemoveRoomFromServers(const net::RoomInfo& info);
    bool ServerAlreadyExists(const net::RoomInfo& info);
    Servers* GetServer(const net::RoomInfo& info);
    void ClearServers() override;
    // Clears the list and refills it from the room list; at most once a frame, so that an empty
    // room (whose entry asks for a refresh, which lists it again) cannot repeat it without end.
    void RefreshServers() override;
    // Live entries of the list, in creation order.
    std::vector<r_MenuServerListItem*> entries();

    static void describe(ComponentType<r_MenuUIController>& t);

private:
    void bindControls();
    void applyInputLimits();
    lobby::DefaultIndexes defaultIndexes() const;
    void showMap();
    void showOptions();
    void pruneServers();

    std::vector<std::string> selfSelectedGuns_;
    int64_t lastRefreshFrame_ = -1;
};

} // namespace brix
