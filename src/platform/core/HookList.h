// The components that have one per-frame hook (fixedUpdate, update, lateUpdate or onGUI), in
// the order they joined the scene, with a live flag beside each. The engine walks the flags and
// touches only the components that are live: a player body carries dozens of components on
// inactive objects (the weapons not in hand), and visiting each of them every frame would make
// the frame grow with everything the scene holds rather than with what runs. A component keeps
// its place while it is disabled, so the order of a pass never changes with enabling.
#pragma once

#include <cstdint>
#include <vector>

namespace brix {

class Component;

class HookList {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    // Appends the component (not live yet) and returns its place.
    uint32_t add(Component* c) {
        items_.push_back(c);
        live_.push_back(0);
        return static_cast<uint32_t>(items_.size() - 1);
    }
    void setLive(uint32_t at, bool live) {
        if (at < live_.size()) live_[at] = live ? 1 : 0;
    }
    size_t size() const { return items_.size(); }
    bool live(size_t i) const { return live_[i] != 0; }
    Component* at(size_t i) const { return items_[i]; }

    // A destroyed component leaves the list: its entry is emptied at once (never visited again,
    // so the component may be freed) and the empty entries go together later, in compact().
    void drop(uint32_t at) {
        if (at >= items_.size() || !items_[at]) return;
        items_[at] = nullptr;
        live_[at] = 0;
        ++dropped_;
    }
    // Empty entries waiting for compact().
    size_t dropped() const { return dropped_; }

    // Drops the empty entries, keeping the order; `moved(c, place)` learns each survivor's new
    // place.
    template <class Moved> void compact(Moved moved) {
        size_t out = 0;
        for (size_t i = 0; i < items_.size(); ++i) {
            if (!items_[i]) continue;
            items_[out] = items_[i];
            live_[out] = live_[i];
            if (out != i) moved(items_[out], static_cast<uint32_t>(out));
            ++out;
        }
        items_.resize(out);
        live_.resize(out);
        dropped_ = 0;
    }

private:
    std::vector<Component*> items_;
    std::vector<uint8_t> live_;
    size_t dropped_ = 0;
};

} // namespace brix
