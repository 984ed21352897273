// How the first-person weapon looks and feels on the range: aiming (position, field of view,
// spread, bob), the tilt behind the look input, the lag behind movement, the camera kick, the
// weapon animations, the sniper scope and the crosshair.
#include "platform/anim/Animation.h"
#include "platform/physics/CharacterController.h"
#include "platform/render/Camera.h"
#include "platform/ui/Gui.h"
#include "platform/ui/Screen.h"
#include "player/FPSMouseLook.h"
#include "player/WalkSway.h"
#include "weapons/SniperAnimation.h"
#include "weapons/WeaponAnimation.h"
#include "weapons/WeaponCrosshair.h"
#include "weapons/WeaponRig.h"
#include "weapons/WeaponScript.h"

#include <gtest/gtest.h>

namespace brix::test {
namespace {

// Failures are reported at the lines in this helper, so a caller that loops over cases needs a
// SCOPED_TRACE to show which case broke. The tolerance is absolute and applies to each axis
// separately.
void expectNear(Vec3 a, Vec3 b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// The lookups are dereferenced unchecked, so the player must already be spawned when this is
// called.
Camera* cameraOf(WeaponRig& rig) {
    return rig.h().find(0, "Player/MainCamera")->getComponent<Camera>();
}

// One spawned player holding a single weapon named Gun. `fields` and `motor` are JSON members
// without the enclosing braces, and `extraChildren` is the JSON of child objects placed under the
// weapon.
struct Armed {
    WeaponRig rig;
    WeaponScript* w = nullptr;
    explicit Armed(const std::string& fields, int kind = 0, const std::string& extraChildren = {},
                   const std::string& motor = {}) {
        rig.definePlayer({{"Gun", kind, fields, {}, extraChildren}}, motor);
        rig.spawn();
        // These frames start the components and select the weapon. Values the tests read as their
        // resting state, such as the local position or the field of view, are taken after this
        // point.
        rig.step(2);
        w = rig.weapon("Gun");
    }
    // A toggle: the second call returns the weapon to the hip. As the press takes effect only at
    // the end of its frame, the first movement is seen after one further step by the caller.
    void aim() {
        rig.input().tapKey(Key::Mouse1);
        rig.step(1); // the toggle is read at the end of the frame
    }
};

TEST(WeaponFeel, AimingMovesTheWeaponAndTheViewBySmoothTimeAndSetsSpreadAndBob) {
    struct Case {
        float smoothTime;
        float share; // of the remaining way per 0.02 s frame
    };
    // The share is the frame time over smoothTime: 0.02 / 5 = 0.004 and 0.02 / 0.1 = 0.2. A case
    // for another smoothTime needs its share worked out in the same way.
    for (Case c : {Case{5.0f, 0.004f}, Case{0.1f, 0.2f}}) {
        SCOPED_TRACE(c.smoothTime);
        Armed a(
            R"("Aim": {"aimPosition": [0, -0.1, 0.3], "toFov": 40, "aimBobbingAmount": 0.02, "smoothTime": )" +
            std::to_string(c.smoothTime) +
            R"(}, "machineGun": {"NoAimErrorAngle": 3, "AimErrorAngle": 0.5})");
        WalkSway* sway = a.rig.h().find(0, "Player/MainCamera/WeaponHolder")->getComponent<WalkSway>();
        Camera* cam = cameraOf(a.rig);
        EXPECT_FLOAT_EQ(a.w->errorAngle, 3.0f);
        float bob = a.w->defaultBobbingAmount;
        EXPECT_FLOAT_EQ(sway->bobbingAmount, bob);
        // The starting position and view are read before the key press. The frame inside aim()
        // does not move them yet, so the next step covers exactly one share of the way.
        Vec3 from = a.w->transform().localPosition();
        float fov = cam->fieldOfView;
        a.aim();
        ASSERT_TRUE(a.w->aimed);
        a.rig.step(1);
        Vec3 moved = a.w->transform().localPosition() - from;
        Vec3 way = Vec3(0, -0.1f, 0.3f) - from;
        expectNear(moved, way * c.share, 1e-4f);
        // The view follows the same share as the position: from 60 degrees towards 40 at a share
        // of 0.2, one frame would change it by -4.
        EXPECT_NEAR(cam->fieldOfView - fov, (40.0f - fov) * c.share, 1e-3f);
        // Spread and bob switch at once to their aimed values, while the position and the view are
        // still on their way.
        EXPECT_FLOAT_EQ(a.w->errorAngle, 0.5f);
        EXPECT_FLOAT_EQ(sway->bobbingAmount, 0.02f);
        // Back to the hip: the default spread and bob again.
        a.aim();
        EXPECT_FALSE(a.w->aimed);
        a.rig.step(1);
        EXPECT_FLOAT_EQ(a.w->errorAngle, 3.0f);
        EXPECT_FLOAT_EQ(sway->bobbingAmount, bob);
    }
}

// Beyond the dead zone the tilt is the input times RotationAmplitude: 0.5 × 2 = 1 degree.
// Horizontal input turns the yaw the same way, and vertical input turns the pitch the opposite
// way. The cases place the edge of the zone only somewhere between 0.05 and 0.5.
TEST(WeaponFeel, LookInputTiltsTheWeaponOnlyBeyondADeadZone) {
    struct Case {
        float x, y;
        Vec3 target; // pitch, yaw in degrees
    };
    for (Case c :
         {Case{0.05f, 0.05f, {0, 0, 0}}, Case{0.5f, 0.0f, {0, 1, 0}}, Case{0.0f, 0.5f, {-1, 0, 0}}}) {
        Armed a(R"("RotRealism": {"RotationAmplitude": 2, "smooth": 7})");
        a.rig.input().setAxis("Mouse X", c.x);
        a.rig.input().setAxis("Mouse Y", c.y);
        // The tilt is approached gradually, so two seconds of frames let it settle to within the
        // 0.01 degree tolerance.
        a.rig.step(100);
        Quat target = Quat::euler(c.target);
        EXPECT_LT(Quat::angle(a.w->transform().localRotation(), target), 0.01f) << c.x << " " << c.y;
    }
}

TEST(WeaponFeel, WalkingPullsTheWeaponBackAndFallingRaisesIt) {
    {
        Armed a(R"("SmoothMovement": {"maxAmount": 0.5, "Smooth": 3}, "Aim": {"smoothTime": 0.1})");
        float z = a.w->transform().localPosition().z;
        a.rig.input().setAxis("Vertical", 1.0f);
        a.rig.step(1);
        // One frame pulls by maxAmount × frame time × Smooth (the aim approach has nothing to
        // take back yet).
        EXPECT_NEAR(a.w->transform().localPosition().z - z, -0.5f * 0.02f * 3.0f, 1e-4f);
        // It settles where the aim approach (a fifth of the way a frame) takes back the pull:
        // 0.03 = 0.2 × the offset.
        a.rig.step(200);
        EXPECT_NEAR(z - a.w->transform().localPosition().z, 0.15f, 1e-3f);
        // With the input gone only the aim approach acts. It leaves four fifths of the offset
        // after each frame, so nothing measurable remains after 200.
        a.rig.input().setAxis("Vertical", 0.0f);
        a.rig.step(200);
        EXPECT_NEAR(a.w->transform().localPosition().z, z, 1e-3f);
    }
    {
        Armed a(R"("SmoothMovement": {"maxAmount": 0.5, "Smooth": 3})");
        // Local height is relative to the weapon's holder, so the fall of the body itself does not
        // show in it; only the weapon's own lag does.
        float y = a.w->transform().localPosition().y;
        a.rig.h().find(0, "Player")->transform().setPosition({0, 30, 0});
        ASSERT_TRUE(a.rig.h().stepUntil(
            [&] {
                // With maxAmount 0.5 the threshold is a fall of 1.5 m/s. Waiting for 2 m/s puts
                // the speed clearly past it before the one frame that is measured.
                return a.rig.h().find(0, "Player")->getComponent<CharacterController>()->velocity().y < -2.0f;
            },
            100));
        a.rig.step(1);
        EXPECT_GT(a.w->transform().localPosition().y, y) << "falling faster than 1 + maxAmount";
    }
}

// The shot acts on two separate things: the look pitch gains recoilPower and keeps it, while the
// camera rotation gets a kick within shakeAmount that is undone shortly after.
TEST(WeaponFeel, EveryShotKicksTheLookAndTheCameraAndTheCameraComesBack) {
    Armed a(
        R"("Recoil": true, "singleFire": true, "CameraRecoil": {"recoilPower": 0.5, "shakeAmount": 6, "smooth": 3},
               "machineGun": {"bullet": "Test/Bullet", "bulletsPerClip": 10, "fireRate": 0.2})");
    FPSMouseLook* look = a.rig.h().find(0, "Player/MainCamera")->getComponent<FPSMouseLook>();
    ASSERT_EQ(a.w->mouseLook.get(), look);
    float pitch = look->rotationY;
    Quat rest = a.w->camDefaultRotation;
    a.rig.input().tapKey(Key::Mouse0);
    // One frame is enough because a single-fire weapon shoots in the frame of the press. An
    // automatic one would need a second frame.
    a.rig.step(1);
    EXPECT_FLOAT_EQ(look->rotationY, pitch + 0.5f);
    Vec3 kick = a.w->camPos.eulerAngles();
    // Brings Euler angles above 180 to their negative equivalent, so that a small upward kick read
    // as 357 is compared as -3.
    auto signedDeg = [](float d) { return d > 180.0f ? d - 360.0f : d; };
    // The pitch kick goes one way only, from -6 to 0 degrees, while the yaw kick may go to either
    // side by up to 6.
    EXPECT_GE(signedDeg(kick.x), -6.0f - 1e-3f);
    EXPECT_LE(signedDeg(kick.x), 1e-3f);
    EXPECT_LE(std::fabs(signedDeg(kick.y)), 6.0f + 1e-3f);
    EXPECT_GT(Quat::angle(a.w->camPos, rest), 0.0f);
    // Three frames are 0.06 s, just past the 0.05 s for which the kick lasts. Two frames would be
    // too few.
    a.rig.step(3);
    EXPECT_EQ(a.w->camPos, rest) << "back after 0.05 s";
}

// ---------------------------------------------------------------- animations

std::string clip(const char* name, float length) {
    // One clip entry for an Animation's JSON list. The name is inserted unescaped, so it must not
    // contain quotes or backslashes.
    return R"({"name": ")" + std::string(name) + R"(", "length": )" + std::to_string(length) + "}";
}

// Has no trailing comma, so whatever is appended to it must begin with one.
constexpr const char* kModelFields =
    R"("firePoint": "MainCamera/WeaponHolder/Gun/FirePoint", "Recoil": false)";

// Two different times matter here. The clip is slowed to fill the 3 s reload, but the run pose is
// held back only for the clip's own unstretched 1.5 s.
TEST(WeaponFeel, AReloadStretchesTheClipAndHoldsTheRunPoseUntilItEnds) {
    std::string clips = "[" + clip("Idle", 1) + ", " + clip("Fire", 0.2f) + ", " + clip("Reload", 1.5f) +
                        ", " + clip("TakeIn", 0.4f) + ", " + clip("TakeOut", 0.4f) + ", " +
                        clip("Run", 0.6f) + "]";
    Armed a(
        std::string(kModelFields) +
            R"(, "machineGun": {"bulletsPerClip": 10, "clips": 10, "reloadTime": 3, "bullet": "Test/Bullet"})",
        0,
        R"({"name": "Model", "components": [{"type": "Animation", "playAutomatically": false, "clips": )" +
            clips + R"(}, {"type": "WeaponAnimation"}]})");
    WeaponAnimation* anim = a.w->weaponAnimation.get();
    ASSERT_TRUE(anim);
    Animation* player = anim->anmt.get();
    a.rig.h().stepSeconds(0.5); // the take-in is over
    // A shot has to come first, because a reload key is ignored while the magazine is full.
    a.rig.input().tapKey(Key::Mouse0);
    a.rig.step(2);
    a.rig.input().tapKey(Key::R);
    a.rig.step(1);
    ASSERT_TRUE(a.w->isReload);
    EXPECT_TRUE(player->isPlaying("Reload"));
    EXPECT_NEAR(player->state("Reload")->speed, 1.5f / 3.0f, 1e-5f) << "the clip lasts the reload";
    EXPECT_FALSE(anim->canUpdateRun);

    // Running starts during the hold: the run pose waits for the clip's length.
    anim->onRun(true);
    EXPECT_FALSE(player->isPlaying("Run"));
    // Just over the clip's 1.5 s, and only about half of the reload: the hold ends while the
    // reload time is still running.
    a.rig.h().stepSeconds(1.52);
    EXPECT_TRUE(anim->canUpdateRun);
    // onRun was called once, during the hold, so the pose starting now shows that the request was
    // kept.
    a.rig.step(2);
    EXPECT_TRUE(player->isPlaying("Run"));
}

TEST(WeaponFeel, ASniperReloadFitsItsStagesIntoTheReloadTime) {
    std::string clips = "[" + clip("Idle", 1) + ", " + clip("Fire", 0.2f) + ", " + clip("Reload_1_3", 1.0f) +
                        ", " + clip("Reload_2_3", 0.5f) + ", " + clip("Reload_3_3", 1.0f) + ", " +
                        clip("TakeIn", 0.4f) + ", " + clip("TakeOut", 0.4f) + "]";
    Armed a(
        std::string(kModelFields) +
            R"(, "singleFire": true, "machineGun": {"bulletsPerClip": 5, "clips": 10, "reloadTime": 3, "bullet": "Test/Bullet"})",
        0,
        R"({"name": "Model", "components": [{"type": "Animation", "playAutomatically": false, "clips": )" +
            clips + R"(}, {"type": "SniperAnimation", "ReloadMiddleRepeat": 4}]})");
    // A weapon uses one of the two animation components. The model here carries a SniperAnimation,
    // so the other reference stays empty.
    ASSERT_FALSE(a.w->weaponAnimation);
    ASSERT_TRUE(a.w->sniperAnimation);
    Animation* player = a.w->sniperAnimation->anmt.get();
    a.rig.h().stepSeconds(0.5);
    a.rig.input().tapKey(Key::Mouse0);
    a.rig.step(2);
    a.rig.input().tapKey(Key::R);
    a.rig.step(1);
    ASSERT_TRUE(a.w->isReload);
    // Each stage plays in turn at its share of the reload: begin and end at (1 + 0.5 × 4 + 1) / 3
    // × 0.5, each middle at that / 1.4.
    const float rate = 4.0f / 3.0f;
    // The name of each stage in the order it began, with the clip speed seen in its first observed
    // frame.
    std::vector<std::pair<std::string, float>> heard;
    std::string lastName;
    float lastTime = 0.0f;
    // The limit of 400 frames, 8 s, keeps a reload that does not finish from hanging the test.
    for (int f = 0; f < 400 && a.w->isReload; ++f) {
        a.rig.step(1);
        AnimationState* s = player->currentState();
        // rfind with position 0 can match only at the very start of the name, so this is a prefix
        // test. Frames in which no reload clip is current are passed over.
        if (!s || s->name().rfind("Reload_", 0) != 0) continue;
        // A stage begins when another clip plays, or the same clip starts over.
        if (s->name() != lastName || s->time < lastTime) heard.emplace_back(s->name(), s->speed);
        // Updated after the comparison, so the next frame is measured against this one. A repeated
        // middle shows as its time falling back, for example from near 0.5 to near 0.
        lastName = s->name();
        lastTime = s->time;
    }
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front().first, "Reload_1_3");
    EXPECT_NEAR(heard.front().second, rate * 0.5f, 1e-4f);
    // ReloadMiddleRepeat gives four middles, each at (4 / 3) / 1.4, about 0.952. The first and
    // last stages run at 4 / 3 × 0.5, about 0.667.
    int middles = 0;
    for (const auto& [name, speed] : heard)
        if (name == "Reload_2_3") {
            ++middles;
            EXPECT_NEAR(speed, rate / 1.4f, 1e-4f);
        }
    EXPECT_EQ(middles, 4);
    EXPECT_EQ(heard.back().first, "Reload_3_3");
    EXPECT_NEAR(heard.back().second, rate * 0.5f, 1e-4f);
}

} // namespace
} // namespace brix::test
