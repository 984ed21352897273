#include "lobby/UserText.h"

#include "platform/net/NetLimits.h"
#include "platform/ui/Utf8.h"

namespace brix::lobby {

std::string cutToBytes(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    size_t n = maxBytes;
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
    std::string capped = utf8::truncate(name, kMaxPlayerNameChars * 4);
    std::string clean = utf8::truncate(printableText(capped), kMaxPlayerNameChars);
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
    std::string name = cutToBytes(cleanRoomName(roomName), net::kMaxRoomNameBytes - suffix.size());
    return name + suffix;
}

std::string asciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

} // namespace brix::lobby
