/*
 * Labels a mode item and wires its button to the drop-down controller, which is looked up on each
 * click and so need not exist when the item awakes.
 */
#include "menus/r_DropdownItem.h"

#include "menus/r_DropdownController.h"
#include "platform/core/Engine.h"

namespace brix {

void r_DropdownItem::awake() {
    if (Text* t = m_Text.get()) t->text = lobby::modeString(m_Option);
    if (Button* b = m_Button.get()) {
        // A weak reference, so a click after the item is gone does nothing.
        ComponentRef<r_DropdownItem> self(this);
        Engine* e = &engine();
        b->onClick.addListener([self, e] {
            r_DropdownItem* item = self.get();
            r_DropdownController* dd = r_DropdownController::instance(*e);
            if (item && dd) dd->SelectedItemFromDropdown(item);
        });
    }
}

} // namespace brix
