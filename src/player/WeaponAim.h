// What the view components read of the player's weapons without knowing the weapon types: the
// weapon holder implements WeaponAimSource (which weapon is selected) and each weapon implements
// AimableWeapon (whether it is aimed down the sights now). The look finds them on the player's
// tree by these interfaces, so the weapons build on the view and never the other way round.
#pragma once

namespace brix {

class Component;

class AimableWeapon {
public:
    virtual ~AimableWeapon() = default;
    virtual bool isAimed() const = 0;
};

class WeaponAimSource {
public:
    virtual ~WeaponAimSource() = default;
    // The selected weapon's component (an AimableWeapon), or nullptr while none is selected.
    virtual Component* selectedWeapon() const = 0;
};

} // namespace brix
