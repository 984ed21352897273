// Reads what WireWriter wrote from a byte span, bounds-checked at every step. A read past the end,
// an over-long string or list, an unknown value tag or a bool that is neither 0 nor 1 sets a sticky
// error; later reads return zero values and never touch memory outside the span. Lists are sized
// against the bytes that remain before anything is reserved, so garbage cannot make it allocate
// much. The codec checks ok() and atEnd() once a whole message is read.
#pragma once

#include "platform/core/Value.h"
#include "platform/net/NetTypes.h"

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace brix::net {

class WireReader {
public:
    explicit WireReader(std::span<const uint8_t> bytes) : data_(bytes) {}

    // The primitives are inline: they run for every byte of every received message.
    uint8_t u8() {
        if (!need(1)) return 0;
        return data_[pos_++];
    }
    uint16_t u16() {
        if (!need(2)) return 0;
        uint16_t v = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    uint32_t u32() {
        if (!need(4)) return 0;
        uint32_t v = uint32_t(data_[pos_]) | uint32_t(data_[pos_ + 1]) << 8 |
                     uint32_t(data_[pos_ + 2]) << 16 | uint32_t(data_[pos_ + 3]) << 24;
        pos_ += 4;
        return v;
    }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    uint64_t u64() {
        uint64_t lo = u32();
        uint64_t hi = u32();
        return lo | hi << 32;
    }
    float f32() {
        uint32_t bits = u32();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    double f64() {
        uint64_t bits = u64();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    bool boolean();
    uint64_t varint() {
        uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            uint8_t b = u8();
            if (!ok()) return 0;
            v |= uint64_t(b & 0x7F) << shift;
            if (!(b & 0x80)) return v;
        }
        fail("varint longer than 64 bits");
        return 0;
    }
    int64_t svarint() {
        uint64_t u = varint();
        return static_cast<int64_t>(u >> 1) ^ -static_cast<int64_t>(u & 1);
    }
    Vec3 vec3();
    Quat quat();
    std::string str(size_t maxBytes);
    // A list count, refused above kMaxArrayCount or when fewer than count * minItemBytes bytes remain.
    size_t count(size_t minItemBytes);
    Value value() { return value(0); }
    Value::Array values() { return array(0); }
    PropertyTable table();

    // The next byte, not consumed (0 at the end).
    uint8_t peek() const { return pos_ < data_.size() ? data_[pos_] : 0; }
    bool ok() const { return error_.empty(); }
    bool atEnd() const { return pos_ == data_.size(); }
    size_t remaining() const { return data_.size() - pos_; }
    const std::string& error() const { return error_; }
    void fail(std::string reason);

private:
    bool need(size_t n) {
        if (error_.empty() && remaining() >= n) return true;
        return truncated();
    }
    bool truncated();
    Value value(int depth);
    Value::Array array(int depth);

    std::span<const uint8_t> data_;
    size_t pos_ = 0;
    std::string error_;
};

} // namespace brix::net
