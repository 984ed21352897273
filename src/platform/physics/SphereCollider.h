// A sphere collider: `radius` in local units around `center` (scaled by the largest axis).
#pragma once

#include "platform/physics/Collider.h"

namespace brix {

class SphereCollider final : public Collider {
public:
    float radius = 0.5f;

    ColliderShape worldShape() const override;

    static void describe(ComponentType<SphereCollider>& t) {
        t.base<Collider>().field("radius", &SphereCollider::radius);
    }
};

} // namespace brix
