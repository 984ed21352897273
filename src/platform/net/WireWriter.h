// Appends little-endian primitives, length-prefixed strings and typed values to a byte buffer.
// The message codec builds every message with it; the caller owns (and may reuse) the buffer, so a
// hot path encodes without allocating once the buffer has grown. The first failure (an over-long
// string, a local-only value, a message over the size limit) sticks: later writes are ignored and
// ok() reports false with the reason in error().
#pragma once

#include "platform/core/Value.h"
#include "platform/net/NetLimits.h"
#include "platform/net/NetTypes.h"

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brix::net {

class WireWriter {
public:
    explicit WireWriter(std::vector<uint8_t>& out) : out_(out), start_(out.size()) {}

    // The primitives are inline: they run for every byte of every relayed message.
    void u8(uint8_t v) {
        if (room(1)) out_.push_back(v);
    }
    void u16(uint16_t v) {
        if (!room(2)) return;
        uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
        out_.insert(out_.end(), b, b + 2);
    }
    void u32(uint32_t v) {
        if (!room(4)) return;
        uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                        static_cast<uint8_t>(v >> 24)};
        out_.insert(out_.end(), b, b + 4);
    }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void u64(uint64_t v) {
        u32(static_cast<uint32_t>(v));
        u32(static_cast<uint32_t>(v >> 32));
    }
    void f32(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        u32(bits);
    }
    void f64(double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        u64(bits);
    }
    void boolean(bool v) { u8(v ? 1 : 0); }
    // Seven bits a byte, low first: small numbers take one byte.
    void varint(uint64_t v) {
        while (v >= 0x80) {
            u8(static_cast<uint8_t>(v) | 0x80);
            v >>= 7;
        }
        u8(static_cast<uint8_t>(v));
    }
    void svarint(int64_t v) { varint((static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63)); }
    void vec3(Vec3 v);
    void quat(Quat q);
    // A string of at most maxBytes bytes (and never more than the wire's string limit).
    void str(std::string_view s, size_t maxBytes);
    // A count for a following list; fails above kMaxArrayCount.
    void count(size_t n);
    void value(const Value& v) { value(v, 0); }
    void values(const Value::Array& a) { array(a, 0); }
    void table(const PropertyTable& t);

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    void fail(std::string reason);
    // Bytes written by this writer so far.
    size_t size() const { return out_.size() - start_; }

private:
    void value(const Value& v, int depth);
    void array(const Value::Array& a, int depth);
    bool room(size_t n) {
        if (error_.empty() && size() + n <= kMaxMessageBytes) return true;
        return tooBig(n);
    }
    bool tooBig(size_t n);

    std::vector<uint8_t>& out_;
    size_t start_;
    std::string error_;
};

} // namespace brix::net
