#include "AnimRig.h"
#include "platform/anim/HeadLookController.h"

#include <gtest/gtest.h>

#include <cmath>

namespace brix::test {
namespace {

// Root / Spine1 (a metre up) / Spine2 / Head, with an arm on Spine2. The spine bends as one
// segment of two joints; turning about the vertical axis keeps Spine2 where it is.
struct Torso {
    Engine engine;
    GameObject* root = engine.createObject("Root");
    GameObject* spine1 = engine.createObject("Spine1", root);
    GameObject* spine2 = engine.createObject("Spine2", spine1);
    GameObject* head = engine.createObject("Head", spine2);
    GameObject* arm = engine.createObject("ArmL", spine2);
    HeadLookController* look = nullptr;

    explicit Torso(float threshold = 0, float responsiveness = 1000) {
        spine1->transform().setLocalPosition({0, 1, 0});
        spine2->transform().setLocalPosition({0, 0.5f, 0});
        head->transform().setLocalPosition({0, 0.3f, 0});
        arm->transform().setLocalPosition({-0.3f, 0, 0});
        look = root->addComponent<HeadLookController>();
        look->segments.resize(1);
        BendingSegment& s = look->segments[0];
        s.firstTransform = spine1;
        s.lastTransform = spine2;
        s.thresholdAngleDifference = threshold;
        s.responsiveness = responsiveness; // 1000: the bend reaches its goal in one frame
        look->nonAffectedJoints.resize(1);
        look->nonAffectedJoints[0].joint = arm;
    }
    // Looks at a point 10 m from Spine2, `yaw` degrees to the right and `pitch` degrees down.
    void lookAt(float yaw, float pitch) {
        Quat dir = Quat::euler(pitch, yaw, 0);
        look->target = spine2->transform().position() + dir * Vec3::forward() * 10.0f;
    }
};

TEST(HeadLook, BendsTowardTheTargetWithinItsLimits) {
    // Defaults: multiplier 0.6, max angle difference 30, max bending angle 80.
    struct Case {
        float threshold, yaw, pitch;
        float bentYaw, bentPitch;
    };
    const Case cases[] = {
        {0, 20, 0, 12, 0},   // 0.6 of the angle
        {0, 60, 0, 36, 0},   // 0.6 x 60 = 36 leaves 24 < 30 off
        {0, 90, 0, 60, 0},   // 0.6 x 90 = 54 would leave 36 off: bend to 30 off
        {0, 170, 0, 80, 0},  // at most 80
        {0, -60, 0, -36, 0}, // to the left
        {10, 8, 0, 0, 0},    // inside the dead zone
        {10, 45, 0, 21, 0},  // 0.6 of the 35 beyond it
        {0, 0, 45, 0, 27},   // down
        {0, 0, -45, 0, -27}, // up
        {0, 90, 45, 60, 27},
    };
    for (const Case& c : cases) {
        Torso t(c.threshold);
        t.lookAt(c.yaw, c.pitch);
        t.engine.tick(0.02f);
        Quat bent = t.spine2->transform().rotation();
        std::string what = "target " + std::to_string(c.yaw) + ", " + std::to_string(c.pitch);
        EXPECT_NEAR(yawOf(bent), c.bentYaw, 0.05) << what;
        EXPECT_NEAR(pitchOf(bent), c.bentPitch, 0.05) << what;
        if (c.pitch == 0) {
            EXPECT_NEAR(yawOf(t.spine1->transform().localRotation()), c.bentYaw / 2, 0.05)
                << what << ": each joint of the chain takes its share";
        }
        EXPECT_NEAR(t.look->segments[0].angleH, c.bentYaw, 0.05) << what;
    }
}

TEST(HeadLook, UnaffectedJointsKeepTheirWorldRotation) {
    for (float effect : {1.0f, 0.5f, 0.0f}) {
        Torso t;
        t.arm->transform().setLocalRotation(Quat::euler(0, 0, 30)); // the arm's own pose, kept
        t.look->nonAffectedJoints[0].effect = effect;
        t.lookAt(90, 0);
        t.engine.tick(0.02f);
        // The spine turned 60 degrees; the arm turns (1 - effect) of it.
        Quat arm = t.arm->transform().rotation();
        EXPECT_NEAR(yawOf(arm), 60 * (1 - effect), 0.05) << "effect " << effect;
        EXPECT_NEAR((arm * Vec3::up()).y, std::cos(30 * mathf::Deg2Rad), 1e-4) << "its roll stays";
    }
}

TEST(HeadLook, ApproachesAtItsResponsivenessAndNeverAddsUp) {
    Torso t(0, 5);
    t.lookAt(90, 0); // goal: 60
    t.engine.tick(0.1f);
    EXPECT_NEAR(yawOf(t.spine2->transform().rotation()), 30, 0.05) << "half way at 5 per second over 0.1 s";
    t.engine.tick(0.1f);
    EXPECT_NEAR(yawOf(t.spine2->transform().rotation()), 45, 0.05);
    for (int i = 0; i < 60; ++i)
        t.engine.tick(0.1f);
    EXPECT_NEAR(yawOf(t.spine2->transform().rotation()), 60, 0.05)
        << "each frame bends the unbent pose, so the bend stays at its goal";
    EXPECT_NEAR(yawOf(t.arm->transform().rotation()), 0, 0.05);

    // Under a player that writes the spine every frame the bend is the same.
    Animation* anim = t.root->addComponent<Animation>();
    anim->addClip(holdClip("stand", {{"Spine1", 0}, {"Spine1/Spine2", 0}}));
    anim->play("stand");
    for (int i = 0; i < 10; ++i)
        t.engine.tick(0.1f);
    EXPECT_NEAR(yawOf(t.spine2->transform().rotation()), 60, 0.05);

    // Looking back ahead unbends it.
    t.lookAt(0, 0);
    for (int i = 0; i < 60; ++i)
        t.engine.tick(0.1f);
    EXPECT_NEAR(yawOf(t.spine2->transform().rotation()), 0, 0.05);
}

TEST(HeadLook, FollowsItsTargetObjectAndTheBodysTurn) {
    Torso t;
    GameObject* mark = t.engine.createObject("LookTarget", t.root);
    t.look->targetObject = mark;
    t.root->transform().setRotation(Quat::euler(0, 90, 0));                             // the body faces +x
    mark->transform().setPosition(t.spine2->transform().position() + Vec3{10, 0, -10}); // 45 to its right
    t.engine.tick(0.02f);
    EXPECT_NEAR(yawOf(t.spine2->transform().rotation()), 90 + 27, 0.05)
        << "0.6 x 45, from the body's heading";
}

TEST(HeadLook, ABrokenChainIsReportedAndLeftAlone) {
    Torso t;
    t.look->segments[0].firstTransform = t.head;
    t.look->segments[0].lastTransform = t.spine1;
    t.lookAt(90, 0);
    t.engine.tick(0.02f);
    EXPECT_TRUE(t.engine.log().contains("'Spine1' is not under 'Head'"));
    EXPECT_EQ(t.look->segments[0].chainLength, 0);
    EXPECT_NEAR(yawOf(t.spine2->transform().rotation()), 0, 1e-4);
}

} // namespace
} // namespace brix::test
