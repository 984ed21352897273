#pragma once

namespace brix {

class ComponentRegistry;

// Adds the weapon subsystem's component types to the registry.
void registerWeaponComponents(ComponentRegistry& r);

} // namespace brix
