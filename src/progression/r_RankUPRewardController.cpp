#include "progression/r_RankUPRewardController.h"

#include "platform/ads/AdService.h"
#include "platform/core/Engine.h"
#include "progression/RewardRules.h"

namespace brix {

void r_RankUPRewardController::awake() {
    AdService::of(engine()).initialize();
}

void r_RankUPRewardController::ShowRewardedVideo() {
    Engine* e = &engine();
    AdService::of(*e).showRewardedVideo([e](bool completed) { CompleteMethod(*e, completed); });
}

void r_RankUPRewardController::CompleteMethod(Engine& e, bool completed) {
    if (!completed) {
        e.log().info("Ad skipped -> no reward for you");
        return;
    }
    e.log().info("Give reward");
    rewards::grantRankUp(e);
}

void r_RankUPRewardController::TTTTTESTTTtankUPPP() {
    rewards::grantRankUp(engine());
}

} // namespace brix
