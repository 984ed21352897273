// The main menu controller: generated defaults, option steppers, mode defaults through the
// drop-down, statistics and rank icon, lobby totals, the room weapon list.
#include "lobby/MenuState.h"
#include "lobby/ServerChose.h"
#include "menus/r_DropdownController.h"
#include "progression/PrefKeys.h"
#include "progression/m_PrefsHandler.h"
#include "support/FrontEnd.h"

#include <gtest/gtest.h>

namespace brix::test {
namespace {

// Starts each test in the lobby of a fresh single client. The harness is declared before the
// pilot, which is built from the harness's engine.
struct MainMenu : ::testing::Test {
    Harness h{frontEndOptions(1)};
    // Not owned. It belongs to the loaded scene, so after loading a scene again the menu must be
    // fetched anew with menuOf.
    r_MenuUIController* m = nullptr;
    MenuPilot pilot{h.engine(0)};

    void SetUp() override {
        ASSERT_TRUE(enterLobby(h));
        m = menuOf(h, 0);
    }
    // The whole row is switched through the parent of the text, so the text's own active flag
    // would not tell whether the row is hidden.
    bool rowShown() { return m->RoundKillsText->gameObject().parent()->activeSelf(); }
};

TEST_F(MainMenu, AFreshInstallGeneratesAndStoresAPlayerNameAndARoomName) {
    const std::string name = m->GetPlayerName();
    ASSERT_EQ(name.rfind("Player (", 0), 0u) << name;
    ASSERT_EQ(name.back(), ')');
    // Skips the eight characters of "Player (" and stops at the bracket, so "Player (512)" gives
    // 512. The number runs from 111 up to, but not including, 9999.
    int n = std::stoi(name.substr(8));
    EXPECT_GE(n, 111);
    EXPECT_LT(n, 9999);
    // The generated name must agree in three places: the menu, the stored preferences and the
    // nickname other players see.
    EXPECT_EQ(m_PrefsHandler::GetString(h.prefs(0), prefkeys::PlayerName), name);
    EXPECT_EQ(h.room(0).nickname(), name);
    const std::string room = m->GetRoomName();
    ASSERT_EQ(room.rfind("Room ", 0), 0u);
    // "Room " is five characters long, and the number after it has the same range as the player's.
    n = std::stoi(room.substr(5));
    EXPECT_GE(n, 111);
    EXPECT_LT(n, 9999);
}

TEST_F(MainMenu, AStoredNameIsUsedOnTheNextVisitAndTypingStoresIt) {
    ASSERT_TRUE(pilot.typePlayerName("Kestrel"));
    EXPECT_EQ(m_PrefsHandler::GetString(h.prefs(0), prefkeys::PlayerName), "Kestrel");
    EXPECT_EQ(h.room(0).nickname(), "Kestrel");
    // Loading the scene again builds a new menu that can know the name only from the preferences,
    // hence menuOf below instead of the old pointer.
    ASSERT_TRUE(h.loadScene(0, "Main"));
    h.step();
    EXPECT_EQ(menuOf(h, 0)->GetPlayerName(), "Kestrel");
}

TEST_F(MainMenu, SteppersWrapAroundAtBothEnds) {
    ASSERT_TRUE(openCreatePanel(h, 0));
    ASSERT_TRUE(pilot.chooseMode("TDM"));
    // Kill limits [5, 10, 20, 30, 50, 100], TDM starts at 20.
    EXPECT_EQ(pilot.shownText("kills"), "20");
    // Three steps right from 20 pass 30 and 50 and stop at 100, the last entry, so that the next
    // click has to wrap.
    for (int i = 0; i < 3; ++i)
        m->ChangeKillsRightBtn->click();
    EXPECT_EQ(pilot.shownText("kills"), "100");
    m->ChangeKillsRightBtn->click();
    EXPECT_EQ(pilot.shownText("kills"), "5") << "right from the last goes to the first";
    m->ChangeKillsLeftBtn->click();
    EXPECT_EQ(pilot.shownText("kills"), "100") << "left from the first goes to the last";

    EXPECT_EQ(pilot.shownText("map"), "Warehouse");
    m->ChangeMapsLeftBtn->click();
    EXPECT_EQ(pilot.shownText("map"), "Royale");
    EXPECT_EQ(m->MapImage->texture->name, "Maps/Royale");
    m->ChangeMapsRightBtn->click();
    EXPECT_EQ(pilot.shownText("map"), "Warehouse");

    // Players [2, 4, 6, 8, 10, 12, 16] from 8; bots [0, 1, 2, 4, 6, 8] from 2.
    m->ChangePlayersLeftBtn->click();
    EXPECT_EQ(pilot.shownText("players"), "6");
    // Five steps right from 2 give 4, 6, 8, then wrap to 0 and end at 1.
    for (int i = 0; i < 5; ++i)
        m->ChangeBotsRightBtn->click();
    EXPECT_EQ(pilot.shownText("bots"), "1");
}

TEST_F(MainMenu, TheModeSetsItsDefaultsAndTheKillLimitRow) {
    ASSERT_TRUE(openCreatePanel(h, 0));
    EXPECT_EQ(m->m_GameMode, "Wave Survival") << "the drop-down's default";
    EXPECT_EQ(pilot.shownText("mode"), "Wave Survival");
    EXPECT_FALSE(rowShown());
    // The texts show option values while the fields hold indexes: index 1 in the player list is 4.
    EXPECT_EQ(pilot.shownText("players"), "4");
    EXPECT_EQ(pilot.shownText("bots"), "6");

    // What each mode should set. For TDM, player index 3 shows as 8 and kill index 2 as 20.
    struct Case {
        std::string mode;
        bool row;
        int players, bots, kills; // indexes
    };
    const Case cases[] = {
        {"TDM", true, 3, 2, 2},
        {"DM", true, 3, 2, 1},
        {"Zombies", true, 3, 2, 1},
        {"GunGame", false, 3, 2, 1},
        {"Wave Survival", false, 1, 1, 1},
    };
    // The rows run in one menu, one after another. Zero is not an expected index in any row, so an
    // option the mode failed to set cannot pass on a value left by the row before.
    for (const Case& c : cases) {
        // Move every option away first: the mode must put them back.
        m->Players = m->Bots = m->KillsToWin = 0;
        ASSERT_TRUE(pilot.chooseMode(c.mode)) << pilot.problem();
        EXPECT_EQ(m->m_GameMode, c.mode);
        EXPECT_EQ(pilot.shownText("mode"), c.mode);
        EXPECT_FALSE(r_DropdownController::instance(h.engine(0))->m_Content->activeSelf())
            << "the list closes";
        EXPECT_EQ(rowShown(), c.row) << c.mode;
        EXPECT_EQ(m->Players, c.players) << c.mode;
        EXPECT_EQ(m->Bots, c.bots) << c.mode;
        EXPECT_EQ(m->KillsToWin, c.kills) << c.mode;
    }
    // A mode outside the menu's: the steppers leave the counts alone.
    m->m_GameMode = "Survival";
    // Writing m_GameMode directly skips the drop-down and its defaults, so Players still holds 1
    // from the Wave Survival row.
    int before = m->Players;
    m->ChangePlayers(true);
    m->ChangeBots(true);
    EXPECT_EQ(m->Players, before);
}

TEST_F(MainMenu, TheDropDownButtonOpensAndClosesTheListOfLabelledModes) {
    ASSERT_TRUE(openCreatePanel(h, 0));
    r_DropdownController* dd = r_DropdownController::instance(h.engine(0));
    GameObject* list = dd->m_Content.get();
    Button* button = dd->getComponent<Button>();
    EXPECT_FALSE(list->activeSelf());
    ASSERT_TRUE(button->click());
    EXPECT_TRUE(list->activeSelf());
    std::vector<std::string> labels;
    // Read in child order, so the comparison checks the order of the modes as well as their
    // labels.
    for (const auto& item : list->children())
        labels.push_back(item->getComponent<Text>()->text);
    EXPECT_EQ(labels, (std::vector<std::string>{"DM", "TDM", "Wave Survival", "Zombies", "GunGame"}));
    ASSERT_TRUE(button->click());
    EXPECT_FALSE(list->activeSelf());
    // The underscore in the mode's identifier becomes the space that the label and m_GameMode use.
    EXPECT_EQ(r_DropdownController::SplitSortModeToString("Wave_Survival"), "Wave Survival");
}

TEST_F(MainMenu, StatisticsRankIconAndLobbyTotals) {
    PrefsStore& p = h.prefs(0);
    // The values go straight into the store without telling the menu; the step below is enough for
    // the texts to pick them up.
    m_PrefsHandler::SetInt(p, prefkeys::Kills, 12);
    m_PrefsHandler::SetInt(p, prefkeys::KillsBot, 5);
    m_PrefsHandler::SetInt(p, prefkeys::Deaths, 3);
    m_PrefsHandler::SetInt(p, prefkeys::Win, 2);
    m_PrefsHandler::SetInt(p, prefkeys::Lose, 1);
    h.step();
    EXPECT_EQ(m->KillsTxt->text, "Kills: 12");
    EXPECT_EQ(m->KillsBotTxt->text, "Kills Bot: 5");
    EXPECT_EQ(m->DeathsTxt->text, "Deaths: 3");
    EXPECT_EQ(m->WinTxt->text, "Wins: 2");
    EXPECT_EQ(m->LosesTxt->text, "Loses: 1");
    // Not the sum of wins and losses, which would be 3 here.
    EXPECT_EQ(m->PlaysTxt->text, "Plays: 1");
    EXPECT_EQ(m->LevelIcon->texture->name, "Ranks/Rank01") << "level 1 shows the first icon";
    struct Case {
        int level;
        std::string icon;
    };
    // The level is held to the range 1 to 10 before it picks an icon: 0 and -3 give the first, 99
    // the tenth, and 7 its own.
    for (const Case& c : {Case{7, "Ranks/Rank07"}, Case{10, "Ranks/Rank10"}, Case{0, "Ranks/Rank01"},
                          Case{99, "Ranks/Rank10"}, Case{-3, "Ranks/Rank01"}}) {
        lobbyOf(h, 0)->MyLevel = c.level;
        // Called directly so that each level is checked at once, without a step in between.
        m->UpdateBottomTexts();
        EXPECT_EQ(m->LevelIcon->texture->name, c.icon) << c.level;
    }
    EXPECT_EQ(m->RoomsCountTxt->text, "Rooms : 0");
    EXPECT_EQ(m->PlayersCountTxt->text, "Players : 0");
}

TEST_F(MainMenu, TheRoomWeaponListIsTheFirstTwentyFourCodes) {
    EXPECT_EQ(m->GunsList.size(), 24u);
    EXPECT_EQ(m->GetGunsAllowed().substr(0, 14), "[WEP01][WEP02]");
    // Each code is seven characters, so the 24th starts at 23 x 7 = 161. Comparing everything from
    // there on also shows that nothing follows it.
    EXPECT_EQ(m->GetGunsAllowed().substr(23 * 7), "[WEP24]");
    // The second argument means remove, not allow. This call takes [WEP03] out, leaving 23; the
    // next adds [WEP01], which is there already, so the count stays.
    m->ApplyGun("[WEP03]", true);
    m->ApplyGun("[WEP01]", false);
    EXPECT_EQ(m->GunsList.size(), 23u) << "remove drops, a present code is not added twice";
    m->ApplyGun("[WEP03]", false);
    // A code added again goes to the end of the list, not back to its old place.
    EXPECT_EQ(m->GunsList.back(), "[WEP03]");

    m->SetupDefaultGuns();
    // The flag works the same way here: adding [WEP02], already present, leaves the five in order,
    // and removing [WEP04] further down leaves four.
    m->ApplySelfSelectedGuns("[WEP02]", false);
    EXPECT_EQ(m->selfSelectedGuns(),
              (std::vector<std::string>{"[WEP01]", "[WEP02]", "[WEP03]", "[WEP04]", "[WEP05]"}));
    EXPECT_EQ(h.log(0).count("Wepaon Code [WEP02]"), 1u);
    m->ApplySelfSelectedGuns("[WEP04]", true);
    EXPECT_EQ(m->selfSelectedGuns().size(), 4u);
}

TEST_F(MainMenu, TheCreatePanelsButtonsSwitchTheMenuState) {
    ASSERT_TRUE(pilot.openCreatePanel());
    EXPECT_EQ(m->m_State, MenuState::Create);
    // The state changes with the click, but the panels follow it only when a step runs.
    h.step();
    EXPECT_TRUE(m->CreateServerPan->activeSelf());
    EXPECT_FALSE(m->LobbyPan->activeSelf());
    ASSERT_TRUE(pilot.backToServers());
    h.step();
    EXPECT_EQ(m->m_State, MenuState::Lobby);
    EXPECT_TRUE(m->LobbyPan->activeSelf());
    EXPECT_FALSE(pilot.pressContinue()) << "continue is hidden with its panel";
}

TEST_F(MainMenu, TheCharactersButtonOpensItsPanelUntilItIsClosed) {
    // This panel belongs to ServerChose, outside the states that the menu switches between, so the
    // lobby panel stays open along with it.
    GameObject* panel = h.any<ServerChose>(0)->CreateCharacterPanel.get();
    ASSERT_NE(panel, nullptr);
    ASSERT_FALSE(panel->activeSelf());
    ASSERT_TRUE(h.component<Button>(0, "Canvas/LobbyPanel/OpenCharacters")->click());
    h.step(5); // the panel switch runs every physics step and every GUI pass
    ASSERT_TRUE(panel->activeSelf()) << "the lobby's panel switch must not close it";
    EXPECT_TRUE(m->LobbyPan->activeSelf());
    ASSERT_TRUE(h.component<Button>(0, "Canvas/Characters/Close")->click());
    h.step();
    EXPECT_FALSE(panel->activeSelf());
}

} // namespace
} // namespace brix::test
