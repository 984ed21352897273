// SipHash-2-4: a keyed hash of short inputs that an outsider cannot predict without the key. The
// UDP server derives its connection cookies with it, so answering a cookie request needs no state.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace brix::net {

uint64_t sipHash24(const std::array<uint8_t, 16>& key, std::span<const uint8_t> data);

} // namespace brix::net
