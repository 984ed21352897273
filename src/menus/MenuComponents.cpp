/*
 * Registers the four menu component types, each of which names its fields and messages in its own
 * static describe function.
 */
#include "menus/MenuComponents.h"

#include "menus/r_DropdownController.h"
#include "menus/r_DropdownItem.h"
#include "menus/r_MenuServerListItem.h"
#include "menus/r_MenuUIController.h"
#include "platform/core/ComponentRegistry.h"

namespace brix {

void registerMenuComponents(ComponentRegistry& r) {
    r.add<r_MenuUIController>().add<r_DropdownController>().add<r_DropdownItem>().add<r_MenuServerListItem>();
}

} // namespace brix
