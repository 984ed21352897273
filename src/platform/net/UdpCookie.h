// The stateless handshake in front of the UDP server's connection slots. Before the transport may
// connect, a client sends a cookie request (a fixed 32-byte datagram); the server answers with an
// 8-byte cookie derived from the client's address and port, the time and a secret key, and keeps
// nothing. The client then connects carrying the cookie, and a connect without a cookie valid for
// its source is dropped unanswered. A spoofed source never sees its cookie, so it cannot take a
// slot, and since the answer is smaller than the request the server cannot be used to amplify.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace brix::net {

inline constexpr size_t kCookieRequestBytes = 32;
inline constexpr size_t kCookieReplyBytes = 8;
inline constexpr double kCookieSeconds = 30; // a cookie is good for one to two of these

class UdpCookie {
public:
    UdpCookie(); // a fresh secret key from the system random source
    explicit UdpCookie(const std::array<uint8_t, 16>& key) : key_(key) {}

    // The answer to a well-formed request from ipv4:port (network byte order as the socket gave
    // them), or nothing for anything else.
    std::optional<std::array<uint8_t, kCookieReplyBytes>>
    answer(std::span<const uint8_t> datagram, uint32_t ipv4, uint16_t port, double now) const;
    bool valid(uint32_t cookie, uint32_t ipv4, uint16_t port, double now) const;

    // The client's side.
    static std::array<uint8_t, kCookieRequestBytes> request();
    static std::optional<uint32_t> readAnswer(std::span<const uint8_t> datagram);
    static bool isRequest(std::span<const uint8_t> datagram);

private:
    uint32_t cookieFor(uint32_t ipv4, uint16_t port, int64_t period) const;
    std::array<uint8_t, 16> key_;
};

// What the UDP transport's own header says of a datagram that asks for a new connection: the
// connect's user data (where the cookie travels) when the datagram is exactly that, nothing when
// it is anything else meant for no connection yet. `unassigned` tells whether the datagram names
// no connection at all (every other datagram belongs to an established connection).
struct ConnectProbe {
    bool unassigned = false;
    std::optional<uint32_t> connectData;
};
ConnectProbe probeConnect(std::span<const uint8_t> datagram);

} // namespace brix::net
