// The state a replicated object's controller streams to the other clients: the observed
// components write values in order on the controller's copy and read them back in the same
// order on every other copy. Reads demand the written type.
#pragma once

#include "platform/core/Value.h"

#include <utility>

namespace brix {

class StateStream {
public:
    static StateStream forWriting() { return StateStream(true, {}, {}); }
    static StateStream forReading(Value::Array values, RpcInfo info) {
        return StateStream(false, std::move(values), info);
    }

    bool isWriting() const { return writing_; }
    bool isReading() const { return !writing_; }
    const RpcInfo& info() const { return info_; }

    void sendNext(Value v) { values_.push_back(std::move(v)); }
    // The next value, or null once everything was read.
    Value receiveNext() { return next_ < values_.size() ? values_[next_++] : Value(); }
    // The next value if it has exactly type T; otherwise false and `out` is left alone (the
    // value is consumed either way, so later reads stay aligned).
    template <class T> bool receive(T& out) {
        if (next_ >= values_.size()) return false;
        const T* p = values_[next_++].get<T>();
        if (!p) return false;
        out = *p;
        return true;
    }

    Value::Array& values() { return values_; }
    size_t remaining() const { return values_.size() - next_; }

private:
    StateStream(bool writing, Value::Array values, RpcInfo info)
        : writing_(writing), values_(std::move(values)), info_(info) {}
    bool writing_;
    Value::Array values_;
    size_t next_ = 0;
    RpcInfo info_;
};

} // namespace brix
