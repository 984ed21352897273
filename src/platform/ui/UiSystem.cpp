/*
 * Looks for an existing UI system before building one, so repeated calls share one Gui.
 */
#include "platform/ui/UiSystem.h"

#include "platform/core/Engine.h"

#include <memory>

namespace brix {

UiSystem& installUi(Engine& engine) {
    if (UiSystem* s = engine.system<UiSystem>()) return *s;
    return engine.addSystem(std::make_unique<UiSystem>(engine));
}

} // namespace brix
