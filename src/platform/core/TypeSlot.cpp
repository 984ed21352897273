/*
 * Hands out 0, 1, 2 and so on from one shared atomic counter.
 */
#include "platform/core/TypeSlot.h"

#include <atomic>

namespace brix::detail {

uint32_t nextTypeSlot() {
    static std::atomic<uint32_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}

} // namespace brix::detail
