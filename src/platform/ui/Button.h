// A push button of the retained UI. Scene data wires `onClick` to messages of other objects;
// game code adds runtime listeners. `click()` is the press of a player, used by tests and the
// autopilot: it does nothing unless the button is interactable, enabled and active.
#pragma once

#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace brix {

class Button : public Selectable {
public:
    UiEvent<> onClick;

    // Returns whether the press reached the button.
    bool click();

    static void describe(ComponentType<Button>& t) {
        t.base<Selectable>().field("onClick", &Button::onClick);
    }
};

} // namespace brix
