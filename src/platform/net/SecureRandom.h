// Bytes from the operating system's random source, for what must not be guessed: session tokens,
// user ids, the server's cookie key. Not for game randomness, which is seeded and replayable.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace brix::net {

// Fills `out` from the system source (getrandom); aborts the process if the source fails, since
// every caller needs unguessable bytes and has no safe fallback.
void secureRandom(std::span<uint8_t> out);

// `bytes` random bytes as lower-case hex.
std::string secureRandomHex(size_t bytes);

} // namespace brix::net
