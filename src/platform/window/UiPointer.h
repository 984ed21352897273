// A person's pointer and keyboard on the retained widgets of one client program, as laid out
// in the last frame: a press and release over a button or toggle clicks it, a press on a field
// gives it the focus (and ends the edit of another), a press on a drop-down opens it and on one
// of its options picks that option, a press or drag on a slider sets its value, the wheel over a
// scroll view scrolls it. While a field has the focus, typed text and Backspace edit it and
// Return ends the edit. A press that lands on no retained widget goes to the immediate-mode GUI
// (Gui::clickAt). The widgets' own rules (interactable, enabled, active) decide what they take.
// The device layer calls this with SDL's events; tests call it directly.
#pragma once

#include "platform/core/Handles.h"
#include "platform/input/Input.h"
#include "platform/math/Vec2.h"
#include "platform/ui/InputField.h"
#include "platform/window/UiLayout.h"

#include <string_view>

namespace brix::window {

class UiPointer {
public:
    // Returns whether a widget of either kind was under the press (the game then does not see
    // it as a mouse button).
    bool press(Engine& engine, const UiLayout& layout, Vec2 p);
    void move(Vec2 p);
    void release(const UiLayout& layout, Vec2 p);
    // `notches` up is positive. Returns whether a scroll view took it.
    bool wheel(const UiLayout& layout, Vec2 p, float notches);

    // A field has the focus: the keyboard types into it.
    bool typing() const;
    void text(std::string_view utf8);
    // Backspace, Return and Escape while typing; other keys are ignored.
    void key(Key k);

private:
    void slide(Vec2 p);

    ComponentRefBase pressed_;
    HitKind pressedKind_ = HitKind::Button;
    Rect pressedRect_;
    ComponentRef<InputField> focused_;
};

} // namespace brix::window
