// A small dense number for each C++ type that asks for one, given once on first use and kept for
// the life of the process. The engine files its client-local singletons and its systems under
// these numbers, so `local<T>()` and `system<T>()` are a vector index instead of a hashed type
// lookup. The numbers are type identities, not game state: every client program in the process
// shares them, and each keeps its own slots.
#pragma once

#include <cstdint>

namespace brix::detail {

// Thread-safe: client programs may be set up on several threads.
uint32_t nextTypeSlot();

template <class T> uint32_t typeSlot() {
    static const uint32_t slot = nextTypeSlot();
    return slot;
}

} // namespace brix::detail
