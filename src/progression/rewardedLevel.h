// A rewarded video that only reports its outcome in the log ("Give reward" or
// "rewarded no finished "); it grants nothing. Initialises the advertising service on creation.
#pragma once

#include "platform/core/ComponentType.h"

namespace brix {

class Engine;

class rewardedLevel : public Component {
public:
    void awake() override;
    void ShowRewardedVideo();
    static void CompleteMethod(Engine& e, bool completed);

    static void describe(ComponentType<rewardedLevel>& t) {
        t.message("ShowRewardedVideo", &rewardedLevel::ShowRewardedVideo);
    }
};

} // namespace brix
