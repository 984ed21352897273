// The weapon holder on the range: what the number keys, the wheel and the M/N keys select, the
// selectable rule (the room's list, and for most slots the player's chosen guns), the refusal
// notice, the O key, and selection without a weapon name.
#include "match/RoomMultiplayerMenu.h"
#include "platform/ui/Gui.h"
#include "platform/ui/Screen.h"
#include "weapons/WeaponManager.h"
#include "weapons/WeaponRig.h"
#include "weapons/WeaponScript.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

namespace brix::test {
namespace {

// Relies on the number keys having consecutive codes from Alpha0, so d must be 0 to 9. Key d asks
// for slot d - 1, as key 3 for slot 2, except key 0, which asks for slot 23.
Key digit(int d) {
    return static_cast<Key>(static_cast<int>(Key::Alpha0) + d);
}

// A range whose holder carries 25 plain weapons "W01".."W25" in slot order.
struct Holder {
    WeaponRig rig;
    WeaponManager* m = nullptr;

    // allowed is the room's list of weapon codes. chosen replaces the check of the player's guns:
    // left out, the default check stays, while an empty set means that nothing is chosen. Both are
    // in place before the spawn, so they hold from the holder's first frame.
    explicit Holder(const std::string& allowed, std::optional<std::set<std::string>> chosen = {}) {
        std::vector<TestWeapon> ws;
        for (int n = 1; n <= 25; ++n) {
            // Just enough for "W25" and its closing zero. Weapon n sits in slot n - 1.
            char name[4];
            std::snprintf(name, sizeof name, "W%02d", n);
            ws.push_back({name, 0, {}, {}, {}});
        }
        rig.definePlayer(ws);
        setAllowed(allowed);
        // The set is copied into the function because the function is still called after the
        // constructor's parameter is gone.
        if (chosen)
            rig.engine().local<WeaponManager::Shared>().containsGun = [set = *chosen](std::string_view code) {
                return set.count(std::string(code)) > 0;
            };
        rig.spawn();
        rig.step(2);
        m = rig.holder();
    }
    // Works after the spawn too: the next key is judged by the list as it then stands.
    void setAllowed(const std::string& list) {
        RoomMultiplayerMenu::shared(rig.engine()).AllowedWeapons = list;
    }
    // Presses a key for one frame and waits out the switch it may start.
    void key(Key k) {
        rig.input().tapKey(k);
        rig.h().stepSeconds(0.6);
    }
    // One turn of the wheel: the axis goes back to zero after a single frame, so the next frame
    // does not see a second turn. The frame run here only finds the slot; the caller must step
    // once more for the switch to begin.
    void scroll(float direction) {
        rig.input().setAxis("Mouse ScrollWheel", direction);
        rig.step();
        rig.input().setAxis("Mouse ScrollWheel", 0.0f);
    }
    // The slot whose weapon is shown.
    int shown() {
        // -1 means that none is shown and -2 that several are, so a result equal to a slot also
        // proves all the others hidden. A third shown weapon leaves it at -2.
        int s = -1;
        for (size_t i = 0; i < m->allWeapons.size(); ++i)
            if (m->allWeapons[i]->gameObject().activeSelf()) s = s == -1 ? static_cast<int>(i) : -2;
        return s;
    }
    // True for as long as the notice lasts, not only in the frame of the refusal. The 0.6 s that
    // key() waits are about 30 frames, so the notice is still up when a test asks.
    bool refused() const { return m->shownowepinroom > 0.0f; }
};

TEST(WeaponHolder, TakesTheFirstWeaponAndShowsOnlyIt) {
    // The room's list is empty, so slot 0 is taken at the start without being allowed by it.
    Holder h("");
    EXPECT_EQ(h.m->index, 0);
    EXPECT_EQ(h.shown(), 0);
    EXPECT_EQ(h.m->availableWeapons.size(), 25u);
    ASSERT_TRUE(h.m->SelectedWeapon);
    EXPECT_EQ(h.m->SelectedWeapon->weaponName, "W01");
    EXPECT_TRUE(h.m->SelectedWeapon->canFire);
    EXPECT_TRUE(h.rig.engine().log().errors().empty());
}

TEST(WeaponHolder, NumberKeysFollowTheRoomsListAndThePlayersChoice) {
    // With every code chosen, the player's choice cannot refuse anything and the room's list alone
    // decides.
    const std::set<std::string> all = [] {
        std::set<std::string> s;
        for (int n = 1; n <= 25; ++n)
            s.insert(lobby::weaponCode(n));
        return s;
    }();
    struct Case {
        const char* what;
        const char* allowed;
        std::set<std::string> chosen;
        int startDigit; // a key pressed (and allowed) first, -1 for none
        int digitKey;
        int slot;
        bool refused;
    };
    const Case cases[] = {
        {"key 1 takes slot 0 though the room lacks it", "[WEP03]", all, 3, 1, 0, false},
        {"key 3 for a weapon the room lacks", "[WEP01][WEP02]", all, -1, 3, 0, true},
        {"key 3 for an allowed weapon not chosen", "[WEP03]", {"[WEP01]"}, -1, 3, 0, true},
        {"key 3 allowed and chosen", "[WEP03]", all, -1, 3, 2, false},
        {"key 9 allowed and chosen", "[WEP09]", all, -1, 9, 8, false},
        {"key 0 asks the room only", "[WEP24]", {}, -1, 0, 23, false},
        {"key 0 for a weapon the room lacks", "[WEP23]", all, -1, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first row goes to slot 2 with key 3 beforehand, because slot 0 is in hand from the
        // start and key 1 would otherwise change nothing. An empty chosen set is still passed as a
        // set, so the "key 0 asks the room only" row really runs with no gun chosen.
        Holder h(c.startDigit >= 0 ? lobby::weaponCode(c.startDigit) : c.allowed, c.chosen);
        if (c.startDigit >= 0) {
            h.key(digit(c.startDigit));
            ASSERT_EQ(h.m->index, c.startDigit - 1);
            h.setAllowed(c.allowed);
        }
        h.key(digit(c.digitKey));
        // After a taken or a refused key alike, the index, the one shown object and SelectedWeapon
        // must name the same slot.
        EXPECT_EQ(h.m->index, c.slot);
        EXPECT_EQ(h.shown(), c.slot);
        EXPECT_EQ(h.refused(), c.refused);
        EXPECT_EQ(h.m->SelectedWeapon->weaponName, h.m->allWeapons[c.slot]->weaponName);
    }
}

TEST(WeaponHolder, ASwitchTakesTheSwitchTimeAndKeysDuringItDoNothing) {
    Holder h("[WEP02][WEP03]");
    h.rig.input().tapKey(digit(2));
    h.rig.step();
    WeaponScript* first = h.m->allWeapons[0].get();
    EXPECT_FALSE(h.m->canSwitch);
    EXPECT_EQ(h.m->index, 1);
    EXPECT_FALSE(first->canFire) << "put away at once";
    EXPECT_TRUE(first->gameObject().activeSelf()) << "hidden only when the switch time is over";
    // Weapon 3 is in the room's list, so only the running switch can stop this key. The key is not
    // kept for later either: when the switch is over, slot 1 is the one shown.
    h.rig.input().tapKey(digit(3));
    h.rig.h().stepSeconds(0.3);
    EXPECT_EQ(h.m->index, 1) << "a key during a switch does nothing";
    h.rig.h().stepSeconds(0.3);
    EXPECT_TRUE(h.m->canSwitch);
    EXPECT_EQ(h.shown(), 1);
    EXPECT_TRUE(h.m->allWeapons[1]->canFire);
}

TEST(WeaponHolder, AnAutomaticSwitchAskedOfAHolderPutAwayWithItsDyingBodyChangesNothing) {
    Holder h("[WEP01][WEP05]");
    // A death hides the body's parts at once; the gun game's advance may still come in.
    h.m->gameObject().setActive(false);
    // "[WEP05]" is in the room's list, so the list is no reason for the index to stay. The empty
    // error log shows that the call is dropped quietly.
    h.m->ChangeWepGunGame("[WEP05]");
    h.rig.step();
    EXPECT_EQ(h.m->index, 0);
    EXPECT_EQ(h.rig.engine().log().errors(), std::vector<std::string>{});
}

TEST(WeaponHolder, TheWheelFindsTheNextSelectableSlotAndActsOnItTheFrameAfter) {
    Holder h("[WEP01][WEP03][WEP05]");
    h.key(digit(3));
    ASSERT_EQ(h.m->index, 2);
    // From slot 2 the search passes slot 3, whose weapon the room lacks, and stops at slot 4.
    h.scroll(1.0f);
    EXPECT_EQ(h.m->changewep, 4);
    EXPECT_EQ(h.m->index, 2) << "the search result is taken in the next frame";
    h.rig.step();
    EXPECT_EQ(h.m->index, 4);
    // Waits out the switch, so that the next turn of the wheel is judged by the slots alone.
    h.rig.h().stepSeconds(0.6);

    // At the last selectable weapon the wheel forward does nothing...
    h.scroll(1.0f);
    h.rig.h().stepSeconds(0.6);
    EXPECT_EQ(h.m->index, 4);
    // ... and backward goes to the previous one.
    h.scroll(-1.0f);
    h.rig.h().stepSeconds(0.6);
    EXPECT_EQ(h.m->index, 2);
}

TEST(WeaponHolder, TheWheelWrapsOnlyWhenTheRoomAllowsTheTwentyFourthWeapon) {
    // Weapons 24 and 25 stay unchosen. With only weapons 1 and 3 allowed beside "[WEP24]", slot 2
    // is the last one that passes both checks.
    std::set<std::string> chosen;
    for (int n = 1; n <= 23; ++n)
        chosen.insert(lobby::weaponCode(n));
    struct Case {
        const char* allowed;
        float direction;
        int from, to;
    };
    // "[WEP24]" in the room's list but not chosen: never a target itself, yet it opens the wrap.
    for (Case c : {Case{"[WEP01][WEP03]", 1.0f, 2, 2}, Case{"[WEP01][WEP03][WEP24]", 1.0f, 2, 0},
                   Case{"[WEP01][WEP03]", -1.0f, 0, 0}, Case{"[WEP01][WEP03][WEP24]", -1.0f, 0, 23}}) {
        SCOPED_TRACE(std::string(c.allowed) + (c.direction > 0 ? " forward" : " backward"));
        Holder h(c.allowed, chosen);
        // Slot 0 is in hand from the start; only a start at slot 2 needs its key.
        if (c.from) h.key(digit(c.from + 1));
        ASSERT_EQ(h.m->index, c.from);
        h.scroll(c.direction);
        h.rig.h().stepSeconds(0.6);
        // Forward from slot 2 skips the unchosen slot 23 and wraps to 0. Backward from slot 0
        // lands on slot 23 itself, so that wrap does not ask for the player's choice. Without
        // "[WEP24]" in the list both stay where they are.
        EXPECT_EQ(h.m->index, c.to);
        EXPECT_FALSE(h.refused());
    }
}

TEST(WeaponHolder, HoldingMWalksThroughTheSelectableWeaponsOneSwitchAtATime) {
    Holder h("[WEP01][WEP02][WEP04][WEP10]");
    h.rig.input().setKey(Key::M, true);
    std::vector<int> visited;
    // 120 frames are 2.4 s, more than three switches of under 0.6 s each need. The time left over
    // shows that the walk ends at slot 9 and does not wrap, as "[WEP24]" is not in the list.
    for (int f = 0; f < 120; ++f) {
        h.rig.step();
        // Notes only changes of slot. Slot 0 comes first because the index has not moved yet after
        // the first frame with the key down.
        if (visited.empty() || visited.back() != h.m->index) visited.push_back(h.m->index);
    }
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 3, 9}));
}

TEST(WeaponHolder, RefusalNoticeIsDrawnForFourHundredPasses) {
    Holder h("[WEP01]");
    h.rig.input().tapKey(digit(2));
    h.rig.step(2);
    const Gui& gui = Gui::of(h.rig.engine());
    const GuiEntry* box = gui.findText(WeaponManager::kRefusal, GuiKind::Box);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->rect, (Rect{0, 150, float(Screen::of(h.rig.engine()).width()), 50}));
    EXPECT_EQ(box->fontSize, 38);
    EXPECT_EQ(box->color, Color::yellow());
    EXPECT_EQ(gui.skin().box.fontSize, 12) << "the font size is set back";
    // The notice is drawn once a frame. After 2 + 396 = 398 frames it must still be there, and
    // three more, 401 in all, lie past its 400.
    h.rig.step(396);
    EXPECT_TRUE(gui.findText(WeaponManager::kRefusal));
    h.rig.step(3);
    EXPECT_FALSE(gui.findText(WeaponManager::kRefusal));
}

TEST(WeaponHolder, TheOKeyFlipsAutoFireEvenWhilePaused) {
    Holder h("");
    PrefsStore& prefs = h.rig.engine().prefs();
    ASSERT_EQ(prefs.getString("Autofire"), "True") << "turned on at first start";
    // Stops the game's time but not the frames: step still runs them, so the key can be read.
    h.rig.engine().time().timeScale = 0.0f;
    h.rig.input().tapKey(Key::O);
    h.rig.step(2);
    EXPECT_EQ(prefs.getString("Autofire"), "False");
    EXPECT_FALSE(h.m->autoFire());
    h.rig.input().tapKey(Key::O);
    h.rig.step(2);
    EXPECT_EQ(prefs.getString("Autofire"), "True");
    // While paused nothing else of the holder runs.
    h.rig.input().tapKey(digit(2));
    // Allows weapon 2 before the tapped key is handled, so the pause alone keeps slot 0 in hand.
    h.setAllowed("[WEP02]");
    h.rig.h().stepSeconds(0.6);
    EXPECT_EQ(h.m->index, 0);
}

TEST(WeaponHolder, SelectingAWeaponWithoutANameLogsItAndTheWeaponStillWorks) {
    WeaponRig rig;
    rig.definePlayer(
        {{"Named", 0, {}, {}, {}},
         {"Nameless",
          0,
          R"("weaponName": "", "singleFire": true, "machineGun": {"bullet": "Test/Bullet", "bulletsPerClip": 5})",
          {},
          {}}});
    RoomMultiplayerMenu::shared(rig.engine()).AllowedWeapons = "[WEP02]";
    rig.spawn();
    rig.step(2);
    // Counting before and after ties the message to the selection: merely carrying the weapon logs
    // nothing, and one switch logs it once.
    EXPECT_EQ(rig.engine().log().count("CANNOT FIND WEAPON NAME"), 0u);
    rig.input().tapKey(digit(2));
    rig.h().stepSeconds(0.6);
    EXPECT_EQ(rig.engine().log().count("CANNOT FIND WEAPON NAME"), 1u);
    // Found by the name given to definePlayer, which does not depend on weaponName.
    WeaponScript* w = rig.weapon("Nameless");
    ASSERT_TRUE(w->canFire);
    rig.input().tapKey(Key::Mouse0);
    rig.step();
    // One shot takes the magazine from 5 to 4 and leaves one bullet, so firing does not need the
    // name.
    EXPECT_EQ(w->machineGun.bulletsLeft, 4);
    EXPECT_EQ(rig.bulletsAlive(), 1);
}

} // namespace
} // namespace brix::test
