/*
 * Adds the settings holder, the rank and XP displays and the reward components to the given
 * registry in one chain, which is where a further type of this kind joins.
 */
#include "progression/ProgressionComponents.h"

#include "platform/core/ComponentRegistry.h"
#include "progression/GameResources.h"
#include "progression/ShowLevel.h"
#include "progression/ShowXP.h"
#include "progression/r_RankUPRewardController.h"
#include "progression/r_XPRewarded.h"
#include "progression/rewardedLevel.h"

namespace brix {

void registerProgressionComponents(ComponentRegistry& r) {
    r.add<GameResources>()
        .add<ShowLevel>()
        .add<ShowXP>()
        .add<r_XPRewarded>()
        .add<r_RankUPRewardController>()
        .add<rewardedLevel>();
}

} // namespace brix
