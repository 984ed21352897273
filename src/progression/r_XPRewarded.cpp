#include "progression/r_XPRewarded.h"

#include "platform/ads/AdService.h"
#include "platform/core/Engine.h"
#include "progression/RewardRules.h"

namespace brix {

void r_XPRewarded::awake() {
    AdService::of(engine()).initialize();
}

void r_XPRewarded::ShowRewardedVideo() {
    Engine* e = &engine();
    AdService::of(*e).showRewardedVideo([e](bool completed) { CompleteMethod(*e, completed); });
}

void r_XPRewarded::CompleteMethod(Engine& e, bool completed) {
    if (!completed) {
        e.log().info("Ad skipped -> no reward for you");
        return;
    }
    e.log().info("Give reward");
    rewards::grantVideoXp(e);
}

void r_XPRewarded::XXXXPPPPPtestttt() {
    rewards::grantTestXp(engine());
}

} // namespace brix
