// Registers the navigation components under the names scene and template data use.
#pragma once

#include "platform/core/ComponentRegistry.h"

namespace brix {

void registerNavComponents(ComponentRegistry& registry);

} // namespace brix
