// The work of an explosion object, made by a projectile where it exploded: it damages what lies
// within `explosionRadius`, falling off from `explosionDamage` at the centre to nothing at the
// radius (measured to the nearest point of each collider's bounds), pushes every physics body
// in range, plays its particle burst and is destroyed `explosionTimeout` seconds later. Each
// overlapping collider is treated on its own, so a body with several colliders in range is
// damaged once per collider; a bot already brought down by one of them is left alone by the
// rest, so its kill is credited once. A remote explosion (drawn for another player's shot)
// pushes but deals no damage: damage is decided on the shooter's client only.
#pragma once

#include "platform/core/ComponentType.h"

namespace brix {

class Collider;

class ExplosionDamage : public Component {
public:
    float explosionRadius = 5.0f;
    float explosionPower = 10.0f;   // explosion force
    float explosionDamage = 100.0f; // damage at the centre
    float explosionTimeout = 2.0f;  // seconds the object lives after its work
    bool isRemote = false;          // copied from the projectile

    static constexpr float kUpwardsModifier = 3.0f;

    void start() override;

    static void describe(ComponentType<ExplosionDamage>& t);

private:
    Routine Explode();
    void damage(Collider& collider, float amount);
};

} // namespace brix
