/*
 * Shows a rewarded video and logs how it ended.
 */
#include "progression/rewardedLevel.h"

#include "platform/ads/AdService.h"
#include "platform/core/Engine.h"

namespace brix {

void rewardedLevel::awake() {
    AdService::of(engine()).initialize();
}

void rewardedLevel::ShowRewardedVideo() {
    Engine* e = &engine();
    // Captures the engine pointer and not this, so the callback still works if the component is
    // destroyed while the video runs.
    AdService::of(*e).showRewardedVideo([e](bool completed) { CompleteMethod(*e, completed); });
}

void rewardedLevel::CompleteMethod(Engine& e, bool completed) {
    e.log().info(completed ? "Give reward" : "rewarded no finished ");
}

} // namespace brix
