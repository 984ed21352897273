/*
 * Turns raw typed text into bounded text by chaining two filters: printableText drops unwanted
 * bytes, cutToBytes enforces a byte limit. The clean functions cap, filter and cap again, and
 * roomRequestName builds on them. Case-blind search folds both sides through foldCase. Nothing
 * here keeps state between calls.
 */
#include "lobby/UserText.h"

#include "platform/net/NetLimits.h"
#include "platform/ui/Utf8.h"

#include <utf8proc.h>

#include <cstdlib>

namespace brix::lobby {

std::string cutToBytes(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    size_t n = maxBytes;
    // text[n] is the first byte left out; while it is a continuation byte, the cut is inside a
    // character. "aé" (61 C3 A9) cut to 2 bytes steps back to 1 and gives "a".
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return std::string(text.substr(0, n));
}

std::string printableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        // The first character, as the UI counts characters: a malformed byte is one on its own.
        std::string ch = utf8::truncate(text.substr(i), 1);
        // A step of at least 1 keeps the loop moving even if truncate returns nothing.
        size_t n = ch.empty() ? 1 : ch.size();
        unsigned char b = static_cast<unsigned char>(text[i]);
        bool control = n == 1 && (b < 0x20 || b == 0x7F);
        bool malformed = n == 1 && b >= 0x80;
        if (!control && !malformed) out.append(text.substr(i, n));
        i += n;
    }
    return out;
}

std::string cleanPlayerName(std::string_view name) {
    // Bounds the work on a huge input while leaving spare characters (96 for 24) to replace those
    // the filter drops.
    std::string capped = utf8::truncate(name, kMaxPlayerNameChars * 4);
    std::string clean = utf8::truncate(printableText(capped), kMaxPlayerNameChars);
    // Both caps are needed: 24 three-byte characters take 72 bytes, so only 16 of them remain.
    return cutToBytes(clean, kMaxPlayerNameBytes);
}

std::string cleanRoomName(std::string_view name) {
    std::string capped = utf8::truncate(name, kMaxRoomNameChars * 4);
    return utf8::truncate(printableText(capped), kMaxRoomNameChars);
}

std::string cleanPassword(std::string_view password) {
    return cutToBytes(utf8::truncate(password, kMaxPasswordChars), net::kMaxPasswordBytes);
}

std::string roomRequestName(std::string_view roomName, std::string_view mode) {
    std::string suffix = cutToBytes(": " + printableText(utf8::truncate(mode, 64)), net::kMaxRoomNameBytes);
    // The suffix was already cut to the limit, so this subtraction cannot wrap below zero.
    std::string name = cutToBytes(cleanRoomName(roomName), net::kMaxRoomNameBytes - suffix.size());
    return name + suffix;
}

namespace {

// NFKC case folding; false when the library refuses the text (it is not valid UTF-8).
bool fold(std::string_view text, std::string& out) {
    utf8proc_uint8_t* folded = nullptr;
    const auto options = static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_COMPAT |
                                                        UTF8PROC_CASEFOLD | UTF8PROC_IGNORE);
    utf8proc_ssize_t n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                      static_cast<utf8proc_ssize_t>(text.size()), &folded, options);
    if (n < 0) return false;
    out.assign(reinterpret_cast<const char*>(folded), static_cast<size_t>(n));
    // utf8proc_map allocates the result with malloc, so the caller must free it.
    std::free(folded);
    return true;
}

} // namespace

std::string foldCase(std::string_view text) {
    std::string out;
    if (fold(text, out)) return out;
    // printableText keeps only well-formed characters, which the library always takes.
    if (!fold(printableText(text), out)) out.clear();
    return out;
}

bool containsFolded(std::string_view text, std::string_view search) {
    // A search that folds to nothing matches every text.
    return foldCase(text).find(foldCase(search)) != std::string::npos;
}

} // namespace brix::lobby
