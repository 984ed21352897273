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
    stopRoutine(pendingUpdateRun_);
    pendingUpdateRun_ = startRoutine(updateRunAfter(seconds));
}

void WeaponAnimator::holdRunPose(float seconds) {
    canUpdateRun = false;
    scheduleUpdateRun(seconds);
}

Routine WeaponAnimator::updateRunAfter(float seconds) {
    co_await wait(seconds);
    UpdateRun();
}

void WeaponAnimator::UpdateRun() {
    canUpdateRun = true;
    onRun(isRunning);
}

void WeaponAnimator::onRun(bool run) {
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
