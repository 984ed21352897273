#include "weapons/WeaponComponents.h"

#include "platform/core/ComponentRegistry.h"
#include "weapons/Bullet.h"

namespace brix {

void registerWeaponComponents(ComponentRegistry& r) {
    r.add<Bullet>();
}

} // namespace brix
