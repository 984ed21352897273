/*
 * Invokes onClick only after the isInteractable check passes, and returns whether it did.
 */
#include "platform/ui/Button.h"

namespace brix {

bool Button::click() {
    if (!isInteractable()) return false;
    onClick.invoke(*this);
    return true;
}

} // namespace brix
