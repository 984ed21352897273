/*
 * Halves the scaled local size into half extents; fabs keeps a negative size from giving negative
 * extents.
 */
#include "platform/physics/BoxCollider.h"

#include <cmath>

namespace brix {

ColliderShape BoxCollider::worldShape() const {
    ColliderShape s;
    s.kind = ShapeKind::Box;
    Vec3 sc = absScale();
    s.halfExtents = Vec3{std::fabs(size.x) * sc.x, std::fabs(size.y) * sc.y, std::fabs(size.z) * sc.z} * 0.5f;
    return s;
}

} // namespace brix
