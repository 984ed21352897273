// What the body's gait does to the first-person view: the view bob and the weapon sway at the
// motor's rates, the view's target while airborne, the view following the body down when it
// crouches or lies prone, and the footsteps' intervals.
#include "ViewFixture.h"
#include "platform/audio/AudioLog.h"

#include <cmath>

namespace brix::test {
namespace {

enum class Gait { Stand, Walk, Run, Crouch, Prone };

const char* name(Gait g) {
    switch (g) {
    case Gait::Stand:
        return "standing";
    case Gait::Walk:
        return "walking";
    case Gait::Run:
        return "running";
    case Gait::Crouch:
        return "crouching";
    case Gait::Prone:
        return "prone";
    }
    return "";
}

// A player on the floor that takes up a gait through its keys, then keeps it.
struct Moving {
    Harness h;
    FirstPerson p;
    explicit Moving(Gait g) {
        addFloor(h, 0);
        p = addFirstPerson(h, 0, {0, 0, -18});
        h.step(3);
        Input& in = h.input(0);
        if (g == Gait::Crouch) in.tapKey(Key::C);
        if (g == Gait::Prone) in.tapKey(Key::LeftControl);
        h.step(3);
        in.setKey(Key::LeftShift, g == Gait::Run);
        if (g != Gait::Stand) in.setAxis("Vertical", 1.0f);
    }
};

TEST(ViewBob, TheViewAndTheWeaponSwingAtTheRateOfTheGait) {
    struct Case {
        Gait gait;
        float viewSpeed, viewShare; // the view bob's phase step and share of bobbingAmount
        float swaySpeed, swayShare; // the weapon sway's
    } const cases[] = {
        {Gait::Stand, 0.1f, 0.3f, 0.1f, 0.3f},
        {Gait::Walk, 0.21f, 1.0f, 0.21f, 1.0f},
        {Gait::Run, 0.35f, 1.0f, 0.35f, 1.0f},
        {Gait::Crouch, 0.21f, 1.0f, 0.21f, 1.0f},
        // Prone and moving: the view bob stops where it was (idle, it lay down standing still)
        // and the weapon sways at the idle rate.
        {Gait::Prone, 0.1f, 0.3f, 0.1f, 0.3f},
    };
    for (const Case& c : cases) {
        Moving m(c.gait);
        FirstPerson& p = m.p;
        m.h.stepSeconds(0.5);
        EXPECT_FLOAT_EQ(p.bob->bobbingSpeed, c.viewSpeed) << name(c.gait);
        EXPECT_FLOAT_EQ(p.bob->BobbingAmount, c.viewShare * p.bob->bobbingAmount) << name(c.gait);
        EXPECT_FLOAT_EQ(p.sway->bobbingSpeed, c.swaySpeed) << name(c.gait);
        EXPECT_FLOAT_EQ(p.sway->BobbingAmount, c.swayShare * p.sway->bobbingAmount) << name(c.gait);
        // The view swings around its rest point; prone it does not move at all.
        Vec3 rest = p.bob->midpoint - Vec3{0, p.bob->heightDrop(), 0};
        float lowest = 1e9f, highest = -1e9f;
        Vec3 start = p.view->transform().localPosition();
        for (int i = 0; i < 100; ++i) {
            m.h.step();
            float y = p.view->transform().localPosition().y - rest.y;
            lowest = std::fmin(lowest, y);
            highest = std::fmax(highest, y);
        }
        if (c.gait == Gait::Prone) {
            EXPECT_EQ(p.view->transform().localPosition(), start) << "no view bob while prone";
        } else {
            EXPECT_LT(highest, c.viewShare * p.bob->bobbingAmount) << name(c.gait);
            EXPECT_GT(lowest, -c.viewShare * p.bob->bobbingAmount) << name(c.gait);
            EXPECT_GT(highest - lowest, 0.0f) << name(c.gait) << ": it swings";
        }
    }
}

TEST(ViewBob, AirborneTheViewHeadsForTheLocalOriginNotItsRestPoint) {
    Harness h; // no floor: the player falls
    FirstPerson p = addFirstPerson(h, 0, {0, 100, 0});
    h.stepSeconds(1.0);
    ASSERT_FALSE(p.motor->grounded);
    Vec3 at = p.view->transform().localPosition();
    // The approach is 2 % of the way a step: after 50 steps about 64 % of the way to the origin.
    EXPECT_LT(at.magnitude(), 0.45f * kEyeHeight);
    EXPECT_LT(Vec3::distance(at, Vec3::zero()), Vec3::distance(at, p.bob->midpoint));

    // On the ground again it goes back up to the rest point.
    addFloor(h, 0);
    EXPECT_TRUE(h.stepUntil([&] { return p.motor->grounded; }, 600));
    h.stepSeconds(5.0);
    EXPECT_NEAR(p.view->transform().localPosition().y, kEyeHeight, 0.05f);
}

TEST(ViewBob, TheViewFollowsTheBodyDownWhenItCrouchesOrLiesProneAndUpWhenItStands) {
    Harness h;
    addFloor(h, 0);
    FirstPerson p = addFirstPerson(h, 0, {0, 0, 0});
    h.stepSeconds(1.0);
    auto eye = [&] { return p.view->transform().position().y; };
    auto top = [&] { return p.cc->bottom().y + p.cc->height; };
    const float belowTop = 2.0f - kEyeHeight; // the view under the top of the standing capsule
    EXPECT_NEAR(top() - eye(), belowTop, 0.05f);
    struct Step {
        Key key;
        bool crouch, prone;
    } const steps[] = {
        {Key::C, true, false},           // crouch
        {Key::LeftControl, false, true}, // from crouching to prone
        {Key::C, true, false},           // from prone to crouching
        {Key::C, false, false},          // stand
    };
    for (const Step& s : steps) {
        h.input(0).tapKey(s.key);
        h.step(3);
        ASSERT_EQ(p.motor->crouch, s.crouch);
        ASSERT_EQ(p.motor->prone, s.prone);
        // At once, not at the bob's slow approach.
        EXPECT_NEAR(top() - eye(), belowTop, 0.05f) << "crouch " << s.crouch << " prone " << s.prone;
    }
}

TEST(Footsteps, TheGaitSetsTheIntervalBetweenSteps) {
    struct Case {
        Gait gait;
        float interval; // seconds between steps, in whole physics steps; 0: no steps
    } const cases[] = {
        {Gait::Walk, 0.46f}, {Gait::Run, 0.40f},  {Gait::Crouch, 0.40f},
        {Gait::Prone, 0.0f}, {Gait::Stand, 0.0f},
    };
    for (const Case& c : cases) {
        Moving m(c.gait);
        m.p.steps->walkSounds = {std::make_shared<AudioClip>(AudioClip{"StepA", 0.2f}),
                                 std::make_shared<AudioClip>(AudioClip{"StepB", 0.2f})};
        const AudioLog& log = m.h.engine(0).local<AudioLog>();
        const size_t before = log.plays.size();
        m.h.stepSeconds(4.0);
        std::vector<int64_t> frames;
        for (size_t i = before; i < log.plays.size(); ++i) {
            EXPECT_TRUE(log.plays[i].clip == "StepA" || log.plays[i].clip == "StepB");
            frames.push_back(log.plays[i].frame);
        }
        if (c.interval == 0.0f) {
            EXPECT_TRUE(frames.empty()) << name(c.gait);
            continue;
        }
        ASSERT_GE(frames.size(), 5u) << name(c.gait);
        // The first interval may still be the one set before the gait began.
        for (size_t i = 2; i < frames.size(); ++i)
            EXPECT_NEAR(float(frames[i] - frames[i - 1]) * m.h.dt(), c.interval, 1e-3f) << name(c.gait);
    }
}

} // namespace
} // namespace brix::test
