/*
 * Sets the sniper clips to play once and starts them on request. Fire, take-in and take-out
 * restart a single clip through the base class, while a reload queues its stages one behind
 * another. No method here schedules the run pose.
 */
#include "weapons/SniperAnimation.h"

#include "platform/anim/Animation.h"

namespace brix {

void SniperAnimation::start() {
    if (!anmt) return;
    anmt->play(Idle);
    for (const std::string* clip :
         {&Idle, &ReloadBegin, &ReloadMiddle, &ReloadEnd, &Shoot, &TakeIn, &TakeOut})
        if (AnimationState* s = anmt->state(*clip)) s->wrapMode = WrapMode::Once;
}

void SniperAnimation::Fire() {
    playFromStart(Shoot, FireAnimationSpeed);
}

void SniperAnimation::Reloading(float reloadTime) {
    // Also keeps the division below from a zero reload time.
    if (!anmt || reloadTime <= 0.0f) return;
    float total =
        clipLength(ReloadBegin) + clipLength(ReloadMiddle) * ReloadMiddleRepeat + clipLength(ReloadEnd);
    // Seconds of clip per second of reload: 3 seconds of clips in a 1.5 second reload give a rate
    // of 2. A missing clip adds 0 to the total.
    float rate = total / reloadTime;
    auto queue = [this](const std::string& clip, float speed) {
        if (AnimationState* s = anmt->crossFadeQueued(clip)) s->speed = speed;
    };
    queue(ReloadBegin, rate * 0.5f);
    for (int i = 0; static_cast<float>(i) < ReloadMiddleRepeat; ++i)
        queue(ReloadMiddle, rate / 1.4f);
    queue(ReloadEnd, rate * 0.5f);
}

void SniperAnimation::takeIn() {
    playFromStart(TakeIn, TakeInOutSpeed);
}

void SniperAnimation::takeOut() {
    playFromStart(TakeOut, TakeInOutSpeed);
}

} // namespace brix
