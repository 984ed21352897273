// Adds every retained UI widget type to a component registry, so scene data can name them
// ("Text", "Image", "RawImage", "Button", "Toggle", "Slider", "Dropdown", "InputField",
// "ScrollRect", "UiRect"). Called once by the game's registry at start-up.
#pragma once

#include "platform/core/ComponentRegistry.h"

namespace brix {

void registerUiComponents(ComponentRegistry& registry);

} // namespace brix
