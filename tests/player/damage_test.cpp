// Player health across clients on a real map: hits from players (through the hit boxes of the
// victim's copy on the shooter's client), from bots (the master client's melee, the owner's
// capsule), the thresholds, the modes that spare players, a kill's counters, the feedback.
#include "PlayerWorld.h"

#include "match/RoomMultiplayerMenu.h"
#include "match/WhoKilledWho.h"
#include "match/r_GameUIController.h"
#include "platform/net/NetworkView.h"
#include "platform/render/Camera.h"
#include "platform/ui/Gui.h"
#include "platform/ui/Text.h"
#include "player/PlayerDamage.h"
#include "player/PlayerNetworkController.h"
#include "progression/m_PrefsHandler.h"

#include <gtest/gtest.h>

#include <cmath>

namespace brix::test {
namespace {

using lobby::TeamTitles;
using Healths = std::vector<float>;

std::vector<std::string> feedLines(PlayerWorld& p, int i) {
    std::vector<std::string> out;
    for (const WhoKillWho& l : p.w.feed(i)->whoKillWho)
        out.push_back(l.killer + " " + l.middleText + (l.killed.empty() ? "" : " " + l.killed));
    return out;
}

// P1 (the master) in team 1 and P2 in team 2.
struct Duel : ::testing::Test {
    PlayerWorld p{2};
    void SetUp() override { ASSERT_TRUE(p.start("TDM", {TeamTitles::Team1, TeamTitles::Team2})); }
};

TEST_F(Duel, ExactlyZeroFromAPlayerDoesNotKillTheNextHitDoes) {
    p.hit(0, 1, "TorsoBox", 75.0f);
    p.h().step(3);
    p.hit(0, 1, "TorsoBox", 25.0f);
    p.h().step(3);
    EXPECT_EQ(p.health(1), (Healths{0.0f, 0.0f})) << "every client lowered its own copy";
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(p.ragdolls(i), 0);
        EXPECT_FALSE(p.pd(i, 1)->weKilled);
    }
    p.hit(0, 1, "TorsoBox", 0.5f);
    p.h().step(3);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(p.ragdolls(i), 1) << "client " << i;
        EXPECT_TRUE(p.pd(i, 1)->weKilled);
    }
}

TEST_F(Duel, TheSameHitsFromABotKillAtZero) {
    // A bot's melee strikes on the master client.
    p.pd(0, 1)->ICEDoDamage(75.0f);
    p.h().step(3);
    EXPECT_EQ(p.health(1), (Healths{25.0f, 25.0f}));
    p.pd(0, 1)->ICEDoDamage(25.0f);
    p.h().step(3);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(p.ragdolls(i), 1) << "client " << i;
    EXPECT_EQ(p.property(1, "Deaths"), 1);
    EXPECT_EQ(p.property(0, "Kills"), 0) << "a bot's kill credits no player";
    EXPECT_EQ(p.w.roomInt(0, "Team1Score"), 0);
}

TEST_F(Duel, ABotHitFinishesAPlayerLeftAtZero) {
    p.hit(0, 1, "TorsoBox", 100.0f);
    p.h().step(3);
    ASSERT_EQ(p.health(1), (Healths{0.0f, 0.0f}));
    p.pd(1, 1)->ICEDoDamage(5.0f); // a bot's bullet copy struck the owner's capsule
    p.h().step(3);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(p.pd(i, 1)->weKilled) << "client " << i;
}

TEST_F(Duel, TheHeadBoxAddsItsBonus) {
    p.hit(0, 1, "HeadBox", 20.0f); // the head's entry carries 30
    p.h().step(3);
    EXPECT_EQ(p.health(1), (Healths{50.0f, 50.0f}));
    p.hit(0, 1, "TorsoBox", 20.0f);
    p.h().step(3);
    EXPECT_EQ(p.health(1), (Healths{30.0f, 30.0f}));
}

// Stands in for the scene's blood overlay, which flashes on "OnHit".
struct BloodLog : Component {
    int hits = 0;
    void OnHit() { ++hits; }
    static void describe(ComponentType<BloodLog>& t) { t.message("OnHit", &BloodLog::OnHit); }
};

TEST_F(Duel, TheVictimsViewShakesTheShooterSeesAMarkerTheHudShowsWholeHealth) {
    BloodLog* victimsBlood = p.h().engine(1).createObject("Blood")->addComponent<BloodLog>();
    BloodLog* shootersBlood = p.h().engine(0).createObject("Blood")->addComponent<BloodLog>();
    Camera* view =
        p.copy(1, 1)->transform().find("LookPivot/Main Camera")->gameObject().getComponent<Camera>();
    ASSERT_NE(view, nullptr);
    PlayerDamage* victim = p.pd(1, 1);
    p.hit(0, 1, "TorsoBox", 10.5f);
    p.h().step(2);
    Vec3 e = victim->camRot.eulerAngles();
    for (float a : {e.x, e.y}) {
        float deg = a > 180.0f ? a - 360.0f : a;
        EXPECT_NEAR(deg, std::round(deg), 1e-3f) << "whole degrees";
        EXPECT_GE(deg, -10.0f);
        EXPECT_LE(deg, 9.0f);
    }
    EXPECT_NEAR(e.z, 0.0f, 1e-3f);
    EXPECT_EQ(victimsBlood->hits, 1) << "the victim's screen bleeds";
    EXPECT_EQ(shootersBlood->hits, 0);
    p.h().stepSeconds(0.12);
    EXPECT_EQ(victim->camRot, victim->camDefaultRotation) << "back after 0.1 s";
    p.h().stepSeconds(1.0);
    EXPECT_LT(Quat::angle(view->transform().localRotation(), victim->camDefaultRotation), 0.1f)
        << "eased back";

    const Text* health = p.w.hud(1)->m_PlayerHealthText.get();
    EXPECT_EQ(health->text, "89") << "89.5 truncated";

    // The marker over the victim on the shooter's screen: drawn at 720 / 15 = 48 pixels, centred,
    // fading from where the hit left it.
    p.hit(0, 1, "TorsoBox", 1.0f);
    p.h().step(1);
    auto marker = [&]() -> const GuiEntry* {
        for (const GuiEntry* e : Gui::of(p.h().engine(0)).entriesOf(GuiKind::Texture))
            if (e->texture == p.pd(0, 1)->hitMarkTexture->name) return e;
        return nullptr;
    };
    const GuiEntry* m = marker();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->rect, (Rect{616, 336, 48, 48}));
    float first = m->color.a;
    EXPECT_GT(first, 1.5f);
    p.h().stepSeconds(0.5);
    ASSERT_NE(marker(), nullptr);
    EXPECT_LT(marker()->color.a, first);
    p.h().stepSeconds(5.0);
    EXPECT_EQ(marker(), nullptr) << "faded out";
    EXPECT_EQ(Gui::of(p.h().engine(1)).entriesOf(GuiKind::Texture).size(), 0u) << "the victim sees no marker";
}

// One kill, seen by three clients: P1 kills P2, P3 watches from team 1.
TEST(PlayerKill, AKillCountsOnceEverywhereAndTheVictimRespawnsInHisTeam) {
    PlayerWorld p(3);
    ASSERT_TRUE(p.start("TDM", {TeamTitles::Team1, TeamTitles::Team2, TeamTitles::Team1}));
    const int victimView = p.copy(1, 1)->getComponent<NetworkView>()->viewId;
    p.hit(0, 1, "TorsoBox", 101.0f);
    p.h().step(1);
    EXPECT_EQ(p.ragdolls(0), 1) << "the shooter's own copy died at once";
    p.h().step(2);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(p.ragdolls(i), 1) << "client " << i;

    // Damage on the dying body before it goes changes nothing, from a player or a bot.
    p.hit(2, 1, "TorsoBox", 50.0f);
    p.pd(0, 1)->ICEDoDamage(50.0f);
    p.h().step(3);
    ASSERT_TRUE(p.copy(1, 1)) << "still there 0.12 s after the death";
    p.h().stepSeconds(0.2);
    EXPECT_EQ(p.w.body(1), nullptr) << "the owner removed the body";
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p.ragdolls(i), 1) << "client " << i;
        EXPECT_EQ(NetworkView::find(p.h().engine(i), victimView), nullptr) << "gone on client " << i;
    }

    p.h().stepSeconds(1.0);
    EXPECT_EQ(p.property(0, "Kills"), 1);
    EXPECT_EQ(p.property(2, "Kills"), 0);
    EXPECT_EQ(p.property(1, "Deaths"), 1);
    EXPECT_EQ(p.property(0, "Deaths"), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p.w.roomInt(i, "Team1Score"), 1) << "client " << i;
        EXPECT_EQ(p.w.roomInt(i, "Team2Score"), 0) << "client " << i;
        EXPECT_EQ(feedLines(p, i), (std::vector<std::string>{"P1 killed P2"})) << "client " << i;
    }
    EXPECT_EQ(m_PrefsHandler::GetInt(p.h().prefs(0), "Kills"), 1) << "the killer's career kill";
    EXPECT_EQ(m_PrefsHandler::GetInt(p.h().prefs(1), "Deaths"), 1) << "the victim's lifetime deaths";
    EXPECT_EQ(m_PrefsHandler::GetInt(p.h().prefs(2), "Deaths"), 0);

    // The countdown (5 s from the death) brings the player back in the same team, everywhere.
    ASSERT_TRUE(p.h().stepUntil([&] { return p.w.body(1) != nullptr; }, 300));
    EXPECT_EQ(p.w.body(1)->templatePath(), "Characters/Team2/Player2");
    EXPECT_EQ(p.w.team(1), "Team_2");
    p.h().step(3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(p.pd(i, 1), nullptr) << "client " << i;
        EXPECT_EQ(p.pd(i, 1)->currentHp, 100.0f);
        EXPECT_FALSE(p.pd(i, 1)->weKilled);
    }
    EXPECT_TRUE(p.pnc(1, 1)->IsSpawnProtected) << "a fresh body is protected again";
    EXPECT_EQ(p.property(1, "Deaths"), 1) << "still exactly one";
    EXPECT_EQ(p.w.roomInt(1, "Team1Score"), 1);
}

// Who a client may hurt, by mode. P1 and P3 share team 1, P2 is in team 2.
TEST(PlayerModes, TeammatesAreSparedInTdmNobodyInDmAndWaveSurvivalIgnoresPlayers) {
    struct Case {
        const char* mode;
        bool spared;                         // P1's client sends nothing to P3
        float teammate, opponent, fall, bot; // P3's, P2's, P1's and then P2's health after the hits
    } cases[] = {
        {"TDM", true, 100, 80, 50, 50},
        {"DM", false, 80, 80, 50, 50},
        {"Wave Survival", false, 100, 100, 100, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        PlayerWorld p(3);
        ASSERT_TRUE(p.start(c.mode, {TeamTitles::Team1, TeamTitles::Team2, TeamTitles::Team1}));
        EXPECT_EQ(p.pd(0, 2)->disableDamage, c.spared);
        EXPECT_FALSE(p.pd(0, 1)->disableDamage);
        p.hit(0, 2, "TorsoBox", 20.0f);
        p.hit(0, 1, "TorsoBox", 20.0f);
        p.w.body(0)->sendMessage("ApplyFallDamage", Value(50.0f)); // what the motor reports on landing
        p.h().step(3);
        EXPECT_EQ(p.health(2), (Healths{c.teammate, c.teammate, c.teammate}));
        EXPECT_EQ(p.health(1), (Healths{c.opponent, c.opponent, c.opponent}));
        EXPECT_EQ(p.health(0), (Healths{c.fall, c.fall, c.fall}));
        p.pd(0, 1)->ICEDoDamage(30.0f);
        p.h().step(3);
        EXPECT_EQ(p.health(1), (Healths{c.bot, c.bot, c.bot}));
    }
}

TEST(PlayerProtection, ANewBodyIgnoresEveryDamageForFiveSeconds) {
    PlayerWorld p(2);
    ASSERT_TRUE(p.start("DM", {TeamTitles::Team1, TeamTitles::Team2}, false));
    p.h().stepSeconds(1.0);
    ASSERT_TRUE(p.pnc(0, 1)->IsSpawnProtected);
    p.hit(0, 1, "TorsoBox", 30.0f);
    p.pd(0, 1)->ICEDoDamage(30.0f);
    p.h().step(3);
    EXPECT_EQ(p.health(1), (Healths{100.0f, 100.0f}));
    EXPECT_NE(
        Gui::of(p.h().engine(1)).findText("<size=32><color=yelow>>SPAWN PROTECTION ACTIVE</color></size>"),
        nullptr);
    EXPECT_EQ(Gui::of(p.h().engine(0)).findContaining("SPAWN PROTECTION")->rect,
              (Rect{5, 720 - 38, 1280 - 5, 50}));

    ASSERT_TRUE(p.h().stepUntil([&] { return !p.pnc(0, 1)->IsSpawnProtected; }, 300));
    EXPECT_EQ(Gui::of(p.h().engine(1)).findContaining("SPAWN PROTECTION"), nullptr);
    EXPECT_EQ(p.pnc(1, 1)->SpawnProtectionTimer, 0.0f) << "held at 0";
    p.hit(0, 1, "TorsoBox", 30.0f);
    p.h().step(3);
    EXPECT_EQ(p.health(1), (Healths{70.0f, 70.0f}));
}

// Calls from the wrong client and bad values change nothing anywhere. P1 is the master, P2 the
// victim, P3 a third client.
TEST(PlayerForgery, ForgedCallsAndBadDamageChangeNothing) {
    PlayerWorld p(3);
    ASSERT_TRUE(p.start("DM", {TeamTitles::Team1, TeamTitles::Team2, TeamTitles::Team1}));
    const PlayerRef p1 = p.w.room(0).localPlayer();
    const float nan = std::nanf("");
    struct Case {
        const char* what;
        int from;
        const char* call;
        Value::Array args;
        const char* error;
    } cases[] = {
        {"P3 names P1 as the attacker", 2, "DoDamage", {Value(60.0f), Value(p1)}, "as the attacker"},
        {"P3 is no bot's client", 2, "AiDoDamage", {Value(60.0f)}, "neither the master client"},
        {"P3 swaps P2's team", 2, "DoSwapTeams", {}, "does not own the body"},
        {"not a number", 0, "DoDamage", {Value(nan), Value(p1)}, "not a finite number"},
        {"endless", 0, "DoDamage", {Value(INFINITY), Value(p1)}, "not a finite number"},
        {"negative healing", 0, "DoDamage", {Value(-40.0f), Value(p1)}, "not a finite number"},
        {"a bot's NaN", 0, "AiDoDamage", {Value(nan)}, "not a finite number"},
        {"a double for a float", 0, "DoDamage", {Value(60.0), Value(p1)}, "argument 0 must be float"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<size_t> before;
        for (int i = 0; i < 3; ++i)
            before.push_back(p.errors(i, c.error));
        ASSERT_TRUE(p.h().net(c.from).rpc(p.copy(c.from, 1), c.call, net::RpcTarget::All, c.args));
        p.h().step(3);
        EXPECT_EQ(p.health(1), (Healths{100.0f, 100.0f, 100.0f}));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(p.ragdolls(i), 0) << "client " << i;
            EXPECT_EQ(p.errors(i, c.error), before[size_t(i)] + 1) << "client " << i << " logged the drop";
        }
        EXPECT_NE(p.w.body(1), nullptr);
    }
    EXPECT_EQ(p.property(1, "Deaths"), 0);
    EXPECT_EQ(p.property(0, "Kills"), 0);

    // Bot damage counts from the master (melee) and from the owner (his capsule), nobody else.
    p.pd(0, 1)->ICEDoDamage(10.0f);
    p.h().step(3);
    p.pd(1, 1)->ICEDoDamage(10.0f);
    p.h().step(3);
    EXPECT_EQ(p.health(1), (Healths{80.0f, 80.0f, 80.0f}));
}

} // namespace
} // namespace brix::test
