/*
 * Drives a CharacterMotor the way a player's input would: a test sets request fields, lets the
 * engine tick, and reads back the feet, the capsule height and the motor's flags. The Player scene
 * puts controller, motor and FallLog on one object, so the fall damage the motor sends as a
 * message ends up in a list. Expected heights, times and speeds come from the free-fall formulas
 * and the motor's own settings.
 */
#include "PhysicsFixture.h"

#include "platform/physics/CharacterMotor.h"

#include <cmath>

namespace brix::test {
namespace {

// Stands in for the player's health: keeps the fall damage the motor reports.
class FallLog : public Component {
public:
    std::vector<float> damage;
    void ApplyFallDamage(float d) { damage.push_back(d); }
    static void describe(ComponentType<FallLog>& t) {
        // The motor reaches the method by this name, so the string has to match the message it
        // sends.
        t.message("ApplyFallDamage", &FallLog::ApplyFallDamage);
    }
};

struct Player : PhysicsScene {
    CharacterController* cc;
    CharacterMotor* motor;
    FallLog* falls;
    explicit Player(Vec3 feet = {0, 0, 0}) {
        floor();
        cc = character("Player", feet);
        motor = cc->gameObject().addComponent<CharacterMotor>();
        falls = cc->gameObject().addComponent<FallLog>();
        step(); // the motor starts
    }
    Vec3 feet() const { return cc->transform().position(); }
    // A press as the input layer makes it: set for one frame.
    void press(bool CharacterMotor::*request, float dt = kStep) {
        motor->*request = true;
        // dt may differ from a physics step, so the flag can be gone again before a step has run.
        engine.tick(dt);
        motor->*request = false;
    }
    // Steps until the motor stands on the ground again (at most n steps); the steps taken.
    int untilGrounded(int n) {
        // Steps before it looks, so the result is at least 1 even for a motor that already stands;
        // -1 means it did not land in time, which is why callers ask for more than 0.
        for (int i = 1; i <= n; ++i) {
            step();
            if (motor->grounded) return i;
        }
        return -1;
    }
};

TEST(CharacterMotorMoves, JumpsToItsJumpHeightAndLandsWithoutDamage) {
    Player p;
    p.step(5);
    ASSERT_TRUE(p.motor->grounded);
    p.press(&CharacterMotor::inputJump);
    EXPECT_FALSE(p.motor->grounded);
    float apex = 0;
    // Starts at 1 because press has already run the first step of the flight.
    int steps = 1;
    for (; steps < 60 && !p.motor->grounded; ++steps) {
        p.step();
        apex = std::fmax(apex, p.feet().y);
    }
    // Up at sqrt(2 g h): in whole steps it stays a little under the height.
    EXPECT_GT(apex, p.motor->jumpHeight - 0.1f);
    EXPECT_LE(apex, p.motor->jumpHeight);
    // Rise and fall take sqrt(2 h / g) each, hence the factor 2 in front.
    float flight = 2 * std::sqrt(2 * p.motor->jumpHeight / p.motor->gravity);
    EXPECT_NEAR(steps * kStep, flight, 2 * kStep);
    EXPECT_TRUE(p.falls->damage.empty()) << "a jump falls for less than the fall limit";
}

TEST(CharacterMotorMoves, AFallLongerThanTheLimitReportsDamageFromTheLandingSpeed) {
    struct Case {
        float height;
        float limit;
        bool hurts;
    };
    // The limit is a time, not a height: 1.5 m takes sqrt(3 / g) seconds, which lies between 0.3
    // and 0.5, so the same drop hurts under one limit and not under the other.
    const Case cases[] = {{1.5f, 0.5f, false}, {3.0f, 0.5f, true}, {14.0f, 0.5f, true}, {1.5f, 0.3f, true}};
    for (const Case& c : cases) {
        Player p({0, c.height, 0});
        p.motor->fallLimit = c.limit;
        int steps = p.untilGrounded(200);
        ASSERT_GT(steps, 0);
        if (!c.hurts) {
            EXPECT_TRUE(p.falls->damage.empty()) << c.height;
            continue;
        }
        ASSERT_EQ(p.falls->damage.size(), 1u) << c.height;
        float landing = std::sqrt(2 * p.motor->gravity * c.height);
        EXPECT_NEAR(p.falls->damage[0], p.motor->fallDamageMultiplier * landing, 0.05f * 5 * landing)
            << c.height;
        EXPECT_EQ(p.motor->fallTime, 0.0f);
        p.step(30);
        EXPECT_EQ(p.falls->damage.size(), 1u) << "once per landing";
    }
    Player high({0, 14, 0});
    high.untilGrounded(200);
    ASSERT_EQ(high.falls->damage.size(), 1u);
    EXPECT_GT(high.falls->damage[0], 100.0f) << "a 14 m drop kills a player of 100 health";
}

TEST(CharacterMotorMoves, GaitsSetTheSpeedTheFlagsAndTheCapsuleHeight) {
    struct Case {
        const char* what;
        bool run, canRun, crouch, prone, canControl;
        float speed, height;
        bool walking, running;
    };
    // Crouching wins over a held run key: 2 m/s, not 7. Walking stays true while running, so it
    // tells of movement and not of the gait.
    const Case cases[] = {
        {"walk", false, true, false, false, true, 4.0f, 2.0f, true, false},
        {"run", true, true, false, false, true, 7.0f, 2.0f, true, true},
        {"run while a weapon forbids it", true, false, false, false, true, 4.0f, 2.0f, true, false},
        {"crouch", true, true, true, false, true, 2.0f, 1.3f, true, false},
        {"prone", false, true, false, true, true, 1.0f, 0.8f, true, false},
        {"no control", true, true, false, false, false, 0.0f, 2.0f, false, false},
    };
    for (const Case& c : cases) {
        Player p;
        p.step(3);
        if (c.crouch) p.press(&CharacterMotor::inputCrouch);
        if (c.prone) p.press(&CharacterMotor::inputProne);
        p.motor->canRun = c.canRun;
        p.motor->canControl = c.canControl;
        p.motor->inputRun = c.run;
        p.motor->inputMoveDirection = {0, 0, 1};
        // Keeps the speeding up out of the average taken over the next 50 steps.
        p.step(25); // up to speed
        float z = p.feet().z;
        p.step(50);
        EXPECT_NEAR((p.feet().z - z) / (50 * kStep), c.speed, 0.01f) << c.what;
        EXPECT_NEAR(p.cc->height, c.height, 1e-5f) << c.what;
        // Shrinking the capsule about its middle would move the feet: from 2 m to 0.8 m that is
        // 0.6 m, far beyond these bounds.
        EXPECT_GE(p.cc->bottom().y, -1e-4f) << c.what << ": the feet stay on the floor";
        EXPECT_LE(p.cc->bottom().y, p.cc->skinWidth + 2e-3f) << c.what;
        EXPECT_EQ(p.motor->Walking, c.walking) << c.what;
        EXPECT_EQ(p.motor->Running, c.running) << c.what;
        EXPECT_EQ(p.motor->crouch, c.crouch) << c.what;
        EXPECT_EQ(p.motor->prone, c.prone) << c.what;
        EXPECT_TRUE(p.motor->grounded) << c.what;
    }
}

TEST(CharacterMotorMoves, APressActsOnceHoweverTheFramesFallAgainstTheSteps) {
    for (float dt : {0.005f, kStep, 0.04f}) {
        Player p;
        // The flag is false again after one frame. If that frame was shorter than a step, no step
        // may have run yet, so the motor has to remember the press.
        p.press(&CharacterMotor::inputCrouch, dt);
        p.engine.tick(dt);
        p.step(2);
        EXPECT_TRUE(p.motor->crouch) << dt;
        // Held down for many frames: still one toggle.
        p.motor->inputCrouch = true;
        // A toggle in every step would flip the stance back and forth; a single one takes the
        // crouch from above back to standing.
        for (int i = 0; i < 12; ++i)
            p.engine.tick(dt);
        p.motor->inputCrouch = false;
        p.step(2);
        EXPECT_FALSE(p.motor->crouch) << dt;
    }
}

TEST(CharacterMotorMoves, StandingUpNeedsRoomAndAJumpFromACrouchOnlyStandsUp) {
    Player p;
    p.box("Low", {0, 1.6f + 0.5f, 0}, {4, 1, 4}); // underside at 1.6
    p.step();
    p.press(&CharacterMotor::inputProne);
    p.step();
    EXPECT_TRUE(p.motor->prone);
    p.press(&CharacterMotor::inputCrouch); // prone to crouch: 1.3 fits under 1.6
    p.step();
    EXPECT_TRUE(p.motor->crouch);
    EXPECT_FALSE(p.motor->prone);
    p.press(&CharacterMotor::inputCrouch); // standing (2 m) does not fit
    p.step();
    EXPECT_TRUE(p.motor->crouch);
    EXPECT_NEAR(p.cc->height, 1.3f, 1e-5f);
    p.motor->inputMoveDirection = {1, 0, 0}; // out from under it
    // At the crouching speed of 2 m/s this has to bring the capsule past the box's edge at x = 2,
    // or there would still be no room to stand.
    p.step(80);
    p.motor->inputMoveDirection = {};
    p.step(10);
    p.press(&CharacterMotor::inputJump);
    p.step();
    EXPECT_FALSE(p.motor->crouch);
    EXPECT_NEAR(p.cc->height, 2.0f, 1e-5f);
    EXPECT_TRUE(p.motor->grounded) << "the jump only stood it up";
}

TEST(CharacterMotorMoves, OnALadderTheMotorStandsAsideAndItsFallTimingStops) {
    Player p({0, 8, 0});
    p.step(10); // falling
    ASSERT_FALSE(p.motor->grounded);
    p.cc->gameObject().sendMessage("OnLadder", {}, MessageOptions::RequireReceiver);
    EXPECT_TRUE(p.motor->onLadder);
    // A direction is held on purpose: the feet stay put only if the motor ignores it.
    p.motor->inputMoveDirection = {1, 0, 0};
    Vec3 held = p.feet();
    p.step(60);
    EXPECT_EQ(p.feet(), held) << "no gravity, no walking: the climber moves it";
    EXPECT_EQ(p.motor->fallTime, 0.0f);
    for (int i = 0; i < 30; ++i) { // the climber takes it down to a metre above the floor
        // Each move covers a fifth of the way left to 1 m, so even 7 m shrink to 7 * 0.8^30, about
        // 9 mm. This descent must not count as a fall.
        p.cc->move({0, (1.0f - p.feet().y) * 0.2f, 0});
        p.step();
    }
    p.motor->inputMoveDirection = {};
    // The vector sent becomes the motor's velocity; with the direction cleared first, it leaves
    // straight up at 1 m/s.
    p.cc->gameObject().sendMessage("OffLadder", Value(Vec3{0, 1, 0}), MessageOptions::RequireReceiver);
    EXPECT_FALSE(p.motor->onLadder);
    EXPECT_EQ(p.motor->velocity, Vec3(0, 1, 0));
    p.step();
    EXPECT_GT(p.feet().y, 1.0f) << "leaves the ladder with its movement";
    ASSERT_GT(p.untilGrounded(100), 0);
    EXPECT_TRUE(p.falls->damage.empty()) << "only the last metre counted";
}

} // namespace
} // namespace brix::test
