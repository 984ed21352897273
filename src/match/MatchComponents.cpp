/*
 * Adds the match's component types to the given registry in one chain of calls, the HUD and
 * scoreboard types along with the match manager. DrawPlayerName1 has its own entry beside
 * DrawPlayerName, although its describe only takes over the base's fields.
 */
#include "match/MatchComponents.h"

#include "match/CountDown.h"
#include "match/DrawPlayerName.h"
#include "match/RoomMultiplayerMenu.h"
#include "match/SpawnProtection.h"
#include "match/TimeShow.h"
#include "match/WhoKilledWho.h"
#include "match/r_GameUIController.h"
#include "match/r_GunGameController.h"
#include "match/r_InGameUI.h"
#include "match/r_PlayerListItem.h"
#include "platform/core/ComponentRegistry.h"

namespace brix {

void registerMatchComponents(ComponentRegistry& r) {
    r.add<RoomMultiplayerMenu>()
        .add<WhoKilledWho>()
        .add<r_GameUIController>()
        .add<r_GunGameController>()
        .add<r_PlayerListItem>()
        .add<r_InGameUI>()
        .add<SpawnProtection>()
        .add<DrawPlayerName>()
        .add<DrawPlayerName1>()
        .add<CountDown>()
        .add<TimeShow>();
}

} // namespace brix
