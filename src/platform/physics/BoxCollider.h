// A box collider: `size` in the object's local units around `center`. Map geometry is made of
// static boxes; crates and props may carry a Rigidbody.
#pragma once

#include "platform/physics/Collider.h"

namespace brix {

class BoxCollider final : public Collider {
public:
    Vec3 size = Vec3::one();

    ColliderShape worldShape() const override;

    static void describe(ComponentType<BoxCollider>& t) {
        t.base<Collider>().field("size", &BoxCollider::size);
    }
};

} // namespace brix
