// Registers the rendering-state components (camera, particle system, renderer, scene render
// settings) for data.
#pragma once

namespace brix {

class ComponentRegistry;
void registerRenderComponents(ComponentRegistry& registry);

} // namespace brix
