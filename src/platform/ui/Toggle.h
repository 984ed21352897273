// An on/off switch of the retained UI (shadows, fog, auto-fire). Setting the state from code
// notifies `onValueChanged` with the new state when it changes and not when it stays;
// setIsOnWithoutNotify never notifies. `click()` is a player's press (flips the state) and needs
// the toggle to be interactable, enabled and active.
#pragma once

#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace brix {

class Toggle : public Selectable {
public:
    UiEvent<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    void setIsOn(bool on);
    void setIsOnWithoutNotify(bool on) { isOn_ = on; }
    // Returns whether the press reached the toggle.
    bool click();

    static void describe(ComponentType<Toggle>& t) {
        t.base<Selectable>().field("isOn", &Toggle::isOn_).field("onValueChanged", &Toggle::onValueChanged);
    }

private:
    bool isOn_ = false;
};

} // namespace brix
