// A one-line text field of the retained UI (player name, room name, password, search, chat).
// The text is kept within `characterLimit` characters (0 = no limit; counted in characters, not
// bytes, so a cut never splits one). Setting the text from code notifies `onValueChanged` with
// the new text when it changes; the same text does not. The field mirrors its text into
// `textComponent` and shows `placeholder` while it is empty.
//
// Focus: at most one field per client program has it. A player's typing (setTextFromUser, used
// by tests and the autopilot) needs the field to be interactable, enabled and active, gives it
// the focus and notifies like setText. Ending the edit (submit, the Return key, or
// deactivateInputField, clicking elsewhere) takes the focus away and notifies `onEndEdit` with
// the text. Disabling the field or its object drops the focus without an end-edit event.
#pragma once

#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiEvent.h"

#include <string>

namespace brix {

class InputField : public Selectable {
public:
    UiEvent<std::string> onValueChanged;
    UiEvent<std::string> onEndEdit;
    ComponentRef<Text> textComponent;
    ComponentRef<Text> placeholder;

    void awake() override;
    void onDisable() override;

    const std::string& text() const { return text_; }
    void setText(std::string text);
    void setTextWithoutNotify(std::string text);
    // A player typing: the whole field now reads `text` (cut to the limit). False when ignored.
    bool setTextFromUser(std::string text);

    int characterLimit() const { return limit_; }
    // Cuts the current text to the new limit (notifying when that changes it). Negative means 0.
    void setCharacterLimit(int limit);

    bool isFocused() const;
    // Gives the field the focus (ending the edit of a field that had it). False when ignored.
    bool activateInputField();
    // Ends the edit if the field has the focus: onEndEdit with the text.
    void deactivateInputField();
    // The Return key while editing.
    void submit() { deactivateInputField(); }

    static void describe(ComponentType<InputField>& t) {
        t.base<Selectable>()
            .field("text", &InputField::text_)
            .field("characterLimit", &InputField::limit_)
            .field("textComponent", &InputField::textComponent)
            .field("placeholder", &InputField::placeholder)
            .field("onValueChanged", &InputField::onValueChanged)
            .field("onEndEdit", &InputField::onEndEdit);
    }

private:
    std::string limited(std::string text) const;
    void apply(std::string text, bool notify);
    void refreshShown();

    std::string text_;
    int limit_ = 0;
};

} // namespace brix
