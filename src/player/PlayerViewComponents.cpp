#include "player/PlayerViewComponents.h"

#include "platform/core/ComponentRegistry.h"
#include "player/FPSMouseLook.h"
#include "player/WalkSway.h"

namespace brix {

void registerPlayerViewComponents(ComponentRegistry& r) {
    r.add<FPSMouseLook>().add<WalkSway>();
}

} // namespace brix
