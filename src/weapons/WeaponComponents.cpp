/*
 * One chained call puts the eleven weapon component types into the given registry; nothing is kept
 * here.
 */
#include "weapons/WeaponComponents.h"

#include "platform/core/ComponentRegistry.h"
#include "weapons/Bullet.h"
#include "weapons/ExplosionDamage.h"
#include "weapons/Projectile.h"
#include "weapons/SniperAnimation.h"
#include "weapons/SniperScope.h"
#include "weapons/WeaponAnimation.h"
#include "weapons/WeaponCrosshair.h"
#include "weapons/WeaponManager.h"
#include "weapons/WeaponScript.h"
#include "weapons/WeaponSync.h"
#include "weapons/WeaponSync_Catcher.h"

namespace brix {

void registerWeaponComponents(ComponentRegistry& r) {
    // The types are template arguments, so a new component needs its header included above as well
    // as a link in this chain.
    r.add<Bullet>()
        .add<ExplosionDamage>()
        .add<Projectile>()
        .add<WeaponScript>()
        .add<WeaponManager>()
        .add<WeaponAnimation>()
        .add<SniperAnimation>()
        .add<SniperScope>()
        .add<WeaponCrosshair>()
        .add<WeaponSync_Catcher>()
        .add<WeaponSync>();
}

} // namespace brix
