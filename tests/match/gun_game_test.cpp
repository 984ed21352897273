// The allowed-weapons list and the gun game: the list derivation's exact string rules, the list a
// client takes at match start by room, the lists the master client pushes, and the gun ladder in
// real rooms: its first rung, the round limit from its length, one advance per request while one
// is pending, the win on reaching the top and the new round on the first rung again.
#include "match/RoomMultiplayerMenu.h"
#include "match/r_GunGameController.h"
#include "platform/ui/Text.h"
#include "progression/m_PrefsHandler.h"
#include "support/MatchWorld.h"
#include "weapons/WeaponManager.h"

#include <gtest/gtest.h>

namespace brix::test {
namespace {

using lobby::TeamTitles;
using RMM = RoomMultiplayerMenu;

std::string& allowed(MatchWorld& w, int i) {
    return RMM::shared(w.h().engine(i)).AllowedWeapons;
}

TEST(AllowedWeapons, TheDerivationFollowsItsStringRulesExactly) {
    struct Case {
        std::string source;
        std::optional<std::string> list;
    };
    for (const Case& c : {
             // No commas: the whole source once per distinct code it holds.
             Case{"[WEP02][WEP05]", "[WEP02][WEP05][WEP02][WEP05]"},
             Case{"[WEP05]", "[WEP05]"},
             Case{"[WEP05][WEP05]", "[WEP05][WEP05]"},
             Case{"[WEP05][WEP02]", "[WEP05][WEP02][WEP05][WEP02]"},
             // Every code with its comma: each piece lacks one code, lowest first.
             Case{"[WEP03],[WEP07],", "[WEP07],[WEP03],"},
             Case{"[WEP09],[WEP01],[WEP04],", "[WEP09],[WEP04],[WEP09],[WEP01],[WEP01],[WEP04],"},
             // Codes only count whole; nothing that names no weapon makes a list.
             Case{"", std::nullopt},
             Case{"Normal", std::nullopt},
             Case{"[WEP26][WEP00][WEP5]", std::nullopt},
             Case{"WEP03", std::nullopt},
             Case{"[WEP25]", "[WEP25]"},
         })
        EXPECT_EQ(RMM::DeriveWeaponList(c.source), c.list) << "from \"" << c.source << "\"";
}

TEST(AllowedWeapons, ReplaceRemovesEveryCodeFollowedByACommaAndNothingElse) {
    EXPECT_EQ(RMM::Replace("[WEP03],[WEP07],", "WEP03"), "[WEP07],");
    EXPECT_EQ(RMM::Replace("[WEP03],x[WEP03],", "WEP03"), "x");
    EXPECT_EQ(RMM::Replace("[WEP03][WEP07]", "WEP03"), "[WEP03][WEP07]") << "no comma, no removal";
    EXPECT_EQ(RMM::Replace("[WEP03];", "WEP03"), "[WEP03];");
    EXPECT_EQ(RMM::CombineString({"[WEP01]", "", "[WEP02],"}), "[WEP01][WEP02],");
}

// What a client takes from its room at match start; "[WEP09]" is the list it had before.
TEST(AllowedWeapons, AtMatchStartTheRoomsListIsDerivedOrTheLastOneKept) {
    struct Case {
        const char* what;
        std::optional<std::string> roomList; // nothing: the room carries no "WeaponsAllowed"
        std::string roomName;
        std::string expected;
    };
    for (const Case& c : {Case{"a room list", "[WEP02][WEP03]", "Arena", "[WEP02][WEP03][WEP02][WEP03]"},
                          Case{"an empty room list", "", "Arena", "[WEP09]"},
                          Case{"no room list", std::nullopt, "Arena", "[WEP09]"},
                          Case{"a wave-survival room", "[WEP02]", "Wave Survival 3", "[WEP09]"}}) {
        SCOPED_TRACE(c.what);
        MatchWorld w(1);
        allowed(w, 0) = "[WEP09]";
        ASSERT_TRUE(w.connectAll());
        RoomSpec setup;
        setup.name = c.roomName;
        setup.mode = "DM";
        setup.weapons = c.roomList.value_or("");
        if (!c.roomList) setup.extra[lobby::RoomProps::WeaponsAllowed] = Value();
        ASSERT_TRUE(w.create(0, setup));
        if (!c.roomList) {
            ASSERT_EQ(net::findProperty(w.room(0).room()->properties(), lobby::RoomProps::WeaponsAllowed),
                      nullptr);
        }
        EXPECT_EQ(allowed(w, 0), c.expected);
    }
}

TEST(AllowedWeapons, AnOfflineMissionTakesItsListWhenItNamesAWeapon) {
    MatchWorld w(1);
    allowed(w, 0) = "[WEP09]";
    ASSERT_TRUE(w.createOffline(0, 1, "M1", "M2")); // the mission's list: "[WEP02][WEP03]"
    EXPECT_EQ(allowed(w, 0), "[WEP02][WEP03][WEP02][WEP03]");
    EXPECT_EQ(w.h().log(0).count("IN GAME WEAPONS ALLOWED ([WEP02][WEP03])"), 1u);
}

struct WaveLists : ::testing::Test {
    MatchWorld w{3};
    void SetUp() override {
        ASSERT_TRUE(w.connectAll());
        RoomSpec setup;
        setup.name = "Wave Survival 1";
        setup.mode = "Wave Survival";
        ASSERT_TRUE(w.create(0, setup));
        ASSERT_TRUE(w.join(1, setup.name));
        w.h().step(5);
    }
    bool everyoneHas(const std::string& list, int clients = 2) {
        for (int i = 0; i < clients; ++i)
            if (allowed(w, i) != list || !w.rmm(i)->ChangeWeaponAutomatically) return false;
        return true;
    }
};

// A configured wave's list reaches every client, late joiners included, and replaces the last.
TEST_F(WaveLists, TheMastersWaveListReachesEveryClientAndLateJoinersEndWithTheLatest) {
    w.rmm(0)->RecheckWaveWeapons("[WEP03],[WEP07],");
    ASSERT_TRUE(w.h().stepUntil([&] { return everyoneHas("[WEP07],[WEP03],"); }, 20));
    for (int i = 0; i < 2; ++i)
        w.rmm(i)->ChangeWeaponAutomatically = false;
    w.rmm(0)->RecheckWaveWeapons("[WEP11]");
    ASSERT_TRUE(w.h().stepUntil([&] { return everyoneHas("[WEP11]"); }, 20));
    ASSERT_TRUE(w.join(2, "Wave Survival 1"));
    w.h().step(5);
    EXPECT_EQ(allowed(w, 2), "[WEP11]") << "every buffered pair replayed in order";
    EXPECT_TRUE(w.rmm(2)->ChangeWeaponAutomatically);
}

TEST_F(WaveLists, AWaveWithoutWeaponsEmptiesTheList) {
    allowed(w, 1) = "[WEP04]";
    w.rmm(0)->RecheckWaveWeapons("none today");
    ASSERT_TRUE(w.h().stepUntil([&] { return everyoneHas(""); }, 20));
}

TEST_F(WaveLists, OnlyTheMasterClientGivesLists) {
    allowed(w, 0) = allowed(w, 1) = "[WEP04]";
    w.rmm(1)->RecheckWaveWeapons("[WEP03]"); // not the master: sends nothing
    // A client that is not the master sends the calls itself: every client drops them.
    NetBinding& net1 = w.h().net(1);
    net1.rpc(&w.rmm(1)->gameObject(), lobby::RemoteCalls::RPCSetAllowedWeapons, net::RpcTarget::All,
             {Value(std::string("[WEP13]"))});
    net1.rpc(&w.rmm(1)->gameObject(), lobby::RemoteCalls::RPCClearAllowed, net::RpcTarget::All);
    w.h().step(10);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(allowed(w, i), "[WEP04]") << "client " << i;
        EXPECT_FALSE(w.rmm(i)->ChangeWeaponAutomatically);
        EXPECT_TRUE(
            w.h().log(i).contains("RPCSetAllowedWeapons from a client that is not the master client"));
    }
}

// Every map the menu offers "GunGame" on carries a ladder of at least two weapon codes.
TEST(GunLadder, EveryMapCarriesALadderOfWeaponCodes) {
    for (const char* map : {"Warehouse", "Docks", "Foundry", "Royale"}) {
        SCOPED_TRACE(map);
        Harness h;
        ASSERT_TRUE(h.loadScene(0, map));
        r_GunGameController* ladder = r_GunGameController::instance(h.engine(0));
        ASSERT_NE(ladder, nullptr);
        ASSERT_GE(ladder->m_Guns.size(), 2u);
        for (const std::string& code : ladder->m_Guns)
            EXPECT_TRUE(lobby::weaponNumber(code).has_value()) << code;
        EXPECT_TRUE(ladder->UpgradeUp) << "and its notice";
        EXPECT_FALSE(ladder->UpgradeUp->gameObject().activeSelf());
    }
}

// Two players in a gun-game round on Warehouse (ladder WEP01, 08, 04, 09, 10, 07, 05, 25); each
// body carries its weapon holder, which registers itself with the match manager.
struct GunGame : ::testing::Test {
    MatchWorld w{2};
    void SetUp() override {
        ASSERT_TRUE(w.connectAll());
        RoomSpec setup;
        setup.mode = "GunGame";
        ASSERT_TRUE(w.create(0, setup));
        ASSERT_TRUE(w.join(1, "Arena"));
        ASSERT_TRUE(w.pressJoin(0, TeamTitles::Team1));
        ASSERT_TRUE(w.pressJoin(1, TeamTitles::Team2));
        w.h().stepSeconds(0.4);
        ASSERT_NE(inventory(), nullptr);
    }
    r_GunGameController* ladder() { return r_GunGameController::instance(w.h().engine(0)); }
    WeaponManager* inventory() { return w.rmm(0)->playerWeaponManager.get(); }
    // The weapon number the holder switched to last.
    int held() { return inventory()->index + 1; }
    // The killer's client after a kill: its "Kills" raised, then the advance requested.
    void kill() {
        ASSERT_TRUE(w.rmm(0)->AddPlayerScore("Kills"));
        ladder()->ChangeGun();
    }
};

TEST_F(GunGame, EachKillAdvancesTheLadderAfterItsDelayWithNoticeAndSound) {
    EXPECT_EQ(allowed(w, 0), "[WEP01]") << "the first rung is the allowed list";
    EXPECT_EQ(held(), 1) << "a new body starts on the first rung";
    EXPECT_FALSE(ladder()->m_Changing);
    kill();
    w.h().stepSeconds(0.26);
    EXPECT_EQ(held(), 1) << "not before 0.3 s";
    EXPECT_TRUE(ladder()->m_Changing);
    w.h().stepSeconds(0.06);
    EXPECT_EQ(held(), 8);
    EXPECT_FALSE(ladder()->m_Changing) << "the holder's switch ends the advance";
    EXPECT_TRUE(ladder()->UpgradeUp->gameObject().activeSelf());
    EXPECT_NE(w.h().find(0, "SOUND_Upgrade"), nullptr);
    w.h().stepSeconds(2.1);
    EXPECT_FALSE(ladder()->UpgradeUp->gameObject().activeSelf()) << "the notice hides itself";
}

// A second kill while an advance is pending asks nothing more, but the ladder follows the kill
// count: the pending advance lands on the rung of both kills.
TEST_F(GunGame, TwoKillsWithinTheDelayAdvanceOnceToTheRungOfTheKillCount) {
    kill();
    w.h().stepSeconds(0.1);
    kill();
    w.h().stepSeconds(0.6);
    EXPECT_EQ(held(), 4);
    EXPECT_EQ(w.h().log(0).countContaining("Round Kills For GunGame [7] Guns Count [8]"), 1u);
    kill();
    w.h().stepSeconds(0.4);
    EXPECT_EQ(held(), 9);
}

TEST_F(GunGame, ReachingTheLastRungWinsAndTheNextRoundStartsOnTheFirst) {
    for (int k = 1; k <= 6; ++k) {
        kill();
        w.h().stepSeconds(0.4);
    }
    EXPECT_EQ(held(), 5) << "the knife, the last rung carried";
    EXPECT_FALSE(w.rmm(1)->roundEnded);
    kill(); // the seventh: onto the last rung, which is never carried
    ASSERT_TRUE(w.h().stepUntil([&] { return w.rmm(1)->roundEnded; }, 20));
    EXPECT_TRUE(w.rmm(0)->roundEnded);
    w.h().stepSeconds(0.4);
    EXPECT_EQ(held(), 5) << "no switch onto the last rung";
    EXPECT_EQ(w.h().log(0).count("Is Last Gun"), 1u);
    EXPECT_TRUE(ladder()->m_Changing) << "an advance without a switch stays pending";
    EXPECT_EQ(m_PrefsHandler::GetInt(w.h().prefs(0), "Win"), 1) << "the climber won";
    ASSERT_TRUE(w.h().stepUntil([&] { return !w.rmm(0)->roundEnded; }, 400));
    w.h().step(2);
    ASSERT_NE(inventory(), nullptr) << "the new body's holder";
    EXPECT_EQ(ladder()->GetCurrentKillIndex(), 0);
    EXPECT_EQ(held(), 1) << "the new round starts on the first rung";
    EXPECT_FALSE(ladder()->m_Changing) << "and the new holder's switch ended the pending advance";
}

TEST_F(GunGame, AnAdvanceWithoutAnInventoryIsDroppedWithAnError) {
    w.rmm(0)->playerWeaponManager.reset();
    kill();
    w.h().stepSeconds(0.4);
    EXPECT_EQ(
        w.h().log(0).count("[ERROR] couldnt find the player weapon manager, maybe it's been destoryed!"), 1u);
    EXPECT_TRUE(ladder()->m_Changing) << "left pending until the next inventory switches";
}

} // namespace
} // namespace brix::test
