// A climbable ladder: a trigger volume whose two end markers (`ladderBottom`, `ladderTop`) give
// the climbing direction. The local player walking into the volume latches onto it (its
// LadderPlayer climbs from then on); remote bodies and bots do not climb.
#pragma once

#include "platform/core/ComponentType.h"
#include "platform/math/Vec3.h"

namespace brix {

class Ladder : public Component {
public:
    ObjectRef ladderBottom, ladderTop; // the children of that name when not set
    Vec3 climbDirection;               // top minus bottom, from when it starts

    void start() override;
    void onTriggerEnter(Collider& other) override;

    Vec3 ClimbDirection() const { return climbDirection; }

    static void describe(ComponentType<Ladder>& t) {
        t.field("ladderBottom", &Ladder::ladderBottom).field("ladderTop", &Ladder::ladderTop);
    }
};

} // namespace brix
