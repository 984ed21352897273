/*
 * Paces footstep clips by physics time. Each fixed step picks a branch from the motor's stance and
 * goes through tryStep, which compares the clock with the shared StepLenght and lastStep; the
 * branch then overwrites StepLenght for later attempts.
 */
#include "player/FPSSoundController.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/physics/CharacterMotor.h"

namespace brix {

void FPSSoundController::awake() {
    StepLenght = walkStepLength;
    if (!motor) motor = ComponentRef<CharacterMotor>(getComponent<CharacterMotor>());
    source_ = ComponentRef<AudioSource>(getComponent<AudioSource>());
}

void FPSSoundController::fixedUpdate() {
    const CharacterMotor* m = motor.get();
    if (!m || m->prone) return;
    // The interval set here applies from the next step on.
    if (m->Walking && m->grounded && !m->crouch) {
        tryStep();
        StepLenght = walkStepLength;
    }
    if (m->Running && m->grounded) {
        tryStep();
        StepLenght = runStepLenght;
    }
    if (m->Walking && m->crouch && m->grounded) {
        tryStep();
        StepLenght = crouchStepLenght;
    }
}

void FPSSoundController::tryStep() {
    const double now = time().fixedTime;
    // The comparison is strict: after a step at 10.0 with an interval of 0.45, the next waits
    // until the clock is past 10.45. A zero interval silences the steps.
    if (StepLenght == 0.0f || now <= lastStep + StepLenght) return;
    AudioSource* src = source_.get();
    if (src && !walkSounds.empty()) {
        const AudioClipRef& clip = walkSounds[size_t(random().range(0, int(walkSounds.size())))];
        if (clip) src->playOneShot(clip);
    }
    lastStep = now;
}

} // namespace brix
