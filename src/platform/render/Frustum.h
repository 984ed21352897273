// The six planes of a camera's view volume and the tests against them. A plane keeps the
// points p with dot(normal, p) + distance >= 0 (its normal points into the volume).
#pragma once

#include "platform/math/Bounds.h"
#include "platform/math/Vec3.h"

#include <array>

namespace brix {

struct Plane {
    Vec3 normal;
    float distance = 0;
    constexpr float signedDistance(Vec3 p) const { return Vec3::dot(normal, p) + distance; }
};

// Near, far, left, right, bottom, top.
using Frustum = std::array<Plane, 6>;

constexpr bool frustumContains(const Frustum& f, Vec3 p) {
    for (const Plane& pl : f)
        if (pl.signedDistance(p) < 0.0f) return false;
    return true;
}

// Whether the box may be seen: false only when it lies wholly outside one plane. A box near a
// corner of the volume may pass without touching it, as with every plane test.
constexpr bool frustumIntersects(const Frustum& f, const Bounds& b) {
    for (const Plane& pl : f) {
        // The box's corner farthest along the plane's normal.
        Vec3 far{b.center.x + (pl.normal.x >= 0 ? b.extents.x : -b.extents.x),
                 b.center.y + (pl.normal.y >= 0 ? b.extents.y : -b.extents.y),
                 b.center.z + (pl.normal.z >= 0 ? b.extents.z : -b.extents.z)};
        if (pl.signedDistance(far) < 0.0f) return false;
    }
    return true;
}

} // namespace brix
