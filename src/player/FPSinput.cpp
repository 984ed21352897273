/*
 * Polls the keys and axes once per late update and overwrites the motor's request fields, so a
 * request lasts until the next poll. The auto-run countdown is the one state carried between
 * frames.
 */
#include "player/FPSinput.h"

#include "platform/core/Engine.h"
#include "platform/physics/CharacterMotor.h"
#include "progression/PrefKeys.h"

#include <algorithm>

namespace brix {

void FPSinput::awake() {
    actualTimer = runTimer;
    if (!motor) motor = ComponentRef<CharacterMotor>(getComponent<CharacterMotor>());
}

// Half a push (0.5, 0) has length 0.5 and gives 0.25; a full diagonal (1, 1) has length 1.41 and
// gives 1. Zero returns early to avoid dividing by it.
Vec3 FPSinput::moveRequest(float horizontal, float vertical) {
    Vec3 d{horizontal, 0.0f, vertical};
    float len = d.magnitude();
    if (len == 0.0f) return d;
    float scale = std::min(1.0f, len);
    return d / len * (scale * scale);
}

void FPSinput::lateUpdate() {
    CharacterMotor* m = motor.get();
    if (!m) return;
    const Input& in = input();
    const float vertical = in.getAxis("Vertical");
    // Backward counts like forward, and one frame without either restarts the full count.
    if (vertical != 0.0f)
        actualTimer -= time().deltaTime;
    else
        actualTimer = runTimer;

    m->inputMoveDirection = transform().rotation() * moveRequest(in.getAxis("Horizontal"), vertical);
    m->inputJump = in.getKeyDown(Key::Space);
    // The stored switch is read only once the count has run out.
    m->inputRun = (in.getKey(Key::LeftShift) && !in.getMouseButton(0)) ||
                  (actualTimer <= 0.0f && prefs().getString(prefkeys::Autorun) == "True");
    m->inputCrouch = in.getKeyDown(Key::C);
    m->inputProne = in.getKeyDown(Key::LeftControl);
}

} // namespace brix
