// What the weapons draw over the view: the crosshair's bars and the sniper scope.
#include "platform/ui/Gui.h"
#include "platform/ui/Screen.h"
#include "weapons/SniperScope.h"
#include "weapons/WeaponCrosshair.h"
#include "weapons/WeaponRig.h"
#include "weapons/WeaponScript.h"

#include <gtest/gtest.h>

namespace brix::test {
namespace {

// Plays a simulated player with scripted input and reads back what the weapon overlays left in the
// Gui. Sights arms the player with one gun, adds the crosshair to the main camera and collects its
// bars, for the crosshair tests to compare gaps and rectangles. The scope test sets up its own
// rig, as its weapon needs a model and a scope. A step must come between an input and the check of
// its effect.
struct Sights {
    WeaponRig rig;
    WeaponScript* w = nullptr;
    WeaponCrosshair* cross = nullptr;

    // The player is spawned and stepped before its weapon and camera are looked up; the last two
    // steps let the new crosshair start and draw.
    explicit Sights(const std::string& fields, const std::string& motor = {}) {
        rig.definePlayer({{"Gun", 0, fields, {}, {}}}, motor);
        rig.spawn();
        rig.step(2);
        w = rig.weapon("Gun");
        cross = rig.h().find(0, "Player/MainCamera")->addComponent<WeaponCrosshair>();
        rig.step(2);
    }
    std::vector<const GuiEntry*> bars() {
        std::vector<const GuiEntry*> out;
        for (const GuiEntry* e : Gui::of(rig.engine()).entriesOf(GuiKind::Box))
            if (e->style == "crosshair") out.push_back(e);
        return out;
    }
};

constexpr const char* kPistol =
    R"("singleFire": true, "machineGun": {"bullet": "Test/Bullet", "bulletsPerClip": 50, "fireRate": 0.05})";

TEST(Crosshair, EachSingleShotKicksTheBarsOpenUpToFourKicksAndTheyComeBack) {
    Sights s(kPistol);
    EXPECT_FLOAT_EQ(s.cross->distance, 40.0f);
    s.rig.input().tapKey(Key::Mouse0);
    s.rig.step(1);
    EXPECT_FLOAT_EQ(s.cross->distance, 100.0f) << "one kick of crosshairResponce";
    s.rig.step(1);
    // One step of 0.02 s closes 0.02 / 0.3, a fifteenth, of the gap to the resting 40: 100 - 60 /
    // 15 = 96.
    EXPECT_NEAR(s.cross->distance, 100.0f + (40.0f - 100.0f) * (0.02f / 0.3f), 1e-3f) << "settling back";
    float widest = 0.0f;
    for (int i = 0; i < 10; ++i) {
        s.rig.input().tapKey(Key::Mouse0);
        s.rig.step(1);
        widest = std::max(widest, s.cross->distance);
        s.rig.input().releaseAll();
        s.rig.step(1);
    }
    // A kick adds 60 and is withheld once the gap reaches 240, so one from just below 240 ends
    // just below 300; that gives the two bounds.
    EXPECT_GE(widest, 240.0f);
    EXPECT_LT(widest, 240.0f + 60.0f) << "no kick once the gap is four kicks wide";
    s.rig.h().stepSeconds(5.0);
    EXPECT_NEAR(s.cross->distance, 40.0f, 0.01f);
}

TEST(Crosshair, HeldAutomaticFireOpensTheBarsToTwoKicks) {
    // At 0.05 s a shot, 5 s take about 100 rounds, so a clip of 500 does not run dry while the gap
    // settles at 2 x 60 = 120.
    Sights s(R"("machineGun": {"bullet": "Test/Bullet", "bulletsPerClip": 500, "fireRate": 0.05})");
    s.rig.input().setMouseButton(0, true);
    s.rig.h().stepSeconds(5.0);
    EXPECT_NEAR(s.cross->distance, 120.0f, 0.01f);
}

TEST(Crosshair, FourBarsAroundTheCentreNoneWhileAimingOrWhenTooWideRedOnATarget) {
    Sights s(kPistol, R"("tagsToShoot": ["Zombie"])");
    s.rig.engine().prefs().setString("Autofire", "False");
    s.rig.step(1);
    std::vector<const GuiEntry*> bars = s.bars();
    ASSERT_EQ(bars.size(), 4u);
    const Screen& screen = Screen::of(s.rig.engine());
    float W = float(screen.width()), H = float(screen.height());
    // Sizes scale with the screen's width. At a width of 1100, k is 2, d 80 and L 30, so the left
    // bar starts at 510 - 30 = 480 and the right one at 590.
    float k = W / 550.0f, d = 40.0f * k, L = 15.0f * k, T = 1.0f * k * 0.6f;
    EXPECT_EQ(bars[0]->rect, (Rect{(W - d) / 2 - L, (H - T) / 2, L, T}));
    EXPECT_EQ(bars[1]->rect, (Rect{(W + d) / 2, (H - T) / 2, L, T}));
    EXPECT_EQ(bars[2]->rect, (Rect{(W - T) / 2, (H - d) / 2 - L, T, L}));
    EXPECT_EQ(bars[3]->rect, (Rect{(W - T) / 2, (H + d) / 2, T, L}));
    ASSERT_TRUE(s.w->inSight) << "the wall ahead is a target";
    EXPECT_EQ(bars[0]->color, Color::red());

    s.rig.input().tapKey(Key::Mouse1);
    s.rig.step(2);
    ASSERT_TRUE(s.w->aimed);
    EXPECT_TRUE(s.bars().empty()) << "no crosshair while aiming";
    s.rig.input().tapKey(Key::Mouse1);
    s.rig.step(2);
    EXPECT_EQ(s.bars().size(), 4u);

    // The gap moves towards a new default step by step, so the test waits for it to pass the
    // limit.
    s.cross->defaultDistance = H / 2 + 10.0f;
    s.rig.h().stepSeconds(5.0);
    EXPECT_TRUE(s.bars().empty()) << "a gap beyond half the screen height is not drawn";
}

TEST(Scope, AnAimedSniperDrawsTheScopeAndHidesWhatWouldShowThrough) {
    WeaponRig rig;
    rig.definePlayer({{"Sniper", 0, R"("singleFire": true, "machineGun": {"bulletsPerClip": 5})",
                       R"({"type": "SniperScope", "scopeTexture": {"name": "Scope"},
                          "objectsToDeactivate": ["MainCamera/WeaponHolder/Sniper/Model"]})",
                       R"({"name": "Model"})"}});
    rig.spawn();
    rig.step(2);
    GameObject* model = rig.h().find(0, "Player/MainCamera/WeaponHolder/Sniper/Model");
    ASSERT_TRUE(model);
    const Gui& gui = Gui::of(rig.engine());
    EXPECT_TRUE(gui.entriesOf(GuiKind::Texture).empty());
    rig.input().tapKey(Key::Mouse1);
    rig.step(2);
    std::vector<const GuiEntry*> drawn = gui.entriesOf(GuiKind::Texture);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0]->texture, "Scope");
    const Screen& screen = Screen::of(rig.engine());
    float W = float(screen.width()), H = float(screen.height());
    // The texture is 1.8 times as wide as the screen is high, and centred: at 800 by 600 it starts
    // at 400 - 540 = -140 and is 1080 wide, overhanging both sides.
    EXPECT_EQ(drawn[0]->rect, (Rect{W / 2 - 0.9f * H, 0, 1.8f * H, H}));
    EXPECT_FALSE(model->activeSelf());
    rig.input().tapKey(Key::Mouse1);
    rig.step(2);
    EXPECT_TRUE(gui.entriesOf(GuiKind::Texture).empty());
    EXPECT_TRUE(model->activeSelf());
}

} // namespace
} // namespace brix::test
