/*
 * Issues and checks address-bound cookies, and picks the cookie out of a transport connect. A
 * client sends request(), the server turns it into answer(), and the client takes the number with
 * readAnswer() to carry in its connect. On the server, probeConnect() recovers that number from
 * the raw datagram and valid() recomputes it from the source, the clock and the key. Both answer()
 * and valid() must therefore run with the same key and the same clock.
 */
#include "platform/net/UdpCookie.h"

#include "platform/net/SecureRandom.h"
#include "platform/net/SipHash.h"

#include <enet/protocol.h>

#include <cmath>
#include <cstring>

namespace brix::net {
namespace {

constexpr uint8_t kRequestMagic[4] = {'B', 'X', 'C', 'Q'};
constexpr uint8_t kAnswerMagic[4] = {'B', 'X', 'C', 'A'};
constexpr uint8_t kVersion = 1;

uint32_t readBe32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

} // namespace

UdpCookie::UdpCookie() {
    secureRandom(key_);
}

// Hashes 14 packed bytes: address, port and period in host layout, which is enough because only
// the holder of the key recomputes them.
uint32_t UdpCookie::cookieFor(uint32_t ipv4, uint16_t port, int64_t period) const {
    uint8_t in[14];
    std::memcpy(in, &ipv4, 4);
    std::memcpy(in + 4, &port, 2);
    std::memcpy(in + 6, &period, 8);
    uint32_t c = uint32_t(sipHash24(key_, in));
    return c ? c : 1; // zero is what a connect without a cookie carries
}

bool UdpCookie::isRequest(std::span<const uint8_t> d) {
    return d.size() == kCookieRequestBytes && std::memcmp(d.data(), kRequestMagic, 4) == 0 &&
           d[4] == kVersion;
}

std::optional<std::array<uint8_t, kCookieReplyBytes>>
UdpCookie::answer(std::span<const uint8_t> d, uint32_t ipv4, uint16_t port, double now) const {
    if (!isRequest(d)) return std::nullopt;
    uint32_t c = cookieFor(ipv4, port, int64_t(std::floor(now / kCookieSeconds)));
    std::array<uint8_t, kCookieReplyBytes> out{};
    std::memcpy(out.data(), kAnswerMagic, 4);
    out[4] = uint8_t(c >> 24);
    out[5] = uint8_t(c >> 16);
    out[6] = uint8_t(c >> 8);
    out[7] = uint8_t(c);
    return out;
}

// Accepts the current period and the one before: a cookie issued at 29 s (period 0) passes until
// 60 s, when the period becomes 2.
bool UdpCookie::valid(uint32_t cookie, uint32_t ipv4, uint16_t port, double now) const {
    int64_t period = int64_t(std::floor(now / kCookieSeconds));
    return cookie != 0 &&
           (cookie == cookieFor(ipv4, port, period) || cookie == cookieFor(ipv4, port, period - 1));
}

std::array<uint8_t, kCookieRequestBytes> UdpCookie::request() {
    std::array<uint8_t, kCookieRequestBytes> r{};
    std::memcpy(r.data(), kRequestMagic, 4);
    r[4] = kVersion;
    return r;
}

std::optional<uint32_t> UdpCookie::readAnswer(std::span<const uint8_t> d) {
    if (d.size() != kCookieReplyBytes || std::memcmp(d.data(), kAnswerMagic, 4) != 0) return std::nullopt;
    return readBe32(d.data() + 4);
}

ConnectProbe probeConnect(std::span<const uint8_t> d) {
    ConnectProbe p;
    if (d.size() < 2) {
        p.unassigned = true; // too short to name a connection
        return p;
    }
    uint16_t peerField = uint16_t(d[0] << 8 | d[1]);
    uint16_t flags = peerField & ENET_PROTOCOL_HEADER_FLAG_MASK;
    uint16_t peer = peerField & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
    if (peer != ENET_PROTOCOL_MAXIMUM_PEER_ID) return p;
    p.unassigned = true;
    // A compressed body can't be read here, so it is reported as unassigned without connect data.
    if (flags & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) return p;
    // The sent time adds two bytes to the two-byte peer field.
    size_t header = (flags & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? 4 : 2;
    if (d.size() != header + sizeof(ENetProtocolConnect)) return p; // a connect travels alone
    const uint8_t* cmd = d.data() + header;
    if ((cmd[0] & ENET_PROTOCOL_COMMAND_MASK) != ENET_PROTOCOL_COMMAND_CONNECT) return p;
    p.connectData = readBe32(cmd + offsetof(ENetProtocolConnect, data));
    return p;
}

} // namespace brix::net
