/*
 * Adds the player's types to the caller's registry in one chain of add calls; a further type needs
 * its header and its own add here.
 */
#include "player/PlayerComponents.h"

#include "platform/core/ComponentRegistry.h"
#include "player/CharacterAnimation.h"
#include "player/HitBox.h"
#include "player/PlayerDamage.h"
#include "player/PlayerNetworkController.h"
#include "player/RagdollController.h"

namespace brix {

void registerPlayerComponents(ComponentRegistry& r) {
    r.add<PlayerDamage>()
        .add<HitBox>()
        .add<RagdollController>()
        .add<PlayerNetworkController>()
        .add<CharacterAnimation>();
}

} // namespace brix
