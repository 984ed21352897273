/*
 * Arbitrates between one-off clips and the looping run pose on one animation player. A hold clears
 * canUpdateRun and sets a time; update() notices when it has passed and calls UpdateRun, which
 * reopens the gate and replays the last running state through onRun.
 */
#include "weapons/WeaponAnimator.h"

#include "platform/anim/Animation.h"
#include "platform/core/Engine.h"

namespace brix {

void WeaponAnimator::awake() {
    anmt = getComponent<Animation>();
}

void WeaponAnimator::start() {
    if (anmt) anmt->play(Idle);
}

bool WeaponAnimator::playFromStart(const std::string& clip, float speed) {
    if (!anmt) return false;
    // Needed since onRun leaves the player on Loop after a run.
    anmt->wrapMode = WrapMode::Once;
    AnimationState* s = anmt->state(clip);
    if (!s) return false;
    anmt->rewind(clip);
    s->speed = speed;
    s->time = 0.0f;
    return anmt->play(clip);
}

float WeaponAnimator::clipLength(const std::string& clip) const {
    const AnimationState* s = anmt ? anmt->state(clip) : nullptr;
    return s ? s->length() : 0.0f;
}

void WeaponAnimator::scheduleUpdateRun(float seconds) {
    updateRunPending_ = true;
    updateRunAt_ = time().time + seconds;
}

void WeaponAnimator::update() {
    // Frame-time sums drift by a few ulps: a clip of 1 s at 50 frames a second ends on frame 50.
    if (updateRunPending_ && time().time + 1e-7 >= updateRunAt_) {
        // Cleared first so that the pose is applied once per schedule, not on each later frame.
        updateRunPending_ = false;
        UpdateRun();
    }
}

void WeaponAnimator::holdRunPose(float seconds) {
    canUpdateRun = false;
    scheduleUpdateRun(seconds);
}

void WeaponAnimator::UpdateRun() {
    canUpdateRun = true;
    onRun(isRunning);
}

void WeaponAnimator::onRun(bool run) {
    // Stored before the gate is tested, so a change during a hold is not lost: UpdateRun reads it
    // afterwards.
    isRunning = run;
    if (!canUpdateRun || !anmt || !anmt->getClip(Run)) return;
    if (run) {
        anmt->wrapMode = WrapMode::Loop;
        anmt->rewind(Run);
        if (AnimationState* s = anmt->state(Run)) s->time = 0.0f;
        anmt->crossFade(Run);
    } else {
        anmt->rewind(Idle);
        anmt->crossFade(Idle);
    }
}

} // namespace brix
