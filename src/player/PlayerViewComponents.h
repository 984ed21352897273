// Registers the first-person view, movement-helper and damage-feedback component types that
// scene and template data may name.
#pragma once

namespace brix {

class ComponentRegistry;
void registerPlayerViewComponents(ComponentRegistry& r);

} // namespace brix
