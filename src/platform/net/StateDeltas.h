// The sending side of compact state streams: for each view a client streams, what it sent last
// and when each value changed. A view's entry is its whole state now and then (and on demand),
// else only the values that changed within the last few sends, so a lost datagram costs no
// value for long and a value that stands still costs nothing. RoomClient streams through it.
#pragma once

#include "platform/net/Messages.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace brix::net {

class StateDeltas {
public:
    static constexpr uint32_t kWholeEvery = 20;   // sends of a view between two whole states
    static constexpr uint32_t kRepeatChanges = 3; // sends that carry a changed value

    // The entry for view `viewId` in send number `send` (counting up by one a send).
    StateEntry entry(int32_t viewId, Value::Array state, uint32_t send, bool whole);
    void forget(int32_t viewId) { views_.erase(viewId); }
    void clear() { views_.clear(); }

private:
    struct Sent {
        Value::Array last;
        std::vector<uint32_t> changedAt; // the send at which each value last changed
        uint32_t sinceWhole = 0;
    };
    std::unordered_map<int32_t, Sent> views_;
};

} // namespace brix::net
