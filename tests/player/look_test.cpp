// Mouse look and aiming on the first-person player: the pitch limits, the match's shared
// sensitivity and its quarter while the selected weapon is aimed, recoil, and the aiming holder's
// zoom and sway.
#include "ViewFixture.h"
#include "match/RoomMultiplayerMenu.h"
#include "platform/audio/AudioLog.h"
#include "player/WeaponAim.h"

#include <cmath>

namespace brix::test {
namespace {

// Stand-ins for a weapon and the weapon holder, as the look sees them.
class AimedGun : public Component, public AimableWeapon {
public:
    bool aimed = false;
    bool isAimed() const override { return aimed; }
};
class GunHolder : public Component, public WeaponAimSource {
public:
    ComponentRef<Component> selected;
    Component* selectedWeapon() const override { return selected.get(); }
};

struct Look : ::testing::Test {
    Harness h;
    FirstPerson p;
    void SetUp() override {
        addFloor(h, 0);
        p = addFirstPerson(h, 0, {0, 0, 0});
    }
    // One frame with the mouse moved by (x, y), then still again.
    void mouse(float x, float y) {
        h.input(0).setAxis("Mouse X", x);
        h.input(0).setAxis("Mouse Y", y);
        h.step();
        h.input(0).setAxis("Mouse X", 0.0f);
        h.input(0).setAxis("Mouse Y", 0.0f);
    }
    float yaw() const { return p.root->transform().eulerAngles().y; }
    float viewPitchUp() const { return std::asin(p.view->transform().forward().y) * mathf::Rad2Deg; }
};

TEST_F(Look, PitchStopsAtEightyDegreesUpAndDownHoweverFarTheMouseMoves) {
    h.step(2);
    const float cases[][2] = {{30.0f, 80.0f}, {-500.0f, -80.0f}, {2.0f, 2.0f * 2.8f - 80.0f}, {1e6f, 80.0f}};
    for (const auto& c : cases) {
        mouse(0.0f, c[0]);
        EXPECT_NEAR(p.pitchLook->rotationY, c[1], 1e-3f) << "mouse y " << c[0];
        EXPECT_NEAR(viewPitchUp(), c[1], 0.01f) << "mouse y " << c[0];
    }
    // Recoil kicks the pitch past the limit; the next look holds it at the limit again.
    p.pitchLook->Recoil(5.0f);
    EXPECT_FLOAT_EQ(p.pitchLook->rotationY, 85.0f);
    mouse(0.0f, 0.0f);
    EXPECT_FLOAT_EQ(p.pitchLook->rotationY, 80.0f);
    // The pitch look leaves the body's yaw alone, and the yaw look the view's pitch.
    EXPECT_NEAR(yaw(), 0.0f, 1e-3f);
    mouse(10.0f, 0.0f);
    EXPECT_NEAR(viewPitchUp(), 80.0f, 0.01f);
    EXPECT_NEAR(yaw(), 28.0f, 1e-3f);
}

TEST_F(Look, TheMatchSensitivitySetsTheSpeedAndAimingQuartersIt) {
    auto* holder = p.holder->addComponent<GunHolder>();
    auto* gun = p.holder->addComponent<AimedGun>();
    h.step(2); // the looks find the holder when they start and take up the sensitivity
    RoomMultiplayerMenu::shared(h.engine(0)).sens = 4.0f;
    h.step();
    struct Case {
        bool selected, aimed;
        float degrees; // per unit of mouse
    } const cases[] = {{false, false, 4.0f}, {true, false, 4.0f}, {true, true, 1.0f}, {false, true, 4.0f}};
    for (const Case& c : cases) {
        holder->selected = c.selected ? ComponentRef<Component>(gun) : ComponentRef<Component>();
        gun->aimed = c.aimed;
        h.step(); // the sensitivity follows at the end of the look's frame
        float before = yaw(), pitch = p.pitchLook->rotationY;
        mouse(5.0f, 5.0f);
        std::string where =
            std::string(c.selected ? "selected" : "none selected") + (c.aimed ? ", aimed" : "");
        EXPECT_NEAR(mathf::deltaAngle(before, yaw()), 5.0f * c.degrees, 1e-3f) << where;
        EXPECT_NEAR(p.pitchLook->rotationY - pitch, 5.0f * c.degrees, 1e-3f) << where;
        EXPECT_FLOAT_EQ(p.yawLook->currentSensitivity, c.degrees) << where;
        mouse(0.0f, -50.0f); // back down, clear of the limit
    }
}

TEST_F(Look, NothingTurnsWhileTimeStandsStill) {
    h.step(2);
    h.engine(0).time().timeScale = 0.0f;
    mouse(10.0f, 10.0f);
    EXPECT_NEAR(yaw(), 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(p.pitchLook->rotationY, 0.0f);
    h.engine(0).time().timeScale = 1.0f;
    mouse(10.0f, 10.0f);
    EXPECT_NEAR(yaw(), 28.0f, 1e-3f);
}

TEST_F(Look, AimingZoomsTheWeaponCameraAndPlaysTheSoundOncePerAim) {
    auto* sound = p.holder->addComponent<AudioSource>();
    sound->clip = std::make_shared<AudioClip>(AudioClip{"AimIn", 0.2f});
    p.aim->aimSound = ComponentRef<AudioSource>(sound);
    h.step(2);
    EXPECT_FALSE(h.input(0).cursorVisible) << "the aiming holder hides the cursor";
    const Camera* cam = p.view->getComponent<Camera>();
    const AudioLog& log = h.engine(0).local<AudioLog>();
    // The idle sway on the same holder keeps it within a few centimetres of the aim's target.
    const float sway = 0.02f;
    for (int aim = 1; aim <= 2; ++aim) {
        h.input(0).setButton("Fire2", true);
        h.stepSeconds(1.0);
        EXPECT_NEAR(cam->fieldOfView, p.aim->zoomFov, 0.1f);
        EXPECT_NEAR(Vec3::distance(p.holder->transform().localPosition(), p.aim->zoomPosition), 0.0f, sway);
        EXPECT_EQ(log.count("AimIn"), size_t(aim)) << "one sound per aim";
        h.input(0).setButton("Fire2", false);
        h.stepSeconds(1.0);
        EXPECT_NEAR(cam->fieldOfView, p.aim->defaultFov, 0.1f);
        EXPECT_NEAR(Vec3::distance(p.holder->transform().localPosition(), p.aim->defaultPosition), 0.0f,
                    sway);
    }
}

TEST_F(Look, TheHolderTurnsAfterTheMouseAndSettlesWhenItStops) {
    h.step(2);
    h.input(0).setAxis("Mouse X", 10.0f);
    h.stepSeconds(1.0);
    // A steady mouse: the holder has turned to the sway's target, 10 degrees to the right.
    Quat turned = p.holder->transform().localRotation();
    EXPECT_NEAR(Quat::angle(turned, Quat::euler(0, 10, 0)), 0.0f, 0.1f);
    h.input(0).setAxis("Mouse X", 0.0f);
    h.stepSeconds(1.0);
    EXPECT_NEAR(Quat::angle(p.holder->transform().localRotation(), Quat::identity()), 0.0f, 0.1f);
}

} // namespace
} // namespace brix::test
