// Sits beside WeaponScript on each first-person weapon and turns every local shot into one shot
// notice for the other clients: the name of the drawing operation of the weapon's kind and one
// number (the spread, the pellet count or the launch speed), sent through the player's
// replication component. WeaponScript calls Fire() once per shot.
#pragma once

#include "platform/core/ComponentType.h"

namespace brix {

class PlayerNetworkController;
class WeaponScript;

class WeaponSync_Catcher : public Component {
public:
    ObjectRef playerRoot;
    ComponentRef<WeaponScript> weapScript;
    ComponentRef<PlayerNetworkController> pnc;

    void awake() override;
    void Fire();

    static void describe(ComponentType<WeaponSync_Catcher>&) {}

private:
    void reportMissingWeapon();
};

} // namespace brix
