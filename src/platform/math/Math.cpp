/*
 * Computes damped motion, vector projections and angles, and conversions between quaternions, axes
 * and Euler angles. euler() multiplies three angleAxis() results, while lookRotation() builds an
 * orthonormal right, up and forward and passes them to fromBasis(). slerp() and rotateTowards()
 * only choose a fraction and leave the blending to slerpUnclamped(). Directions too short to
 * normalise give the identity rotation.
 */
#include "platform/math/Color.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

#include <algorithm>
#include <cmath>

namespace brix {

float mathf::smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                        float maxSpeed) {
    // Keeps omega finite when smoothTime is zero or negative.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    // The real target is kept for the overshoot test, because target moves closer below when the
    // gap is clamped.
    float original = target;
    float maxChange = maxSpeed * smoothTime;
    // With maxSpeed 10 and smoothTime 0.5, a gap of 8 is treated as 5. The default infinite
    // maxSpeed leaves the gap alone.
    change = clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // Never overshoot the target.
    if ((original - current > 0.0f) == (out > original)) {
        // out now equals original, so the velocity becomes 0; the deltaTime test avoids computing
        // 0 / 0.
        out = original;
        velocity = deltaTime > 0 ? (out - original) / deltaTime : 0.0f;
    }
    return out;
}

Vec3 Vec3::moveTowards(Vec3 current, Vec3 target, float maxDelta) {
    Vec3 d = target - current;
    float m = d.magnitude();
    // The zero test matters when maxDelta is negative: the first test then fails even for m = 0,
    // and d / m would divide by zero.
    if (m <= maxDelta || m == 0.0f) return target;
    return current + d / m * maxDelta;
}

float Vec3::angle(Vec3 from, Vec3 to) {
    float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the ratio just past 1, where acos returns NaN.
    float c = mathf::clamp(dot(from, to) / denom, -1.0f, 1.0f);
    return std::acos(c) * mathf::Rad2Deg;
}

Vec3 Vec3::project(Vec3 v, Vec3 n) {
    float sq = n.sqrMagnitude();
    if (sq < 1e-12f) return zero();
    // Dividing by the squared length means n need not be a unit vector: (3, 4, 0) onto (2, 0, 0)
    // gives 6 / 4 = 1.5, hence (3, 0, 0).
    return n * (dot(v, n) / sq);
}

Vec3 Vec3::clampMagnitude(Vec3 v, float maxLength) {
    float sq = v.sqrMagnitude();
    // Comparing squares spares the square root for vectors that are already short enough.
    if (sq > maxLength * maxLength) return v.normalized() * maxLength;
    return v;
}

Vec3 Vec3::smoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime) {
    return {mathf::smoothDamp(current.x, target.x, velocity.x, smoothTime, deltaTime),
            mathf::smoothDamp(current.y, target.y, velocity.y, smoothTime, deltaTime),
            mathf::smoothDamp(current.z, target.z, velocity.z, smoothTime, deltaTime)};
}

std::ostream& operator<<(std::ostream& os, Vec3 v) {
    return os << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}
std::ostream& operator<<(std::ostream& os, Quat q) {
    return os << '(' << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ')';
}
std::ostream& operator<<(std::ostream& os, Color c) {
    return os << "RGBA(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ')';
}

Quat Quat::angleAxis(float degrees, Vec3 axis) {
    Vec3 n = axis.normalized();
    if (n == Vec3::zero()) return identity();
    // A quaternion stores half the angle: 90 degrees about up gives about (0, 0.707, 0, 0.707).
    float h = degrees * mathf::Deg2Rad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quat Quat::euler(float x, float y, float z) {
    // z first, then x, then y: q = qy * qx * qz.
    return angleAxis(y, Vec3::up()) * angleAxis(x, Vec3::right()) * angleAxis(z, Vec3::forward());
}

Quat Quat::normalized() const {
    float m = std::sqrt(x * x + y * y + z * z + w * w);
    if (m < 1e-12f) return identity();
    return {x / m, y / m, z / m, w / m};
}

namespace {
// Rotation from an orthonormal basis given as its columns.
Quat fromBasis(Vec3 r, Vec3 u, Vec3 f) {
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quat q;
    // Each branch makes s four times one component of q, chosen to be well away from zero so that
    // the divisions stay accurate. The identity basis has trace 3, so s is 4 and w is 1.
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}
} // namespace

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.normalized();
    if (f == Vec3::zero()) return identity();
    Vec3 r = Vec3::cross(up, f);
    // The cross product vanishes when up is parallel to f, leaving no right axis to normalise.
    if (r.sqrMagnitude() < 1e-10f) {
        // Looking along the up vector: take an up that keeps the right axis where pitching would.
        Vec3 alt = std::fabs(f.y) > 0.9f ? Vec3{0, 0, -mathf::sign(f.y)} : Vec3::up();
        // For f = (0, 1, 0), alt is (0, 0, -1) and r comes out as (1, 0, 0); looking straight down
        // gives the same r.
        r = Vec3::cross(alt, f);
    }
    r = r.normalized();
    // f and r are perpendicular unit vectors, so u already has length 1. The caller's up only
    // chose the plane and may differ from u.
    Vec3 u = Vec3::cross(f, r);
    return fromBasis(r, u, f);
}

Quat Quat::fromToRotation(Vec3 from, Vec3 to) {
    Vec3 a = from.normalized(), b = to.normalized();
    if (a == Vec3::zero() || b == Vec3::zero()) return identity();
    float d = Vec3::dot(a, b);
    if (d >= 1.0f - 1e-6f) return identity();
    if (d <= -1.0f + 1e-6f) {
        // Opposite directions: half a turn about any axis perpendicular to `from`.
        Vec3 axis = Vec3::cross(Vec3::right(), a);
        // The first cross product is zero when `from` lies along the x axis, so the up axis is
        // tried instead.
        if (axis.sqrMagnitude() < 1e-6f) axis = Vec3::cross(Vec3::up(), a);
        return angleAxis(180.0f, axis);
    }
    Vec3 c = Vec3::cross(a, b);
    // The cross product has length sin(angle) and w is 1 + cos(angle), which normalises to the
    // half-angle form without trigonometry. At 90 degrees both are 1 and become about 0.707.
    return Quat{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Quat Quat::slerpUnclamped(Quat a, Quat b, float t) {
    float d = dot(a, b);
    // q and -q are the same rotation; flipping b makes the blend take the shorter arc.
    if (d < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // For nearly equal rotations sin(theta) approaches zero and the division below loses accuracy,
    // so a normalised straight blend is used.
    if (d > 0.9995f) {
        Quat q{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
        return q.normalized();
    }
    float theta = std::acos(mathf::clamp(d, -1.0f, 1.0f));
    float s = std::sin(theta);
    float wa = std::sin((1.0f - t) * theta) / s, wb = std::sin(t * theta) / s;
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .normalized();
}

Quat Quat::slerp(Quat a, Quat b, float t) {
    return slerpUnclamped(a, b, mathf::clamp01(t));
}

Quat Quat::lerp(Quat a, Quat b, float t) {
    t = mathf::clamp01(t);
    if (dot(a, b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
        .normalized();
}

float Quat::angle(Quat a, Quat b) {
    // The absolute value makes q and -q count as equal, which also keeps the result at 180 or
    // less.
    float d = std::fabs(dot(a.normalized(), b.normalized()));
    // Rotations less than about 0.16 degrees apart read as 0, so rotateTowards() then jumps
    // straight to its target.
    if (d >= 1.0f - 1e-6f) return 0.0f;
    return 2.0f * std::acos(std::min(d, 1.0f)) * mathf::Rad2Deg;
}

Quat Quat::rotateTowards(Quat from, Quat to, float maxDegrees) {
    float a = angle(from, to);
    if (a == 0.0f) return to;
    // For a 90 degree gap and maxDegrees 30 the fraction is 1/3; the cap at 1 prevents overshoot.
    return slerpUnclamped(from, to, std::min(1.0f, maxDegrees / a));
}

Vec3 Quat::eulerAngles() const {
    Quat q = normalized();
    // Rotation matrix entries needed for R = Ry * Rx * Rz.
    float r02 = 2 * (q.x * q.z + q.w * q.y);
    float r12 = 2 * (q.y * q.z - q.w * q.x);
    float r22 = 1 - 2 * (q.x * q.x + q.y * q.y);
    float r10 = 2 * (q.x * q.y + q.w * q.z);
    float r11 = 1 - 2 * (q.x * q.x + q.z * q.z);
    float r00 = 1 - 2 * (q.y * q.y + q.z * q.z);
    float r20 = 2 * (q.x * q.z - q.w * q.y);
    float sx = mathf::clamp(-r12, -1.0f, 1.0f);
    float ex, ey, ez;
    ex = std::asin(sx);
    // Past this limit x is within about 0.26 degrees of straight up or down, where r02, r22, r10
    // and r11 all shrink towards zero and no longer fix y and z separately.
    if (std::fabs(sx) < 0.99999f) {
        ey = std::atan2(r02, r22);
        ez = std::atan2(r10, r11);
    } else {
        // Gimbal lock: fold the roll into the yaw.
        ey = std::atan2(-r20, r00);
        ez = 0.0f;
    }
    auto wrap = [](float rad) {
        float d = rad * mathf::Rad2Deg;
        d = std::fmod(d, 360.0f);
        // fmod keeps the sign, so -90 becomes 270 here.
        if (d < 0.0f) d += 360.0f;
        // A tiny negative angle would otherwise read as almost 360 instead of 0.
        if (d >= 360.0f - 1e-4f) d = 0.0f;
        return d;
    };
    return {wrap(ex), wrap(ey), wrap(ez)};
}

} // namespace brix
