/*
 * Keeps keys and named buttons as small state records that are written at one moment and read at
 * another. Setters touch only the pending and tap flags, newFrame() shifts current into previous
 * and pending into current, and the readers compare those two. A press is therefore invisible
 * until the next newFrame(), and its edge lasts one frame. Axes have no such stages: a new value
 * reads back at once.
 */
#include "platform/input/Input.h"

#include <array>

namespace brix {

namespace {
// Indexed by the enum's number, so the order must follow Key exactly: A is 1 and "A" sits at index
// 1. Too few names would leave null pointers at the end, which keyFromName() would then compare
// against.
constexpr std::array<const char*, static_cast<size_t>(Key::Count)> kNames = {
    "None",        "A",
    "B",           "C",
    "D",           "E",
    "F",           "G",
    "H",           "I",
    "J",           "K",
    "L",           "M",
    "N",           "O",
    "P",           "Q",
    "R",           "S",
    "T",           "U",
    "V",           "W",
    "X",           "Y",
    "Z",           "Alpha0",
    "Alpha1",      "Alpha2",
    "Alpha3",      "Alpha4",
    "Alpha5",      "Alpha6",
    "Alpha7",      "Alpha8",
    "Alpha9",      "Escape",
    "Return",      "Space",
    "Tab",         "Backspace",
    "LeftShift",   "RightShift",
    "LeftControl", "RightControl",
    "LeftAlt",     "UpArrow",
    "DownArrow",   "LeftArrow",
    "RightArrow",  "F1",
    "F2",          "F3",
    "F4",          "F5",
    "F6",          "F7",
    "F8",          "F9",
    "F10",         "F11",
    "F12",         "Mouse0",
    "Mouse1",      "Mouse2",
};

void advance(bool& pending, bool& current, bool& previous, bool& tap) {
    // previous has to be saved before current is overwritten, or no edge would ever show. For a
    // tap on an idle key, the first frame gives current true and previous false, the second the
    // reverse.
    previous = current;
    current = pending;
    if (tap) {
        // A tap is down for one frame only.
        pending = false;
        tap = false;
    }
}
} // namespace

Key keyFromName(std::string_view name) {
    // Skips index 0 because "None" and an unmatched name give the same answer. The match is
    // case-sensitive.
    for (size_t i = 1; i < kNames.size(); ++i)
        if (name == kNames[i]) return static_cast<Key>(i);
    return Key::None;
}

const char* keyName(Key k) {
    size_t i = static_cast<size_t>(k);
    return i < kNames.size() ? kNames[i] : "None";
}

// A name that was never set reads as 0, and asking does not add it to the map.
float Input::getAxis(std::string_view name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second;
}

bool Input::getButton(std::string_view name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.current;
}

bool Input::getButtonDown(std::string_view name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.current && !it->second.previous;
}

bool Input::getButtonUp(std::string_view name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && !it->second.current && it->second.previous;
}

bool Input::anyKey() const {
    for (const State& s : keys_)
        if (s.current) return true;
    for (const auto& [n, s] : buttons_)
        if (s.current) return true;
    return false;
}

bool Input::anyKeyDown() const {
    for (const State& s : keys_)
        if (s.current && !s.previous) return true;
    for (const auto& [n, s] : buttons_)
        if (s.current && !s.previous) return true;
    return false;
}

void Input::setAxis(std::string_view name, float value) {
    auto it = axes_.find(name);
    if (it == axes_.end())
        axes_.emplace(std::string(name), value);
    else
        it->second = value;
}

void Input::setButton(std::string_view name, bool down) {
    auto it = buttons_.find(name);
    // A new entry starts with its flags false, so even the first press of a button produces a down
    // edge.
    if (it == buttons_.end()) it = buttons_.emplace(std::string(name), State{}).first;
    it->second.pending = down;
}

void Input::tapKey(Key k) {
    // k is used as an index without a check, so it must be below Key::Count.
    State& s = keys_[static_cast<size_t>(k)];
    s.pending = true;
    s.tap = true;
}

void Input::tapButton(std::string_view name) {
    setButton(name, true);
    // setButton() has just ensured the entry exists, so find() cannot return end() here.
    buttons_.find(name)->second.tap = true;
}

// Clears only pending, so whatever was held still reports its up edge after the next newFrame(),
// while axes drop to zero immediately.
void Input::releaseAll() {
    for (State& s : keys_)
        s.pending = false;
    for (auto& [n, s] : buttons_)
        s.pending = false;
    for (auto& [n, v] : axes_)
        v = 0.0f;
}

void Input::newFrame() {
    for (State& s : keys_)
        advance(s.pending, s.current, s.previous, s.tap);
    for (auto& [n, s] : buttons_)
        advance(s.pending, s.current, s.previous, s.tap);
}

} // namespace brix
