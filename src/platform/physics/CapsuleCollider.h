// A capsule collider: `height` end to end along `direction` (0 x, 1 y, 2 z) and `radius`, in
// local units around `center`. Player hit boxes and ragdoll limbs use capsules.
#pragma once

#include "platform/physics/Collider.h"

namespace brix {

class CapsuleCollider final : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;

    ColliderShape worldShape() const override;

    static void describe(ComponentType<CapsuleCollider>& t) {
        t.base<Collider>()
            .field("radius", &CapsuleCollider::radius)
            .field("height", &CapsuleCollider::height)
            .field("direction", &CapsuleCollider::direction);
    }
};

// A capsule's world shape from local radius, height and axis under a scale.
ColliderShape capsuleShape(float radius, float height, int axis, Vec3 absScale);

} // namespace brix
