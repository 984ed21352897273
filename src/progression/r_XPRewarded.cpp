/*
 * Starts and completes a reward video through the shared helpers, with grantVideoXp as the grant
 * in both places.
 */
#include "progression/r_XPRewarded.h"

#include "platform/ads/AdService.h"
#include "platform/core/Engine.h"
#include "progression/RewardRules.h"
#include "progression/RewardVideo.h"

namespace brix {

void r_XPRewarded::awake() {
    AdService::of(engine()).initialize();
}

void r_XPRewarded::ShowRewardedVideo() {
    rewards::showVideo(engine(), &rewards::grantVideoXp);
}

void r_XPRewarded::CompleteMethod(Engine& e, bool completed) {
    rewards::completeVideo(e, completed, &rewards::grantVideoXp);
}

void r_XPRewarded::XXXXPPPPPtestttt() {
    // Calls grantTestXp, a separate function from the grant the video paths use.
    rewards::grantTestXp(engine());
}

} // namespace brix
