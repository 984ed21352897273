/*
 * Ties the shared reward-video helpers to the rank-up grant. The same grant function goes to the
 * start of a video, to its completion and to the direct call, so a change to it reaches all three.
 */
#include "progression/r_RankUPRewardController.h"

#include "platform/ads/AdService.h"
#include "platform/core/Engine.h"
#include "progression/RewardRules.h"
#include "progression/RewardVideo.h"

namespace brix {

void r_RankUPRewardController::awake() {
    AdService::of(engine()).initialize();
}

void r_RankUPRewardController::ShowRewardedVideo() {
    rewards::showVideo(engine(), &rewards::grantRankUp);
}

void r_RankUPRewardController::CompleteMethod(Engine& e, bool completed) {
    rewards::completeVideo(e, completed, &rewards::grantRankUp);
}

void r_RankUPRewardController::TTTTTESTTTtankUPPP() {
    rewards::grantRankUp(engine());
}

} // namespace brix
