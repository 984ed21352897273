// Turns the first-person view with the mouse: on the player's root it yaws the body
// (`MouseX`), on the view object it pitches the camera within `minimumY`..`maximumY`
// (`MouseY`), or both on one object (`MouseXAndY`). The look speed is the match's shared
// sensitivity, a quarter of it while the selected weapon is aimed. Weapon recoil kicks the
// pitch up through Recoil(). Nothing moves while the match is paused or time stands still.
// Owner's copy only.
#pragma once

#include "platform/core/ComponentType.h"

namespace brix {

class FPSMouseLook : public Component {
public:
    enum class RotationAxes { MouseXAndY = 0, MouseX = 1, MouseY = 2 };

    RotationAxes axes = RotationAxes::MouseXAndY;
    float sensitivity = 4.0f;
    float aimSensitivity = 2.0f;
    float sensitivityX = 15.0f; // degrees per unit of "Mouse X"
    float sensitivityY = 15.0f;
    float minimumY = -80.0f; // pitch limits, degrees (up is positive)
    float maximumY = 80.0f;
    float rotationY = 0.0f;              // accumulated pitch, degrees
    ComponentRef<Component> weapManager; // the player's weapon holder (a WeaponAimSource)
    ComponentRef<Component> weapScript;  // the selected weapon when it was cached (an AimableWeapon)
    float currentSensitivity = 0.0f;

    // The share of the sensitivity left while aimed.
    static constexpr float kAimedShare = 0.25f;

    void start() override;
    void update() override;

    // Adds `amount` degrees to the pitch (weapon recoil); the limits apply at the next look.
    void Recoil(float amount) { rotationY += amount; }

    static void describe(ComponentType<FPSMouseLook>& t) {
        t.field("axes", &FPSMouseLook::axes)
            .field("sensitivity", &FPSMouseLook::sensitivity)
            .field("aimSensitivity", &FPSMouseLook::aimSensitivity)
            .field("sensitivityX", &FPSMouseLook::sensitivityX)
            .field("sensitivityY", &FPSMouseLook::sensitivityY)
            .field("minimumY", &FPSMouseLook::minimumY)
            .field("maximumY", &FPSMouseLook::maximumY)
            .message("Recoil", &FPSMouseLook::Recoil);
    }

private:
    void look(float mouseX, float mouseY);
    void updateSensitivity();
};

} // namespace brix
