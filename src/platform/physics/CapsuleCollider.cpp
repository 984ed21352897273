/*
 * Scales a capsule along and across its axis, with any axis outside 0 to 2 treated as y.
 */
#include "platform/physics/CapsuleCollider.h"

#include <cmath>

namespace brix {

ColliderShape capsuleShape(float radius, float height, int axis, Vec3 sc) {
    ColliderShape s;
    s.kind = ShapeKind::Capsule;
    s.axis = axis >= 0 && axis <= 2 ? axis : 1;
    float along = s.axis == 0 ? sc.x : s.axis == 2 ? sc.z : sc.y;
    float across = s.axis == 0   ? std::fmax(sc.y, sc.z)
                   : s.axis == 2 ? std::fmax(sc.x, sc.y)
                                 : std::fmax(sc.x, sc.z);
    s.radius = std::fabs(radius) * across;
    // Never shorter than its two caps: radius 0.5 and height 2 on y under scale (2, 1, 1) give
    // radius 1 and height 2, a sphere.
    s.height = std::fmax(std::fabs(height) * along, 2.0f * s.radius);
    return s;
}

ColliderShape CapsuleCollider::worldShape() const {
    return capsuleShape(radius, height, direction, absScale());
}

} // namespace brix
