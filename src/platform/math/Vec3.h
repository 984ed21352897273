// Three-component vector. Y is up, Z forward, X right; lengths in metres, angles in degrees.
#pragma once

#include "platform/math/Mathf.h"

#include <cmath>
#include <ostream>

namespace brix {

struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 down() { return {0, -1, 0}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }
    static constexpr Vec3 left() { return {-1, 0, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
    static constexpr Vec3 back() { return {0, 0, -1}; }

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    // There is no zero check: dividing by 0 gives infinities or NaN, so callers test the divisor
    // first.
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3& operator+=(Vec3 o) { return *this = *this + o; }
    constexpr Vec3& operator-=(Vec3 o) { return *this = *this - o; }
    constexpr Vec3& operator*=(float s) { return *this = *this * s; }
    constexpr Vec3& operator/=(float s) { return *this = *this / s; }
    // Compares components exactly, with no tolerance, so computed vectors that look equal may
    // differ.
    constexpr bool operator==(const Vec3&) const = default;

    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    // Needs no square root; compare it with a squared limit, as clampMagnitude() does.
    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    // Unit vector in the same direction; the zero vector for (near) zero input.
    Vec3 normalized() const {
        float m = magnitude();
        // Lengths up to 0.00001 count as zero. Quat::angleAxis() and Quat::lookRotation() compare
        // the result with zero() to detect a missing direction, so this must stay an exact zero.
        return m > 1e-5f ? *this / m : zero();
    }

    static constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Order matters: cross(up(), forward()) is right(), and swapping the arguments gives left().
    static constexpr Vec3 cross(Vec3 a, Vec3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static constexpr Vec3 scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float distance(Vec3 a, Vec3 b) { return (a - b).magnitude(); }
    static Vec3 lerp(Vec3 a, Vec3 b, float t) { return lerpUnclamped(a, b, mathf::clamp01(t)); }
    // t is not limited, so 1.5 lands half the distance beyond b.
    static constexpr Vec3 lerpUnclamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
    static Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta);
    // Unsigned angle between two directions, 0..180 degrees; 0 when either is zero.
    static float angle(Vec3 from, Vec3 to);
    // onNormal may have any length; a near-zero one gives the zero vector.
    static Vec3 project(Vec3 v, Vec3 onNormal);
    // Removes the part of v along the normal: (3, 4, 0) with up() leaves (3, 0, 0). A near-zero
    // normal leaves v unchanged.
    static Vec3 projectOnPlane(Vec3 v, Vec3 planeNormal) { return v - project(v, planeNormal); }
    static Vec3 clampMagnitude(Vec3 v, float maxLength);
    // Works per component, so the result may equal neither input: (1, 5, 0) and (2, 3, 0) give (1,
    // 3, 0). fmin also prefers a number over NaN.
    static Vec3 min(Vec3 a, Vec3 b) {
        return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)};
    }
    static Vec3 max(Vec3 a, Vec3 b) {
        return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)};
    }
    // velocity is both read and written, so pass the same variable on each call for one motion.
    // The axes are damped independently.
    static Vec3 smoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime);
};

// Lets the scalar stand on the left, which a member operator cannot do.
constexpr Vec3 operator*(float s, Vec3 v) {
    return v * s;
}
std::ostream& operator<<(std::ostream& os, Vec3 v);

} // namespace brix
