// Seeded byte-level mutations of valid messages (bit flips, replaced, inserted and deleted bytes,
// truncations, huge lengths, duplicated segments), shared by the codec and the datagram fuzz tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace brix::net::test {

class Mutator {
public:
    explicit Mutator(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    size_t below(size_t n) { return n ? size_t(next() % n) : 0; }

    std::vector<uint8_t> mutate(std::vector<uint8_t> b) {
        int edits = 1 + int(below(4));
        for (int i = 0; i < edits; ++i) {
            size_t at = below(b.size() + 1);
            switch (below(7)) {
            case 0: // flip a bit
                if (!b.empty()) b[below(b.size())] ^= uint8_t(1u << below(8));
                break;
            case 1: // replace a byte
                if (!b.empty()) b[below(b.size())] = uint8_t(next());
                break;
            case 2: // insert bytes
                for (size_t n = 1 + below(8); n > 0; --n)
                    b.insert(b.begin() + at, uint8_t(next()));
                break;
            case 3: // delete a range
                if (at < b.size()) b.erase(b.begin() + at, b.begin() + std::min(b.size(), at + 1 + below(8)));
                break;
            case 4: // truncate
                b.resize(below(b.size() + 1));
                break;
            case 5: // a huge length or count
                if (b.size() >= 2) {
                    size_t p = below(b.size() - 1);
                    b[p] = 0xFF;
                    b[p + 1] = uint8_t(0x80 | next());
                }
                break;
            case 6: // duplicate a segment
                if (!b.empty()) {
                    size_t from = below(b.size()), len = 1 + below(std::min<size_t>(16, b.size() - from));
                    std::vector<uint8_t> seg(b.begin() + from, b.begin() + from + len);
                    b.insert(b.begin() + at, seg.begin(), seg.end());
                }
                break;
            }
        }
        return b;
    }

private:
    uint64_t state_;
};

} // namespace brix::net::test
