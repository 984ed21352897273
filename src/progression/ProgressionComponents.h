// Registers the component types of this subsystem that scene and template data may name.
#pragma once

namespace brix {

class ComponentRegistry;
void registerProgressionComponents(ComponentRegistry& r);

} // namespace brix
