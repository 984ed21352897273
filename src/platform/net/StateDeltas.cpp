/*
 * Builds each view's entry as a full state or a masked list of recent changes, then keeps that
 * state for the next comparison.
 */
#include "platform/net/StateDeltas.h"

namespace brix::net {

StateEntry StateDeltas::entry(int32_t viewId, Value::Array state, uint32_t send, bool whole) {
    Sent& s = views_[viewId];
    const size_t n = state.size();
    whole = whole || s.last.size() != n || n > kMaxStateValues || ++s.sinceWhole >= kWholeEvery;
    // Dates every value three sends back, so none counts as recent; unsigned wraparound makes this
    // hold at send 0 too.
    if (s.changedAt.size() != n) s.changedAt.assign(n, send - kRepeatChanges);
    StateEntry e{viewId, {}, 0, 0};
    for (size_t i = 0; i < n; ++i) {
        if (s.last.size() == n && !(state[i] == s.last[i])) s.changedAt[i] = send;
        if (!whole && send - s.changedAt[i] < kRepeatChanges) {
            e.mask |= uint64_t(1) << i;
            e.state.push_back(state[i]);
        }
    }
    if (whole) {
        s.sinceWhole = 0;
        e.state = state;
    } else {
        e.count = uint8_t(n);
    }
    s.last = std::move(state);
    return e;
}

} // namespace brix::net
