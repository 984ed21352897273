/*
 * Turns pointer and key events into calls on the widgets found in the last layout's hit regions. A
 * press picks the topmost region and acts at once on fields, drop-downs and sliders, while buttons
 * and toggles wait in pressed_ for a release on the same widget. The focused field is kept apart
 * from the pressed widget, so typing goes on after the pointer is let go. Both are held as
 * references and checked for null before use.
 */
#include "platform/window/UiPointer.h"

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Gui.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/Utf8.h"

#include <algorithm>

namespace brix::window {

bool UiPointer::press(Engine& engine, const UiLayout& layout, Vec2 p) {
    const UiHit* hit = layout.hitAt(p);
    InputField* focused = focused_.get();
    // The old edit ends before the new press acts, also when the press lands on nothing. A press
    // on the field being edited keeps its focus.
    if (focused && !(hit && hit->widget.getBase() == focused)) {
        focused_.reset();
        focused->deactivateInputField();
    }
    pressed_ = ComponentRefBase();
    if (!hit) {
        // What the immediate-mode GUI drew last is under the retained widgets.
        Gui& gui = Gui::of(engine);
        bool onButton = false;
        // The list is read to its end before clickAt runs, so overlapping buttons lead to one
        // call.
        for (const GuiEntry& e : gui.drawList())
            if (e.kind == GuiKind::Button && e.rect.contains(p)) onButton = true;
        if (onButton) gui.clickAt(p);
        return onButton;
    }
    Component* w = hit->widget.getBase();
    switch (hit->kind) {
    case HitKind::Button:
    case HitKind::Toggle:
        pressed_ = hit->widget;
        pressedKind_ = hit->kind;
        break;
    case HitKind::Slider:
        pressed_ = hit->widget;
        pressedKind_ = hit->kind;
        // The region is kept from the press, so a drag goes on when the pointer leaves the slider.
        pressedRect_ = hit->rect;
        slide(p);
        break;
    case HitKind::Field: {
        auto* f = static_cast<InputField*>(w);
        // The focus is taken only if the field accepts it.
        if (f->activateInputField()) focused_ = ComponentRef<InputField>(f);
        break;
    }
    case HitKind::Dropdown: {
        auto* d = static_cast<Dropdown*>(w);
        if (d->isExpanded())
            d->hide();
        else
            d->show();
        break;
    }
    case HitKind::DropdownOption:
        static_cast<Dropdown*>(w)->select(hit->option);
        break;
    case HitKind::Scroll:
        break;
    }
    return true;
}

void UiPointer::slide(Vec2 p) {
    auto* s = static_cast<Slider*>(pressed_.getBase());
    if (!s || pressedRect_.width <= 0) return;
    // With the slider at x = 100 and 200 wide, a pointer at 150 gives 0.25, which on a range of 0
    // to 8 sets 2. Beyond the ends the value stays at the limit.
    const float t = std::clamp((p.x - pressedRect_.x) / pressedRect_.width, 0.0f, 1.0f);
    s->setValueFromUser(s->minValue() + t * (s->maxValue() - s->minValue()));
}

void UiPointer::move(Vec2 p) {
    if (pressed_.getBase() && pressedKind_ == HitKind::Slider) slide(p);
}

void UiPointer::release(const UiLayout& layout, Vec2 p) {
    Component* w = pressed_.getBase();
    // Cleared before any click, so each press gives at most one.
    pressed_ = ComponentRefBase();
    if (!w) return;
    const UiHit* hit = layout.hitAt(p);
    if (!hit || hit->widget.getBase() != w) return; // let go elsewhere: no click
    if (pressedKind_ == HitKind::Button) static_cast<Button*>(w)->click();
    if (pressedKind_ == HitKind::Toggle) static_cast<Toggle*>(w)->click();
}

bool UiPointer::wheel(const UiLayout& layout, Vec2 p, float notches) {
    const std::vector<UiHit>& hits = layout.hits();
    for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
        if (it->kind != HitKind::Scroll || !it->rect.contains(p) || !it->clip.contains(p)) continue;
        auto* v = static_cast<ScrollRect*>(it->widget.getBase());
        if (!v) return false;
        // The step is a fixed distance turned into a share of the overflow: at scale 1 with 400
        // pixels hidden, one notch moves the position by 0.1. A view with nothing to scroll still
        // takes the wheel from an outer one.
        if (it->overflow > 0 && v->vertical)
            v->setVerticalNormalizedPosition(
                std::clamp(v->verticalNormalizedPosition() + notches * 40.0f * layout.scale() / it->overflow,
                           0.0f, 1.0f));
        return true;
    }
    return false;
}

bool UiPointer::typing() const {
    const InputField* f = focused_.get();
    return f && f->isFocused();
}

void UiPointer::text(std::string_view utf8) {
    if (!typing() || utf8.empty()) return;
    InputField* f = focused_.get();
    std::string next = f->text();
    next.append(utf8);
    f->setTextFromUser(std::move(next));
}

void UiPointer::key(Key k) {
    if (!typing()) return;
    InputField* f = focused_.get();
    if (k == Key::Backspace) {
        // Counts characters, not bytes, so a letter of several bytes goes as a whole.
        const size_t n = utf8::length(f->text());
        if (n > 0) f->setTextFromUser(utf8::truncate(f->text(), n - 1));
    } else if (k == Key::Return || k == Key::Escape) {
        // The focus is dropped first, so typing() is already false while submit runs.
        focused_.reset();
        f->submit();
    }
}

} // namespace brix::window
