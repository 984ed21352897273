// Registers the player's component types (health and damage, hit boxes, the ragdoll, the body's
// replication and animation) with the game's component registry.
#pragma once

namespace brix {

class ComponentRegistry;

void registerPlayerComponents(ComponentRegistry& registry);

} // namespace brix
