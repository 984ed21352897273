/*
 * Sends each text change after awake through apply, which cuts it to the limit, drops equal text,
 * stores it, refreshes the linked Text components and only then notifies. Focus is a single handle
 * in engine-local storage, so a field taking it first ends the edit of the previous holder. Event
 * listeners run in the middle of that hand-over, which is why state is checked again afterwards.
 */
#include "platform/ui/InputField.h"

#include "platform/core/Engine.h"
#include "platform/ui/Utf8.h"

namespace brix {

namespace {
// The field that has the focus in one client program.
struct InputFocus {
    ComponentRef<InputField> field;
};
} // namespace

// Loaded text has not passed through apply, so it is cut here, without an event.
void InputField::awake() {
    text_ = limited(std::move(text_));
    refreshShown();
}

void InputField::onDisable() {
    InputFocus& focus = engine().local<InputFocus>();
    if (focus.field == this) focus.field.reset();
}

std::string InputField::limited(std::string text) const {
    if (limit_ <= 0) return text;
    size_t limit = static_cast<size_t>(limit_);
    // Only text long enough in bytes can be too long in characters.
    if (text.size() <= limit) return text;
    // With a limit of 3, "né" (3 bytes) returns early; "néa" has 4 bytes but 3 characters, so only
    // counting characters can decide.
    return utf8::truncate(text, limit);
}

void InputField::apply(std::string text, bool notify) {
    text = limited(std::move(text));
    if (text == text_) return;
    text_ = std::move(text);
    refreshShown();
    if (notify) onValueChanged.invoke(*this, text_);
}

void InputField::refreshShown() {
    if (Text* shown = textComponent.get()) shown->text = text_;
    if (Text* hint = placeholder.get()) hint->setEnabled(text_.empty());
}

void InputField::setText(std::string text) {
    apply(std::move(text), true);
}

void InputField::setTextWithoutNotify(std::string text) {
    apply(std::move(text), false);
}

bool InputField::setTextFromUser(std::string text) {
    if (!isFocused() && !activateInputField()) return false;
    // The focus change may have run listeners that disabled this field.
    if (!isInteractable()) return false;
    apply(std::move(text), true);
    return true;
}

void InputField::setCharacterLimit(int limit) {
    limit_ = limit < 0 ? 0 : limit;
    apply(text_, true);
}

bool InputField::isFocused() const {
    const InputFocus* focus = engine().findLocal<InputFocus>();
    return focus && focus->field == this;
}

bool InputField::activateInputField() {
    if (!isInteractable()) return false;
    InputFocus& focus = engine().local<InputFocus>();
    if (focus.field == this) return true;
    // The other field's onEndEdit listeners may destroy this one; the handle is tested before any
    // member is touched.
    ComponentRef<InputField> self(this);
    if (InputField* other = focus.field.get()) other->deactivateInputField();
    if (!self || !isInteractable()) return false; // the other field's listeners got in the way
    engine().local<InputFocus>().field = self;
    return true;
}

void InputField::deactivateInputField() {
    InputFocus& focus = engine().local<InputFocus>();
    if (focus.field != this) return;
    // Cleared before the event, so a listener that ends the edit again returns at the check above
    // instead of firing twice.
    focus.field.reset();
    onEndEdit.invoke(*this, text_);
}

} // namespace brix
