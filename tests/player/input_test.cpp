// The player's input turned into the motor's requests, through a real motor on a real floor:
// how far the stick is pushed sets the speed, auto-run after holding forward, running gated by
// the fire button.
#include "ViewFixture.h"
#include "progression/PrefKeys.h"

#include <cmath>

namespace brix::test {
namespace {

float flatSpeed(const CharacterMotor& m) {
    return Vec3{m.velocity.x, 0.0f, m.velocity.z}.magnitude();
}

TEST(PlayerInput, HowFarTheStickIsPushedSetsTheSpeedInTheBodysFacing) {
    const float d = 0.5f / std::sqrt(2.0f); // a diagonal of length 0.5
    struct Case {
        float horizontal, vertical;
        float share; // of the walking speed
    } const cases[] = {
        {d, d, 0.25f},       // half way along the diagonal: a quarter of the speed
        {1.0f, 1.0f, 1.0f},  // both keys: the diagonal is longer than 1, capped at full speed
        {0.0f, 0.5f, 0.25f}, // half way forward
        {0.0f, -1.0f, 1.0f}, // full back
        {0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        Harness h;
        addFloor(h, 0);
        // Facing +x: forward input walks along +x, right input along -z.
        FirstPerson p = addFirstPerson(h, 0, {0, 0, 0}, 90.0f);
        h.step(3);
        h.input(0).setAxis("Horizontal", c.horizontal);
        h.input(0).setAxis("Vertical", c.vertical);
        h.stepSeconds(1.0);
        std::string where =
            "stick (" + std::to_string(c.horizontal) + ", " + std::to_string(c.vertical) + ")";
        ASSERT_TRUE(p.motor->grounded) << where;
        EXPECT_NEAR(flatSpeed(*p.motor), c.share * p.motor->walkSpeed, 0.02f) << where;
        if (c.share == 0.0f) continue;
        Vec3 expected = Vec3{c.vertical, 0.0f, -c.horizontal}.normalized();
        Vec3 moved = Vec3{p.motor->velocity.x, 0.0f, p.motor->velocity.z}.normalized();
        EXPECT_NEAR(Vec3::dot(moved, expected), 1.0f, 1e-3f) << where;
    }
}

TEST(PlayerInput, AutoRunStartsAfterThreeSecondsOfForwardAndReleasingStartsTheCountAgain) {
    for (const char* setting : {"True", "False"}) {
        Harness h;
        h.prefs(0).setString(prefkeys::Autorun, setting);
        addFloor(h, 0);
        FirstPerson p = addFirstPerson(h, 0, {0, 0, -15});
        h.step(3);
        const bool on = std::string(setting) == "True";
        Input& in = h.input(0);
        in.setAxis("Vertical", 1.0f);
        h.stepSeconds(2.9);
        EXPECT_FALSE(p.motor->inputRun) << setting << ": walking at 2.9 s";
        EXPECT_TRUE(p.motor->Walking) << setting;
        h.stepSeconds(0.12);
        EXPECT_EQ(p.motor->inputRun, on) << setting << ": just past 3 s";
        h.step(6); // the motor takes the request at its next physics step and speeds up
        EXPECT_EQ(p.motor->Running, on) << setting;
        EXPECT_NEAR(flatSpeed(*p.motor), on ? p.motor->runSpeed : p.motor->walkSpeed, 0.05f) << setting;

        in.setAxis("Vertical", 0.0f);
        h.step();
        EXPECT_FALSE(p.motor->inputRun) << setting << ": released";
        in.setAxis("Vertical", -1.0f); // back counts as well, from the start
        h.stepSeconds(2.9);
        EXPECT_FALSE(p.motor->inputRun) << setting << ": the count started again";
        h.stepSeconds(0.2);
        EXPECT_EQ(p.motor->inputRun, on) << setting << ": running backwards";
    }
}

TEST(PlayerInput, ShiftRunsUnlessTheFireButtonIsHeld) {
    struct Case {
        bool shift, fire, runs;
    } const cases[] = {{true, false, true}, {true, true, false}, {false, true, false}, {false, false, false}};
    for (const Case& c : cases) {
        Harness h;
        addFloor(h, 0);
        FirstPerson p = addFirstPerson(h, 0, {0, 0, -15});
        h.step(3);
        Input& in = h.input(0);
        in.setAxis("Vertical", 1.0f);
        in.setKey(Key::LeftShift, c.shift);
        in.setMouseButton(0, c.fire);
        h.stepSeconds(0.5);
        std::string where =
            std::string("shift ") + (c.shift ? "held" : "up") + ", fire " + (c.fire ? "held" : "up");
        EXPECT_EQ(p.motor->inputRun, c.runs) << where;
        EXPECT_EQ(p.motor->Running, c.runs) << where;
        EXPECT_NEAR(flatSpeed(*p.motor), c.runs ? p.motor->runSpeed : p.motor->walkSpeed, 0.05f) << where;
    }
}

TEST(PlayerInput, KeysPressedForOneFrameJumpCrouchAndLieDown) {
    Harness h;
    addFloor(h, 0);
    FirstPerson p = addFirstPerson(h, 0, {0, 0, 0});
    h.step(5);
    Input& in = h.input(0);
    in.tapKey(Key::C);
    h.step(3);
    EXPECT_TRUE(p.motor->crouch);
    EXPECT_FLOAT_EQ(p.cc->height, p.motor->crouchHeight);
    in.tapKey(Key::LeftControl);
    h.step(3);
    EXPECT_TRUE(p.motor->prone);
    EXPECT_FALSE(p.motor->crouch);
    in.tapKey(Key::LeftControl);
    h.step(3);
    EXPECT_FALSE(p.motor->prone);
    EXPECT_FLOAT_EQ(p.cc->height, 2.0f);
    in.tapKey(Key::Space);
    h.step(5);
    EXPECT_FALSE(p.motor->grounded);
    EXPECT_GT(p.feet().y, 0.3f);
}

} // namespace
} // namespace brix::test
