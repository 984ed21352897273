/*
 * Turns mouse movement into yaw, pitch or both on its own object, depending on axes. Each update
 * first looks with the sensitivity at hand and then refreshes it from the shared menu setting and
 * the weapon's aim state, so a change takes effect on the next frame.
 */
#include "player/FPSMouseLook.h"

#include "match/RoomMultiplayerMenu.h"
#include "platform/core/Engine.h"
#include "player/WeaponAim.h"

namespace brix {

void FPSMouseLook::start() {
    // A manager assigned beforehand is kept; otherwise the player's hierarchy is searched for one.
    if (weapManager) return;
    GameObject& root = transform().root()->gameObject();
    if (auto* source = root.getComponentInChildren<WeaponAimSource>(true))
        weapManager = ComponentRef<Component>(dynamic_cast<Component*>(source));
}

void FPSMouseLook::update() {
    // Near-zero time scale counts as frozen, and the view stays still.
    if (time().timeScale < 0.01f) return;
    if (const RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(engine()); rmm && rmm->isPaused)
        return;
    look(input().getAxis("Mouse X"), input().getAxis("Mouse Y"));
    updateSensitivity();
}

void FPSMouseLook::look(float mouseX, float mouseY) {
    Transform& t = transform();
    switch (axes) {
    case RotationAxes::MouseX:
        t.rotate({0.0f, mouseX * sensitivityX, 0.0f});
        break;
    case RotationAxes::MouseY:
        // The running total itself is clamped, so no overshoot builds up: with a maximum of 60,
        // moving 5 up from 58 gives 60, and moving 1 back gives 59 at once.
        rotationY = mathf::clamp(rotationY + mouseY * sensitivityY, minimumY, maximumY);
        // Negated because a positive pitch total means looking up, while the rotation about x runs
        // the other way.
        t.setLocalEulerAngles({-rotationY, t.localEulerAngles().y, 0.0f});
        break;
    case RotationAxes::MouseXAndY: {
        float yaw = t.localEulerAngles().y + mouseX * sensitivityX;
        rotationY = mathf::clamp(rotationY + mouseY * sensitivityY, minimumY, maximumY);
        t.setLocalEulerAngles({-rotationY, yaw, 0.0f});
        break;
    }
    }
}

// The weapon is cached when one is first selected and dropped while none is.
void FPSMouseLook::updateSensitivity() {
    const auto* source = dynamic_cast<const WeaponAimSource*>(weapManager.get());
    Component* selected = source ? source->selectedWeapon() : nullptr;
    if (!selected)
        weapScript.reset();
    else if (!weapScript)
        weapScript = ComponentRef<Component>(selected);
    const auto* weapon = dynamic_cast<const AimableWeapon*>(weapScript.get());
    // Read again each frame and written over both axis sensitivities, so values set on them
    // elsewhere last only until the next update.
    float s = RoomMultiplayerMenu::shared(engine()).sens;
    if (weapon && weapon->isAimed()) s *= kAimedShare;
    currentSensitivity = sensitivityX = sensitivityY = s;
}

} // namespace brix
