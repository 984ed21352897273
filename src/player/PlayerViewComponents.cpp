/*
 * Adds the view, movement and damage-feedback types to the registry it is given, in one chained
 * statement, and keeps no state itself. Each add call names its type as a template argument, so a
 * type added to the chain also needs its header included above.
 */
#include "player/PlayerViewComponents.h"

#include "platform/core/ComponentRegistry.h"
#include "player/AimScript.h"
#include "player/CameraBob.h"
#include "player/DisableHitTexture.h"
#include "player/FPSMouseLook.h"
#include "player/FPSSoundController.h"
#include "player/FPSinput.h"
#include "player/FloatingImage.h"
#include "player/Ladder.h"
#include "player/LadderPlayer.h"
#include "player/SlowMotionEffect.h"
#include "player/WalkSway.h"
#include "player/r_BloodyScreen.h"

namespace brix {

void registerPlayerViewComponents(ComponentRegistry& r) {
    r.add<FPSinput>()
        .add<FPSMouseLook>()
        .add<CameraBob>()
        .add<WalkSway>()
        .add<FPSSoundController>()
        .add<AimScript>()
        .add<Ladder>()
        .add<LadderPlayer>()
        .add<SlowMotionEffect>()
        .add<r_BloodyScreen>()
        .add<DisableHitTexture>()
        .add<FloatingImage>();
}

} // namespace brix
