// The on-screen crosshair of the local player: four bars around the screen centre whose gap
// follows what the player does (walking widens it, firing kicks it open, it settles back to
// `defaultDistance`), hidden while aiming and red while an auto-fire target is under the centre.
// It reads the selected weapon of the player's weapon holder each frame.
#pragma once

#include "platform/core/ComponentType.h"
#include "platform/ui/GuiStyle.h"

namespace brix {

class CharacterMotor;
class WeaponManager;
class WeaponScript;

class WeaponCrosshair : public Component {
public:
    TextureRef crosshairTexture;
    float length = 15.0f;
    float width = 1.0f;
    bool dynamicCrosshair = true;
    float crosshairResponce = 60.0f;
    float defaultDistance = 40.0f;
    float smooth = 0.3f;
    bool crosshair = true;
    GuiStyle lineStyle;
    float distance = 0.0f;
    ComponentRef<CharacterMotor> motor;
    ComponentRef<WeaponManager> weaponManager;
    ComponentRef<WeaponScript> weaponScript;

    void awake() override;
    void update() override;
    void onGUI() override;

    static void describe(ComponentType<WeaponCrosshair>& t) {
        t.field("crosshairTexture", &WeaponCrosshair::crosshairTexture)
            .field("length", &WeaponCrosshair::length)
            .field("width", &WeaponCrosshair::width)
            .field("dynamicCrosshair", &WeaponCrosshair::dynamicCrosshair)
            .field("crosshairResponce", &WeaponCrosshair::crosshairResponce)
            .field("defaultDistance", &WeaponCrosshair::defaultDistance)
            .field("smooth", &WeaponCrosshair::smooth)
            .field("crosshair", &WeaponCrosshair::crosshair);
    }

private:
    void followWeapon();
};

} // namespace brix
