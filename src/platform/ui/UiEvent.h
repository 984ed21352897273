// The events of the retained widgets (a click, a new value). An event holds two kinds of
// listeners: persistent calls written in scene data, each a named message sent to a target
// object, and runtime listeners added from code. Widgets invoke it; game code listens to it.
//
// Data form, one entry per call (the argument is optional):
//   "onClick": [{"target": "Canvas/Menu", "message": "Create"},
//               {"target": "Menu", "message": "SetMode", "argument": 2}]
// A JSON integer is sent as an int32, another number as a float, a string as a string and
// true/false as a bool. Without an argument a value event passes its new value (bool, float,
// int32, string; a 2D position as a vector with z = 0) and a click passes nothing. The message
// "SetActive" with a bool is built in: it shows or hides the target object itself (it works on
// an inactive target, which no component message could). Any other name must have a receiver on
// the target: a wrong name is logged as an error. A target destroyed since loading is skipped.
//
// Order: the persistent calls, then the runtime listeners in the order they were added.
// Listeners may destroy or deactivate anything, the widget included: the lists are copied
// before the first call, a listener removed during the invocation is not called after its
// removal, one added during it waits for the next invocation, and once the widget itself is
// destroyed the remaining listeners are skipped.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Handles.h"
#include "platform/core/Value.h"
#include "platform/math/Vec2.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace brix {

// One call written in data: the message `message` to `target`.
struct PersistentCall {
    ObjectRef target;
    std::string targetPath; // as written, for error texts
    std::string message;
    Value argument;
    bool hasArgument = false;
};

// Names a runtime listener for removeListener.
struct ListenerId {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const ListenerId&) const = default;
};

class UiEventBase {
public:
    const std::vector<PersistentCall>& persistentCalls() const { return persistent_; }
    // For code and tests that wire calls the way data does.
    void addPersistentCall(GameObject* target, std::string message);
    void addPersistentCall(GameObject* target, std::string message, Value argument);
    void clearPersistentCalls() { persistent_.clear(); }

    // Reads the data form above; errors go to the loader's context.
    bool read(FieldValue v, FieldContext& c);

protected:
    // Sends each call in turn; false when the owner was destroyed on the way (the rest are skipped).
    static bool sendPersistent(const std::vector<PersistentCall>& calls, const ComponentRefBase& owner,
                               const Value& eventValue);
    // Guards against listeners that set the widget again from inside its own event forever.
    bool enter(Component& owner);
    void leave() { --depth_; }

    std::vector<PersistentCall> persistent_;
    int depth_ = 0;
};

namespace detail {
inline Value eventValue(bool v) {
    return Value(v);
}
inline Value eventValue(float v) {
    return Value(v);
}
inline Value eventValue(int32_t v) {
    return Value(v);
}
inline Value eventValue(const std::string& v) {
    return Value(v);
}
inline Value eventValue(Vec2 v) {
    return Value(Vec3{v.x, v.y, 0.0f});
}
} // namespace detail

// An event without a value (UiEvent<>) or with one (UiEvent<bool>, UiEvent<float>, ...).
template <class... A> class UiEvent : public UiEventBase {
    static_assert(sizeof...(A) <= 1, "a UI event carries at most one value");

public:
    using Listener = std::function<void(A...)>;

    ListenerId addListener(Listener fn) {
        if (!fn) return {};
        auto e = std::make_shared<Entry>();
        e->id = nextId_++;
        e->fn = std::move(fn);
        listeners_.push_back(e);
        return ListenerId{e->id};
    }
    bool removeListener(ListenerId id) {
        for (size_t i = 0; i < listeners_.size(); ++i)
            if (listeners_[i]->id == id.id) {
                listeners_[i]->removed = true;
                listeners_.erase(listeners_.begin() + static_cast<std::ptrdiff_t>(i));
                return true;
            }
        return false;
    }
    // Runtime listeners only; the persistent calls of the data stay.
    void removeAllListeners() {
        for (auto& e : listeners_)
            e->removed = true;
        listeners_.clear();
    }
    size_t listenerCount() const { return listeners_.size(); }

    // Called by the widget that owns the event. The value is copied first, so every listener sees
    // the value of this event even when one of them sets the widget again. Touches nothing of the
    // event or the widget once a listener has destroyed the widget.
    void invoke(Component& owner, A... args) {
        if (!enter(owner)) return;
        ComponentRefBase self(&owner);
        std::vector<PersistentCall> calls = persistent_;
        std::vector<std::shared_ptr<Entry>> snapshot = listeners_;
        Value v;
        if constexpr (sizeof...(A) == 1) v = detail::eventValue(args...);
        if (!sendPersistent(calls, self, v)) return;
        for (const auto& e : snapshot) {
            if (!self.getBase()) return;
            if (e->removed) continue;
            Listener fn = e->fn; // the listener may remove itself while it runs
            fn(args...);
        }
        if (self.getBase()) leave();
    }

private:
    struct Entry {
        uint64_t id = 0;
        Listener fn;
        bool removed = false;
    };
    std::vector<std::shared_ptr<Entry>> listeners_;
    uint64_t nextId_ = 1;
};

template <class... A> struct FieldCodec<UiEvent<A...>> {
    static bool read(FieldValue v, UiEvent<A...>& out, FieldContext& c) { return out.read(v, c); }
};

} // namespace brix
