/*
 * Turns the state of the player's motor and selected weapon into one number, the gap between the
 * bars, and draws from it. awake finds the player's parts, update lets followWeapon move distance,
 * and onGUI reads the result. distance stays in unscaled units until it is drawn.
 */
#include "weapons/WeaponCrosshair.h"

#include "platform/core/Engine.h"
#include "platform/math/Mathf.h"
#include "platform/physics/CharacterMotor.h"
#include "platform/ui/Gui.h"
#include "platform/ui/Screen.h"
#include "weapons/WeaponManager.h"
#include "weapons/WeaponScript.h"

namespace brix {

void WeaponCrosshair::awake() {
    lineStyle = GuiStyle::named("crosshair");
    lineStyle.background = crosshairTexture;
    distance = defaultDistance;
    // The player is the nearest ancestor that walks: its motor and its weapon holder.
    motor = gameObject().getComponentInParent<CharacterMotor>();
    if (motor) weaponManager = motor->gameObject().getComponentInChildren<WeaponManager>(true);
}

void WeaponCrosshair::update() {
    if (weaponManager && weaponManager->SelectedWeapon) weaponScript = weaponManager->SelectedWeapon;
    if (time().timeScale < 0.01f) return;
    followWeapon();
    if (weaponScript) crosshair = !weaponScript->aimed;
}

void WeaponCrosshair::followWeapon() {
    if (!dynamicCrosshair) {
        distance = defaultDistance;
        return;
    }
    WeaponScript* w = weaponScript.get();
    bool pressed = input().getMouseButtonDown(0);
    bool active = w && (pressed || w->fire);
    float target = defaultDistance;
    if (!active) {
        if (motor && motor->Walking) target = crosshairResponce + 2.0f * motor->movementSpeed;
    } else if (w->singleFire) {
        // The limit is tested before the kick is added: with the defaults the gap goes 40, 100,
        // 160, 220, 280 and stops, as 280 is not below 240.
        if (pressed && w->canFire && !w->isReload && !w->noBullets) {
            // Each shot of a single-fire weapon kicks the bars open, up to four kicks wide.
            if (distance < 4.0f * crosshairResponce) distance += crosshairResponce;
            return;
        }
    } else if (w->fire && !w->noBullets) {
        target = 2.0f * crosshairResponce;
    }
    // With smooth 0.3 and a frame of 0.03 s, t is 0.1, so a gap of 100 heading for 40 moves to 94.
    // The clamp keeps long frames from overshooting.
    float t = smooth > 0.0f ? mathf::clamp01(time().deltaTime / smooth) : 1.0f;
    distance += (target - distance) * t;
}

void WeaponCrosshair::onGUI() {
    Gui& gui = Gui::of(engine());
    Color before = gui.color();
    if (weaponScript && weaponScript->inSight) gui.setColor(Color::red());
    const Screen& screen = Screen::of(engine());
    float W = static_cast<float>(screen.width()), H = static_cast<float>(screen.height());
    if (distance <= H / 2.0f && crosshair) {
        // A screen 1100 wide gives s = 2: the default gap becomes 80, with the left bar ending at
        // x = 510 and the right one starting at 590.
        float s = W / 550.0f;
        float d = distance * s, L = length * s, T = width * s * 0.6f;
        gui.box(Rect{(W - d) / 2.0f - L, (H - T) / 2.0f, L, T}, {}, lineStyle);
        gui.box(Rect{(W + d) / 2.0f, (H - T) / 2.0f, L, T}, {}, lineStyle);
        gui.box(Rect{(W - T) / 2.0f, (H - d) / 2.0f - L, T, L}, {}, lineStyle);
        gui.box(Rect{(W - T) / 2.0f, (H + d) / 2.0f, T, L}, {}, lineStyle);
    }
    gui.setColor(before);
}

} // namespace brix
