// A drop-down list of the retained UI (quality levels, modes). It holds option labels and the
// index of the chosen one, always a valid index (0 while there are no options); `captionText`
// shows the chosen label. Setting the index from code notifies `onValueChanged` with the new
// index when it changes; the same index does not. Changing the options never notifies: it
// keeps the index in range and refreshes the caption. show/hide/select are a player's use of
// the list and need the drop-down to be interactable, enabled and active.
#pragma once

#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiEvent.h"

#include <string>
#include <vector>

namespace brix {

class Dropdown : public Selectable {
public:
    UiEvent<int32_t> onValueChanged;
    ComponentRef<Text> captionText;

    void awake() override { refreshShownValue(); }

    int value() const;
    void setValue(int index);
    void setValueWithoutNotify(int index);

    const std::vector<std::string>& options() const { return options_; }
    // The label of the chosen option ("" when there are none).
    std::string selectedText() const;
    void clearOptions();
    void addOptions(const std::vector<std::string>& labels);
    void addOption(std::string label);
    // Writes the chosen label into captionText.
    void refreshShownValue();

    // The open list, as a player sees it.
    bool isExpanded() const { return expanded_; }
    bool show();
    void hide() { expanded_ = false; }
    // Picks option `index` from the list (which then closes); returns whether the pick was taken.
    bool select(int index);

    static void describe(ComponentType<Dropdown>& t) {
        t.base<Selectable>()
            .field("options", &Dropdown::options_)
            .field("value", &Dropdown::value_)
            .field("captionText", &Dropdown::captionText)
            .field("onValueChanged", &Dropdown::onValueChanged);
    }

private:
    int fit(int index) const;

    std::vector<std::string> options_;
    int value_ = 0;
    bool expanded_ = false;
};

} // namespace brix
