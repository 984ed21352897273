/*
 * awake() caches the weapon script beside it and the replication component on the transform root.
 * Fire() then maps the weapon's current kind to one sync call on that component, so awake() has to
 * run first.
 */
#include "weapons/WeaponSync_Catcher.h"

#include "platform/core/Engine.h"
#include "player/PlayerNetworkController.h"
#include "weapons/WeaponScript.h"

namespace brix {

void WeaponSync_Catcher::awake() {
    weapScript = getComponent<WeaponScript>();
    GameObject& root = transform().root()->gameObject();
    playerRoot = &root;
    pnc = root.getComponent<PlayerNetworkController>();
    if (!weapScript) reportMissingWeapon();
}

void WeaponSync_Catcher::reportMissingWeapon() {
    log().error("WeaponSync_Catcher on '" + gameObject().name() +
                "': the WeaponScript must sit on the same object");
}

void WeaponSync_Catcher::Fire() {
    WeaponScript* w = weapScript.get();
    if (!w) {
        reportMissingWeapon();
        return;
    }
    // A root without the replication component sends nothing and logs nothing, unlike a missing
    // weapon script. A kind outside the cases below is dropped just as quietly.
    if (!pnc) return;
    switch (w->GunType) {
    case gunType::MACHINE_GUN:
        pnc->syncMachineGun(w->errorAngle);
        break;
    case gunType::SHOTGUN:
        pnc->syncShotGun(w->ShotGun.fractions);
        break;
    case gunType::GRENADE_LAUNCHER:
        pnc->syncGrenadeLauncher(static_cast<float>(w->grenadeLauncher.initialSpeed));
        break;
    case gunType::KNIFE:
        pnc->syncKnife();
        break;
    }
}

} // namespace brix
