// Base of the widgets a player can operate (button, toggle, slider, drop-down, input field): the
// `interactable` flag. A widget reacts to the player (and to the scripted presses of tests and
// the autopilot) only while it is interactable, its component enabled and its object active.
// Values set from code are taken whatever the flag says.
#pragma once

#include "platform/core/ComponentType.h"

namespace brix {

class Selectable : public Component {
public:
    bool interactable = true;

    // Whether a player's press would reach the widget now.
    bool isInteractable() const { return interactable && isActiveAndEnabled(); }

    static void describe(ComponentType<Selectable>& t) { t.field("interactable", &Selectable::interactable); }
};

} // namespace brix
