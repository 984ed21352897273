#include "game/GameRegistry.h"

namespace brix {

const ComponentRegistry& gameRegistry() {
    static const ComponentRegistry registry = [] {
        ComponentRegistry r;
        return r;
    }();
    return registry;
}

} // namespace brix
