// The relay on one hit-box collider of a remote player copy, added by that copy's PlayerDamage
// when it is made. A weapon that strikes the collider sends "ApplyDamage" (the weapon's damage)
// up from it; the box adds its bonus and reports the hit to its PlayerDamage.
#pragma once

#include "platform/core/ComponentType.h"

namespace brix {

class PlayerDamage;

class HitBox : public Component {
public:
    float maxDamage = 0.0f; // bonus added to every hit on this box
    ComponentRef<PlayerDamage> playerDamage;

    void ApplyDamage(float damage);

    static void describe(ComponentType<HitBox>& t) {
        t.field("maxDamage", &HitBox::maxDamage).message("ApplyDamage", &HitBox::ApplyDamage);
    }
};

} // namespace brix
