#include "menus/MenuComponents.h"

#include "platform/core/ComponentRegistry.h"

namespace brix {

void registerMenuComponents(ComponentRegistry& r) {
    (void)r;
}

} // namespace brix
