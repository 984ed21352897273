// Registers the animation components (the clip player and the head-look) for scene data.
#pragma once

namespace brix {

class ComponentRegistry;
void registerAnimComponents(ComponentRegistry& registry);

} // namespace brix
