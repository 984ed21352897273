/*
 * Stores the new state before notifying, so a listener reading isOn sees it.
 */
#include "platform/ui/Toggle.h"

namespace brix {

void Toggle::setIsOn(bool on) {
    if (isOn_ == on) return;
    isOn_ = on;
    onValueChanged.invoke(*this, on);
}

bool Toggle::click() {
    if (!isInteractable()) return false;
    setIsOn(!isOn_);
    return true;
}

} // namespace brix
