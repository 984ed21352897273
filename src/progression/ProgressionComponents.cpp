#include "progression/ProgressionComponents.h"

#include "platform/core/ComponentRegistry.h"
#include "progression/GameResources.h"

namespace brix {

void registerProgressionComponents(ComponentRegistry& r) {
    r.add<GameResources>();
}

} // namespace brix
