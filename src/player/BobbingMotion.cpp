/*
 * Advances a phase once per physics step and turns its sine and double-angle sine into a sideways
 * and vertical offset. Each step uses the speed and swing chosen by the step before, then picks
 * the next pair from the motor's state. Derived classes supply the motor and the rest position.
 */
#include "player/BobbingMotion.h"

#include "platform/core/Engine.h"
#include "platform/physics/CharacterMotor.h"

#include <cmath>

namespace brix {

namespace {
constexpr float kTwoPi = 2.0f * mathf::Pi;
constexpr float kBaseStep = 0.02f; // the physics step the bobbing speeds are tuned for
} // namespace

void BobbingMotion::awake() {
    // Captured before any step has moved the object; later it would include part of a swing.
    midpoint = transform().localPosition();
    GameObject& root = transform().root()->gameObject();
    player = ObjectRef(&root);
    motor = ComponentRef<CharacterMotor>(root.getComponent<CharacterMotor>());
}

void BobbingMotion::bobStep(const CharacterMotor& m, Vec3 rest, bool proneIsIdle) {
    // Slow motion runs shorter physics steps: the phase moves on in proportion, so the bob
    // keeps its pace in game time.
    const float scale = time().timeScale != 1.0f ? time().fixedDeltaTime / kBaseStep : 1.0f;
    const float walk = walkBobbingSpeed * scale, run = runBobbingSpeed * scale,
                idle = idleBobbingSpeed * scale;

    const float s1 = std::sin(timer), s2 = std::sin(2.0f * timer);
    timer += bobbingSpeed;
    // One subtraction is enough while a step stays below a full turn.
    if (timer > kTwoPi) timer -= kTwoPi;

    Vec3 target;
    // True on the first step, when the phase is still 0.
    if (s2 == 0.0f)
        target = rest;
    else if (m.grounded)
        target = {rest.x + s1 * BobbingAmount, rest.y + s2 * BobbingAmount, 0.0f};
    else
        target = Vec3::zero();

    if (proneIsIdle && m.prone) {
        bobbingSpeed = idle;
        // With the default swing of 0.1, idling moves 0.03.
        BobbingAmount = 0.3f * bobbingAmount;
    } else if (m.Running) {
        bobbingSpeed = run;
        BobbingAmount = bobbingAmount;
    } else if (m.Walking) {
        bobbingSpeed = walk;
        BobbingAmount = bobbingAmount;
    } else {
        bobbingSpeed = idle;
        BobbingAmount = 0.3f * bobbingAmount;
    }

    Transform& t = transform();
    Vec3 p = t.localPosition();
    t.setLocalPosition(p + (target - p) * mathf::clamp01(time().deltaTime * smooth));
}

} // namespace brix
