// Unit quaternion rotation. Euler angles (x, y, z) in degrees apply z first, then x, then y
// (yaw last): a positive x pitches the forward axis down, a positive y turns it to the right.
#pragma once

#include "platform/math/Vec3.h"

namespace brix {

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quat identity() { return {0, 0, 0, 1}; }
    static Quat angleAxis(float degrees, Vec3 axis);
    static Quat euler(float x, float y, float z);
    static Quat euler(Vec3 e) { return euler(e.x, e.y, e.z); }
    // Rotation whose forward (z) axis points along `forward` and whose up axis is as close to `up`
    // as possible. A zero forward gives the identity.
    static Quat lookRotation(Vec3 forward, Vec3 up = Vec3::up());
    // Shortest rotation taking direction `from` onto direction `to`.
    static Quat fromToRotation(Vec3 from, Vec3 to);
    static Quat slerp(Quat a, Quat b, float t);
    static Quat slerpUnclamped(Quat a, Quat b, float t);
    // Normalised linear interpolation along the shorter arc.
    static Quat lerp(Quat a, Quat b, float t);
    static Quat rotateTowards(Quat from, Quat to, float maxDegrees);
    static Quat inverse(Quat q) { return {-q.x, -q.y, -q.z, q.w}; }
    static constexpr float dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // Angle in degrees between two rotations, 0..180.
    static float angle(Quat a, Quat b);

    // Euler angles in degrees, each in [0, 360).
    Vec3 eulerAngles() const;
    Quat normalized() const;

    constexpr Quat operator*(Quat o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
                w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    // Inline: transforms and bones rotate vectors all frame long.
    constexpr Vec3 operator*(Vec3 v) const {
        // v' = v + 2w (q x v) + 2 q x (q x v)
        const Vec3 q{x, y, z};
        const Vec3 t = Vec3::cross(q, v) * 2.0f;
        return v + t * w + Vec3::cross(q, t);
    }
    constexpr bool operator==(const Quat&) const = default;
};

std::ostream& operator<<(std::ostream& os, Quat q);

} // namespace brix
