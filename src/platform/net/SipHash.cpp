/*
 * Hashes a byte span under a 16-byte key: the key's halves seed four state words, eat mixes in
 * eight bytes at a time, and four closing rounds blend the result.
 */
#include "platform/net/SipHash.h"

#include <bit>

namespace brix::net {
namespace {

uint64_t load64(const uint8_t* p) {
    uint64_t v = 0;
    // Reads the lowest byte first in value, whatever the host's byte order, so all machines agree
    // on the hash.
    for (int i = 7; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

struct State {
    uint64_t v0, v1, v2, v3;
    void round() {
        v0 += v1;
        v1 = std::rotl(v1, 13);
        v1 ^= v0;
        v0 = std::rotl(v0, 32);
        v2 += v3;
        v3 = std::rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = std::rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = std::rotl(v1, 17);
        v1 ^= v2;
        v2 = std::rotl(v2, 32);
    }
    void eat(uint64_t m) {
        v3 ^= m;
        round();
        round();
        v0 ^= m;
    }
};

} // namespace

uint64_t sipHash24(const std::array<uint8_t, 16>& key, std::span<const uint8_t> data) {
    uint64_t k0 = load64(key.data()), k1 = load64(key.data() + 8);
    State s{k0 ^ 0x736f6d6570736575ull, k1 ^ 0x646f72616e646f6dull, k0 ^ 0x6c7967656e657261ull,
            k1 ^ 0x7465646279746573ull};
    size_t full = data.size() / 8 * 8;
    for (size_t i = 0; i < full; i += 8)
        s.eat(load64(data.data() + i));
    // The length's low byte fills the top; leftover bytes go below it. Ten bytes leave two, in
    // bits 0 to 15.
    uint64_t last = uint64_t(data.size() & 0xFF) << 56;
    for (size_t i = full; i < data.size(); ++i)
        last |= uint64_t(data[i]) << (8 * (i - full));
    s.eat(last);
    s.v2 ^= 0xFF;
    for (int i = 0; i < 4; ++i)
        s.round();
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

} // namespace brix::net
