// The physics folder's component types, for the registry that scene and template data use.
#pragma once

namespace brix {

class ComponentRegistry;
void registerPhysicsComponents(ComponentRegistry& registry);

} // namespace brix
