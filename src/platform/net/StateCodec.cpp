/*
 * Writes state values in compact form where they fit and reads them back. writeStateValue tries
 * the form for the value's type and otherwise falls back to the wire codec; the leading tag tells
 * readStateValue which was used. The quantised functions run the same rounding without a stream,
 * so a sender can learn what the receiver will hold.
 */
#include "platform/net/StateCodec.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace brix::net {
namespace {

// Tags above the value types' own, for the compact forms.
constexpr uint8_t kTagPosition = 0x81;
constexpr uint8_t kTagRotation = 0x82;
constexpr uint8_t kTagInt = 0x83;

constexpr float kHalfSqrt2 = 0.70710678f;
// At 512 steps a metre this reaches 32768 m either way from the origin on each axis.
constexpr int64_t kMaxSteps = int64_t(1) << 24; // stays exact in a float

bool fixedPoint(Vec3 v, int64_t out[3]) {
    const float c[3] = {v.x, v.y, v.z};
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(c[i])) return false;
        // For example, 1.3 m is 665.6 steps, stored as 666 and read back as about 1.3008 m.
        float s = std::round(c[i] * kPositionStepsPerMetre);
        if (std::fabs(s) > float(kMaxSteps)) return false;
        out[i] = int64_t(s);
    }
    return true;
}

Quat fromSmallestThree(uint32_t packed);

int largest(const float c[4]) {
    int big = 0;
    for (int i = 1; i < 4; ++i)
        if (std::fabs(c[i]) > std::fabs(c[big])) big = i;
    return big;
}

uint32_t packWith(const float c[4], float n, int big) {
    // Flipping signs makes the dropped component positive, so the decoder can take the positive
    // root without a sign bit.
    float sign = c[big] < 0 ? -1.0f : 1.0f; // q and -q are the same rotation
    uint32_t packed = uint32_t(big) << 30;
    int shift = 20;
    for (int i = 0; i < 4; ++i) {
        if (i == big) continue;
        // Beside a larger component, none of the others can exceed the square root of one half, so
        // that range is spread over 0 to 1023: 0 becomes 511.5, stored as 512.
        float unit = std::clamp(sign * c[i] / n / kHalfSqrt2, -1.0f, 1.0f);
        packed |= uint32_t(std::lround((unit + 1.0f) * 0.5f * 1023.0f)) << shift;
        shift -= 10;
    }
    return packed;
}

bool smallestThree(Quat q, uint32_t& packed) {
    float c[4] = {q.x, q.y, q.z, q.w};
    float n = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2] + c[3] * c[3]);
    if (!std::isfinite(n) || std::fabs(n - 1.0f) > 0.01f) return false;
    // The dropped component must stay the largest once rounded, or a decoded rotation would encode
    // differently from the one it came from (two components all but equal).
    int big = largest(c);
    // Each retry drops the component the decoder found largest. If none settles, the caller keeps
    // the full form.
    for (int tries = 0; tries < 4; ++tries) {
        packed = packWith(c, n, big);
        Quat d = fromSmallestThree(packed);
        const float back[4] = {d.x, d.y, d.z, d.w};
        int again = largest(back);
        if (again == big) return true;
        big = again;
    }
    return false;
}

Quat fromSmallestThree(uint32_t packed) {
    int big = int(packed >> 30);
    float c[4];
    float sum = 0;
    int shift = 20;
    for (int i = 0; i < 4; ++i) {
        if (i == big) continue;
        float u = float((packed >> shift) & 1023u) / 1023.0f;
        c[i] = (u * 2.0f - 1.0f) * kHalfSqrt2;
        sum += c[i] * c[i];
        shift -= 10;
    }
    // Rounded or arbitrary input can push the sum above 1 (three fields of 1023 give 1.5), and max
    // keeps the root from becoming NaN.
    c[big] = std::sqrt(std::max(0.0f, 1.0f - sum));
    return {c[0], c[1], c[2], c[3]};
}

} // namespace

void writeStateValue(WireWriter& w, const Value& v) {
    if (const Vec3* p = v.get<Vec3>()) {
        int64_t k[3];
        if (fixedPoint(*p, k)) {
            w.u8(kTagPosition);
            for (int64_t x : k)
                w.svarint(x);
            return;
        }
    } else if (const Quat* q = v.get<Quat>()) {
        uint32_t packed;
        if (smallestThree(*q, packed)) {
            w.u8(kTagRotation);
            w.u32(packed);
            return;
        }
    } else if (const int32_t* i = v.get<int32_t>()) {
        w.u8(kTagInt);
        w.svarint(*i);
        return;
    }
    w.value(v);
}

Value readStateValue(WireReader& r) {
    if (r.remaining() == 0) return r.value(); // reports the truncation
    switch (r.peek()) {
    case kTagPosition: {
        r.u8();
        int64_t k[3];
        for (int64_t& x : k) {
            x = r.svarint();
            // The same bound as when writing, within which the conversion to float is exact.
            if (x > kMaxSteps || x < -kMaxSteps) r.fail("position out of range");
        }
        return Value(Vec3{float(k[0]) / kPositionStepsPerMetre, float(k[1]) / kPositionStepsPerMetre,
                          float(k[2]) / kPositionStepsPerMetre});
    }
    case kTagRotation:
        r.u8();
        return Value(fromSmallestThree(r.u32()));
    case kTagInt: {
        r.u8();
        int64_t x = r.svarint();
        if (x > INT32_MAX || x < INT32_MIN) r.fail("whole number out of range");
        return Value(int32_t(x));
    }
    default:
        return r.value();
    }
}

Vec3 quantisedPosition(Vec3 v) {
    int64_t k[3];
    // A position that does not fit travels in full, so it comes back unrounded here too.
    if (!fixedPoint(v, k)) return v;
    return {float(k[0]) / kPositionStepsPerMetre, float(k[1]) / kPositionStepsPerMetre,
            float(k[2]) / kPositionStepsPerMetre};
}

Quat quantisedRotation(Quat q) {
    uint32_t packed;
    return smallestThree(q, packed) ? fromSmallestThree(packed) : q;
}

} // namespace brix::net
