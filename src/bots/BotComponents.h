// Registers the bot components that data may name (the bots, their corpses, the wave managers).
#pragma once

namespace brix {

class ComponentRegistry;

void registerBotComponents(ComponentRegistry& r);

} // namespace brix
