// The rank-up reward video of the menus: a control starts ShowRewardedVideo; a video watched to
// the end adds 1 to the stored rank unless the player is at the top rank (see RewardRules).
// TTTTTESTTTtankUPPP grants the same without a video. Initialises the advertising service on
// creation.
#pragma once

#include "platform/core/ComponentType.h"

namespace brix {

class Engine;

class r_RankUPRewardController : public Component {
public:
    void awake() override;
    void ShowRewardedVideo();
    void TTTTTESTTTtankUPPP();
    // The video's completion callback; needs the engine only (see r_XPRewarded).
    static void CompleteMethod(Engine& e, bool completed);

    static void describe(ComponentType<r_RankUPRewardController>& t) {
        t.message("ShowRewardedVideo", &r_RankUPRewardController::ShowRewardedVideo)
            .message("TTTTTESTTTtankUPPP", &r_RankUPRewardController::TTTTTESTTTtankUPPP);
    }
};

} // namespace brix
