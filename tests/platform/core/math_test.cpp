/*
 * Checks the vector, quaternion, angle and colour helpers against values worked out by hand.
 * Vectors are compared component by component and rotations by their dot product, each within a
 * small tolerance. Most checks come in tables or single lines whose text names the case when it
 * fails. Together they fix the conventions that other code relies on: forward is +z, angles are in
 * degrees, and Euler rotations apply z, then x, then y.
 */
#include "platform/math/Color.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

#include <gtest/gtest.h>

#include <cmath>

namespace brix {
namespace {

// Absolute, so it suits the small numbers used here and would be too strict for large coordinates.
constexpr float kEps = 1e-4f;

void expectVec(Vec3 a, Vec3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, kEps) << what;
    EXPECT_NEAR(a.y, b.y, kEps) << what;
    EXPECT_NEAR(a.z, b.z, kEps) << what;
}

// The same rotation may be q or -q.
void expectRot(Quat a, Quat b, const char* what) {
    // Unit quaternions of one rotation have a dot product of 1 or -1. The dot product is the
    // cosine of half the angle between them, so this tolerance lets through differences of up to
    // about 1.6 degrees.
    EXPECT_NEAR(std::fabs(Quat::dot(a, b)), 1.0f, kEps) << what;
}

TEST(Euler, AxesFollowTheConventions) {
    struct Case {
        Vec3 euler, in, out;
        const char* what;
    };
    const Case cases[] = {
        {{0, 90, 0}, Vec3::forward(), Vec3::right(), "positive yaw turns forward to the right"},
        {{90, 0, 0}, Vec3::forward(), Vec3::down(), "positive pitch turns forward down"},
        {{0, 0, 90}, Vec3::right(), Vec3::up(), "positive roll turns right up"},
        // z first, then x, then y: right -z90-> up -x90-> forward -y90-> right
        {{90, 90, 90}, Vec3::right(), Vec3::right(), "roll, then pitch, then yaw"},
        {{0, 180, 0}, {1, 2, 3}, {-1, 2, -3}, "half turn of yaw"},
    };
    for (const Case& c : cases)
        expectVec(Quat::euler(c.euler) * c.in, c.out, c.what);
    // Hand-computed quaternion for a 90 degree yaw: (0, sin45, 0, cos45).
    expectRot(Quat::euler(0, 90, 0), {0, 0.70710678f, 0, 0.70710678f}, "yaw quaternion");
}

TEST(Euler, AnglesRoundTrip) {
    const Vec3 cases[] = {{10, 20, 30}, {80, 200, 350}, {0, 0, 0}, {300, 45, 10}, {0, 359, 0}};
    for (Vec3 e : cases) {
        Vec3 back = Quat::euler(e).eulerAngles();
        // Compares rotations, not angles, because different triples can describe the same
        // rotation.
        expectRot(Quat::euler(back), Quat::euler(e), "same rotation");
        EXPECT_GE(back.y, 0.0f);
        EXPECT_LT(back.y, 360.0f);
    }
    expectVec(Quat::euler(10, 20, 30).eulerAngles(), {10, 20, 30}, "exact angles in range");
    expectVec(Quat::euler(-10, 0, 0).eulerAngles(), {350, 0, 0}, "negative angles wrap into [0, 360)");
}

TEST(LookRotation, PointsForwardKeepsUpAndHandlesDegenerateInput) {
    expectRot(Quat::lookRotation({1, 0, 0}), Quat::euler(0, 90, 0), "look right = yaw 90");
    expectRot(Quat::lookRotation({0, 0, -1}), Quat::euler(0, 180, 0), "look back = yaw 180");
    // The direction is not of unit length, so the result is compared with its normalized form.
    Quat down = Quat::lookRotation({0, -1, 1});
    expectVec(down * Vec3::forward(), Vec3{0, -1, 1}.normalized(), "forward axis follows");
    // Without roll the right axis stays level, so its height is zero however far the view tilts.
    EXPECT_NEAR((down * Vec3::right()).y, 0.0f, kEps) << "no roll";
    expectRot(Quat::lookRotation(Vec3::zero()), Quat::identity(), "zero gives identity");
    // The direction is parallel to the up axis, so their cross product is zero and cannot supply a
    // right axis. The result must still be a valid rotation.
    expectVec(Quat::lookRotation(Vec3::up()) * Vec3::forward(), Vec3::up(), "straight up still points up");
    expectRot(Quat::lookRotation(Vec3::up()), Quat::euler(-90, 0, 0), "straight up pitches -90");
}

TEST(FromTo, RotatesOneDirectionOntoAnother) {
    struct Case {
        Vec3 a, b;
    };
    // Covers unequal lengths, equal directions and two opposite pairs. Opposite directions have no
    // single rotation axis, so the check looks only at where the first direction ends up.
    const Case cases[] = {{Vec3::forward(), Vec3::right()},
                          {{1, 1, 0}, {0, 0, -3}},
                          {Vec3::up(), Vec3::up()},
                          {Vec3::forward(), Vec3::back()},
                          {Vec3::right(), Vec3::left()}};
    for (const Case& c : cases)
        expectVec(Quat::fromToRotation(c.a, c.b) * c.a.normalized(), c.b.normalized(), "maps a onto b");
    // Many rotations take forward to right, for example a half turn about the line midway between
    // them. An angle of 90 singles out the shortest.
    EXPECT_NEAR(Quat::angle(Quat::fromToRotation(Vec3::forward(), Vec3::right()), Quat::identity()), 90.0f,
                kEps)
        << "shortest rotation";
}

TEST(Interpolation, SlerpLerpAngle) {
    Quat a = Quat::identity(), b = Quat::euler(0, 90, 0);
    expectRot(Quat::slerp(a, b, 0.5f), Quat::euler(0, 45, 0), "halfway");
    // Unclamped, a factor of 2 would go on to 180 degrees.
    expectRot(Quat::slerp(a, b, 2.0f), b, "t is clamped");
    expectRot(Quat::lerp(a, b, 0.5f), Quat::euler(0, 45, 0), "nlerp halfway of a symmetric pair");
    // The shorter arc: -b is the same rotation as b.
    expectRot(Quat::slerp(a, {-b.x, -b.y, -b.z, -b.w}, 0.5f), Quat::euler(0, 45, 0), "shorter arc");
    EXPECT_NEAR(Quat::angle(a, b), 90.0f, kEps);
    // 350 degrees is the same as -10, so the distance is 20 and not 340.
    EXPECT_NEAR(Quat::angle(Quat::euler(0, 10, 0), Quat::euler(0, 350, 0)), 20.0f, kEps);
    EXPECT_FLOAT_EQ(Quat::angle(b, b), 0.0f);
    expectRot(Quat::rotateTowards(a, b, 30.0f), Quat::euler(0, 30, 0), "rotate towards by a step");
}

TEST(Vectors, HelpersAgainstHandValues) {
    EXPECT_FLOAT_EQ((Vec3{3, 4, 0}).magnitude(), 5.0f);
    expectVec(Vec3{0, 0, 0}.normalized(), Vec3::zero(), "zero stays zero");
    expectVec(Vec3::cross(Vec3::right(), Vec3::up()), Vec3::forward(), "x cross y = z");
    EXPECT_FLOAT_EQ(Vec3::angle(Vec3::forward(), Vec3::right()), 90.0f);
    // A zero vector has no direction; the answer is defined as 0 instead of a division by zero.
    EXPECT_FLOAT_EQ(Vec3::angle(Vec3::zero(), Vec3::right()), 0.0f);
    expectVec(Vec3::lerp({0, 0, 0}, {10, 0, 0}, 1.5f), {10, 0, 0}, "lerp clamps");
    expectVec(Vec3::moveTowards({0, 0, 0}, {10, 0, 0}, 3), {3, 0, 0}, "moves by the step");
    expectVec(Vec3::moveTowards({0, 0, 0}, {1, 0, 0}, 3), {1, 0, 0}, "never overshoots");
    expectVec(Vec3::projectOnPlane({1, 2, 3}, Vec3::up()), {1, 0, 3}, "plane projection");
    // The length is 50 and the limit 5, so each component shrinks to a tenth.
    expectVec(Vec3::clampMagnitude({30, 40, 0}, 5), {3, 4, 0}, "clamped length");
    EXPECT_FLOAT_EQ(mathf::clamp(5.0f, 0.0f, 1.0f), 1.0f);
    // 10 - 350 is -340, which wraps by a full turn to 20.
    EXPECT_FLOAT_EQ(mathf::deltaAngle(350.0f, 10.0f), 20.0f);
    // The result stays in the range from 0 up to the length even for negative input: -1 + 360 is
    // 359.
    EXPECT_FLOAT_EQ(mathf::repeat(-1.0f, 360.0f), 359.0f);
    Color c = Color::lerp(Color::black(), Color::white(), 0.25f);
    EXPECT_FLOAT_EQ(c.r, 0.25f);
    // Both ends are opaque, so the blend is as well.
    EXPECT_FLOAT_EQ(c.a, 1.0f);
}

} // namespace
} // namespace brix
