/*
 * Ties a collider to the physics world while it is enabled, and derives its pose, bounds and body
 * from the object it sits on. bounds() feeds the virtual worldPose() and worldShape() to
 * shapeBounds(), so overriding either one changes the bounds too.
 */
#include "platform/physics/Collider.h"

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

#include <cmath>

namespace brix {

void Collider::onEnable() {
    PhysicsSystem::of(engine()).world().addCollider(*this);
}

void Collider::onDisable() {
    if (PhysicsSystem* s = engine().system<PhysicsSystem>()) s->world().removeCollider(*this);
}

void Collider::worldPose(Vec3& position, Quat& rotation) const {
    const Transform& t = transform();
    rotation = t.rotation();
    // Scale applies before rotation: a center of (1, 0, 0) at scale (2, 1, 1) lies 2 units along
    // the turned x axis.
    position = t.position() + rotation * Vec3::scale(center, t.lossyScale());
}

Vec3 Collider::absScale() const {
    Vec3 s = transform().lossyScale();
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

Bounds Collider::bounds() const {
    Vec3 p;
    Quat q;
    worldPose(p, q);
    return shapeBounds(worldShape(), p, q);
}

Rigidbody* Collider::attachedRigidbody() const {
    Rigidbody* rb = gameObject().getComponent<Rigidbody>();
    return rb && rb->isActiveAndEnabled() ? rb : nullptr;
}

Bounds shapeBounds(const ColliderShape& shape, Vec3 position, Quat rotation) {
    Vec3 ax = rotation * Vec3::right(), ay = rotation * Vec3::up(), az = rotation * Vec3::forward();
    auto absv = [](Vec3 v) { return Vec3{std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; };
    switch (shape.kind) {
    case ShapeKind::Box: {
        const Vec3 h = shape.halfExtents;
        // Each turned axis adds its absolute reach: a box with half extents of 1, turned 45° about
        // y, reaches about 1.41 along x and z.
        return Bounds::fromCenterExtents(position, absv(ax) * h.x + absv(ay) * h.y + absv(az) * h.z);
    }
    case ShapeKind::Sphere:
        return Bounds::fromCenterExtents(position, Vec3::one() * shape.radius);
    case ShapeKind::Capsule: {
        Vec3 axis = shape.axis == 0 ? ax : shape.axis == 2 ? az : ay;
        // Half the segment between the cap centres: height 2 and radius 0.5 give 0.5. A height
        // below 2 × radius gives 0, which leaves a sphere.
        float half = std::fmax(0.0f, shape.height * 0.5f - shape.radius);
        return Bounds::fromCenterExtents(position, absv(axis) * half + Vec3::one() * shape.radius);
    }
    }
    return Bounds::fromCenterExtents(position, Vec3::zero());
}

} // namespace brix
