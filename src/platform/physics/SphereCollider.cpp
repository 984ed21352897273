/*
 * Builds the sphere's world shape: radius -0.5 under scale (1, 3, 2) gives 1.5.
 */
#include "platform/physics/SphereCollider.h"

#include <cmath>

namespace brix {

ColliderShape SphereCollider::worldShape() const {
    ColliderShape s;
    s.kind = ShapeKind::Sphere;
    Vec3 sc = absScale();
    s.radius = std::fabs(radius) * std::fmax(sc.x, std::fmax(sc.y, sc.z));
    return s;
}

} // namespace brix
