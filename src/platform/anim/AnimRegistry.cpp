/*
 * Adds the clip player and the head-look to the given component registry in one chained call.
 */
#include "platform/anim/AnimRegistry.h"

#include "platform/anim/Animation.h"
#include "platform/anim/HeadLookController.h"
#include "platform/core/ComponentRegistry.h"

namespace brix {

void registerAnimComponents(ComponentRegistry& registry) {
    registry.add<Animation>().add<HeadLookController>();
}

} // namespace brix
