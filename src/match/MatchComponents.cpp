#include "match/MatchComponents.h"

#include "platform/core/ComponentRegistry.h"

namespace brix {

void registerMatchComponents(ComponentRegistry& r) {
    (void)r;
}

} // namespace brix
