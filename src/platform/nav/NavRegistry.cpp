/*
 * Adds the navigation agent's component type to the registry it is given.
 */
#include "platform/nav/NavRegistry.h"

#include "platform/nav/NavMeshAgent.h"

namespace brix {

void registerNavComponents(ComponentRegistry& registry) {
    registry.add<NavMeshAgent>();
}

} // namespace brix
