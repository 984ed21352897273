/*
 * Looks up a style by name, ignoring ASCII case, through one template that serves both the const
 * and the mutable find. Built-in slot names are tried first, then custom styles, then the names
 * the built-in styles carry now.
 */
#include "platform/ui/GuiSkin.h"

namespace brix {

namespace {

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // Folds only A to Z, so the result does not depend on the locale and other bytes must match
    // exactly.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// The built-in slots answer to their slot names even when the data renamed the style.
template <class Skin> auto findIn(Skin& skin, std::string_view name) -> decltype(&skin.label) {
    if (sameName(name, "label")) return &skin.label;
    if (sameName(name, "box")) return &skin.box;
    if (sameName(name, "button")) return &skin.button;
    // Custom styles come before renamed built-ins: if box was renamed "title" and a custom "title"
    // exists, the custom one is returned.
    for (auto& s : skin.customStyles)
        if (sameName(s.name, name)) return &s;
    for (auto* s : {&skin.label, &skin.box, &skin.button})
        if (sameName(s->name, name)) return s;
    return nullptr;
}

} // namespace

const GuiStyle* GuiSkin::find(std::string_view styleName) const {
    return findIn(*this, styleName);
}

// The pointer leads into this skin, so growing customStyles may invalidate it.
GuiStyle* GuiSkin::find(std::string_view styleName) {
    return findIn(*this, styleName);
}

} // namespace brix
