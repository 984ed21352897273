#include "weapons/WeaponComponents.h"

#include "platform/core/ComponentRegistry.h"
#include "weapons/Bullet.h"
#include "weapons/ExplosionDamage.h"
#include "weapons/Projectile.h"

namespace brix {

void registerWeaponComponents(ComponentRegistry& r) {
    r.add<Bullet>().add<ExplosionDamage>().add<Projectile>();
}

} // namespace brix
