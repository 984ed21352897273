// The XP reward video of the menus: a control starts ShowRewardedVideo; a video watched to the
// end adds 1000 XP unless the player is at the top rank (see RewardRules). XXXXPPPPPtestttt
// grants the XP without a video. Initialises the advertising service on creation.
#pragma once

#include "platform/core/ComponentType.h"

namespace brix {

class Engine;

class r_XPRewarded : public Component {
public:
    void awake() override;
    void ShowRewardedVideo();
    void XXXXPPPPPtestttt();
    // The video's completion callback. It needs the engine only, so it is safe after this
    // component is gone (a video may end after the scene changed).
    static void CompleteMethod(Engine& e, bool completed);

    static void describe(ComponentType<r_XPRewarded>& t) {
        t.message("ShowRewardedVideo", &r_XPRewarded::ShowRewardedVideo)
            .message("XXXXPPPPPtestttt", &r_XPRewarded::XXXXPPPPPtestttt);
    }
};

} // namespace brix
