// An axis-aligned box in world space: a collider's bounds, the region an explosion or a query
// measures against. Plain value type.
#pragma once

#include "platform/math/Vec3.h"

namespace brix {

struct Bounds {
    Vec3 center;
    Vec3 extents; // half the size on each axis, never negative

    static Bounds fromMinMax(Vec3 min, Vec3 max) { return {(min + max) * 0.5f, (max - min) * 0.5f}; }

    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    Vec3 size() const { return extents * 2.0f; }

    bool contains(Vec3 p) const {
        Vec3 lo = min(), hi = max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
    bool intersects(const Bounds& o) const {
        Vec3 a = min(), b = max(), c = o.min(), d = o.max();
        return a.x <= d.x && b.x >= c.x && a.y <= d.y && b.y >= c.y && a.z <= d.z && b.z >= c.z;
    }
    // The point of the box nearest to p (p itself when inside).
    Vec3 closestPoint(Vec3 p) const { return Vec3::max(min(), Vec3::min(max(), p)); }
    float sqrDistance(Vec3 p) const { return (closestPoint(p) - p).sqrMagnitude(); }
    void encapsulate(Vec3 p) { *this = fromMinMax(Vec3::min(min(), p), Vec3::max(max(), p)); }
    void encapsulate(const Bounds& b) {
        *this = fromMinMax(Vec3::min(min(), b.min()), Vec3::max(max(), b.max()));
    }
};

} // namespace brix
