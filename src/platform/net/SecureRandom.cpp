/*
 * Fills a span from getrandom, looping over short reads and interrupted calls until it is
 * complete, and can return such bytes as hex text. On any other failure the process ends, so no
 * caller sees a partly filled buffer.
 */
#include "platform/net/SecureRandom.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/random.h>
#include <vector>

namespace brix::net {

void secureRandom(std::span<uint8_t> out) {
    size_t done = 0;
    while (done < out.size()) {
        ssize_t n = ::getrandom(out.data() + done, out.size() - done, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            std::fputs("fatal: the system random source failed\n", stderr);
            std::abort();
        }
        done += size_t(n);
    }
}

std::string secureRandomHex(size_t bytes) {
    static const char* digits = "0123456789abcdef";
    std::vector<uint8_t> raw(bytes);
    secureRandom(raw);
    std::string s;
    s.reserve(bytes * 2);
    for (uint8_t b : raw) {
        // High half first: 0x3f becomes "3f".
        s.push_back(digits[b >> 4]);
        s.push_back(digits[b & 15]);
    }
    return s;
}

} // namespace brix::net
