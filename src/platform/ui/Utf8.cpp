#include "platform/ui/Utf8.h"

namespace brix::utf8 {

namespace {

// Length in bytes of the well-formed sequence starting at text[i], or 1 for a malformed byte.
size_t sequenceLength(std::string_view text, size_t i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char b = byte(i);
    size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (n <= 1) return 1;
    if (i + n > text.size()) return 1;
    for (size_t k = 1; k < n; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 1;
    // Overlong forms, surrogates and values beyond U+10FFFF are not characters either.
    unsigned char b1 = byte(i + 1);
    if (n == 2 && b < 0xC2) return 1;
    if (n == 3 && ((b == 0xE0 && b1 < 0xA0) || (b == 0xED && b1 > 0x9F))) return 1; // overlong, surrogate
    if (n == 4 && ((b == 0xF0 && b1 < 0x90) || b > 0xF4 || (b == 0xF4 && b1 > 0x8F))) return 1;
    return n;
}

} // namespace

size_t length(std::string_view text) {
    size_t count = 0;
    for (size_t i = 0; i < text.size(); i += sequenceLength(text, i))
        ++count;
    return count;
}

std::string truncate(std::string_view text, size_t maxChars) {
    size_t i = 0;
    for (size_t count = 0; i < text.size() && count < maxChars; ++count)
        i += sequenceLength(text, i);
    return std::string(text.substr(0, i));
}

} // namespace brix::utf8
