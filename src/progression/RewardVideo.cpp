/*
 * Passes the grant through the video's callback to completeVideo(), which runs it only for a
 * completed video.
 */
#include "progression/RewardVideo.h"

#include "platform/ads/AdService.h"
#include "platform/core/Engine.h"

namespace brix::rewards {

void showVideo(Engine& e, Grant grant) {
    Engine* engine = &e;
    // Both captures are copies, so the callback outlives this call; the engine must still exist
    // when it runs.
    AdService::of(e).showRewardedVideo(
        [engine, grant](bool completed) { completeVideo(*engine, completed, grant); });
}

void completeVideo(Engine& e, bool completed, Grant grant) {
    if (!completed) {
        e.log().info("Ad skipped -> no reward for you");
        return;
    }
    e.log().info("Give reward");
    grant(e);
}

} // namespace brix::rewards
