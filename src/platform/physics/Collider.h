// Base of the shapes that take part in the physics world: box, sphere and capsule colliders and
// the character controller. A collider follows its object's transform (its `center` is in the
// object's local space and scales with it). Solid colliders block and are hit by queries;
// triggers only report overlaps (onTriggerEnter/Stay/Exit). A collider on an object that also
// carries a Rigidbody is part of that body and moves with the simulation; otherwise it is static
// (it still follows its transform when game code moves it). The physics system keeps the world
// in step with the colliders: they join it when enabled and leave it when disabled.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/math/Bounds.h"

#include <cstdint>

namespace brix {

class Rigidbody;

enum class ShapeKind : uint8_t { Box, Sphere, Capsule };

// A collider's shape in world units (scale applied), centred on its world pose.
struct ColliderShape {
    ShapeKind kind = ShapeKind::Box;
    Vec3 halfExtents;    // box
    float radius = 0.0f; // sphere, capsule
    float height = 0.0f; // capsule, from end to end (at least 2 × radius)
    int axis = 1;        // capsule axis in the collider's frame: 0 x, 1 y, 2 z
    bool operator==(const ColliderShape&) const = default;
};

class Collider : public Component {
public:
    Vec3 center;            // local offset of the shape from the object's origin
    bool isTrigger = false; // reports overlaps instead of blocking

    void onEnable() override;
    void onDisable() override;

    // The shape in world units and where it sits in the world now.
    virtual ColliderShape worldShape() const = 0;
    virtual void worldPose(Vec3& position, Quat& rotation) const;

    // World-space axis-aligned box around the shape, and the point of that box nearest to p.
    Bounds bounds() const;
    Vec3 closestPointOnBounds(Vec3 p) const { return bounds().closestPoint(p); }
    // The enabled Rigidbody this collider belongs to, or nullptr for a static collider.
    Rigidbody* attachedRigidbody() const;

    static void describe(ComponentType<Collider>& t) {
        t.field("center", &Collider::center).field("isTrigger", &Collider::isTrigger);
    }

protected:
    // Scale of the object applied to a local size, always positive.
    Vec3 absScale() const;

private:
    friend class PhysicsWorld;
    uint32_t slot_ = 0; // 1 + index of this collider's entry in the physics world, 0 = none
};

// World-space bounds of a shape at a pose (used by colliders and by queries).
Bounds shapeBounds(const ColliderShape& shape, Vec3 position, Quat rotation);

} // namespace brix
