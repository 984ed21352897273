// An axis-aligned box in world space: a centre and the half-size along each axis. A collider's
// bounds, the region an explosion or a frustum test measures against. Plain value type.
#pragma once

#include "platform/math/Vec3.h"

namespace brix {

struct Bounds {
    Vec3 center;
    Vec3 extents; // half the size

    constexpr Bounds() = default;
    constexpr Bounds(Vec3 c, Vec3 size) : center(c), extents(size * 0.5f) {}
    static constexpr Bounds fromCenterExtents(Vec3 c, Vec3 e) { return Bounds(c, e * 2.0f); }
    static Bounds fromMinMax(Vec3 lo, Vec3 hi) { return Bounds((lo + hi) * 0.5f, hi - lo); }

    constexpr Vec3 size() const { return extents * 2.0f; }
    constexpr Vec3 min() const { return center - extents; }
    constexpr Vec3 max() const { return center + extents; }
    constexpr bool contains(Vec3 p) const {
        Vec3 lo = min(), hi = max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
    constexpr bool intersects(const Bounds& o) const {
        Vec3 a = min(), b = max(), c = o.min(), d = o.max();
        return a.x <= d.x && b.x >= c.x && a.y <= d.y && b.y >= c.y && a.z <= d.z && b.z >= c.z;
    }
    // Grows the box to hold p, or another box.
    void encapsulate(Vec3 p) { *this = fromMinMax(Vec3::min(min(), p), Vec3::max(max(), p)); }
    void encapsulate(const Bounds& b) {
        *this = fromMinMax(Vec3::min(min(), b.min()), Vec3::max(max(), b.max()));
    }
    // The point of the box nearest to p (p itself when inside).
    Vec3 closestPoint(Vec3 p) const { return Vec3::max(min(), Vec3::min(max(), p)); }
    float sqrDistance(Vec3 p) const { return (closestPoint(p) - p).sqrMagnitude(); }
    constexpr bool operator==(const Bounds&) const = default;
};

} // namespace brix
