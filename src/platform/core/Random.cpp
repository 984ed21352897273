/*
 * Produces repeatable random numbers, points and rotations from four words of state. Everything
 * draws on nextU64(), which advances that state, so results depend on the seed and on all draws
 * made before.
 */
#include "platform/core/Random.h"

#include <cmath>

namespace brix {

namespace {
uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
uint64_t rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}
} // namespace

// Each call advances the local seed and the mix is one-to-one, so the four words differ. They
// can't all be zero, a state the generator would never leave.
void Random::setSeed(uint64_t seed) {
    for (uint64_t& s : s_)
        s = splitmix(seed);
}

// xoshiro256**
uint64_t Random::nextU64() {
    uint64_t result = rotl(s_[1] * 5, 7) * 9;
    uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

int Random::range(int min, int max) {
    if (max <= min) return min;
    // Widened first, since the difference may not fit an int. max is excluded: range(3, 7) has
    // span 4 and gives 3 to 6. The limit is a multiple of span, so every remainder is equally
    // likely.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    // Rejection sampling keeps the distribution uniform.
    uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t r;
    do
        r = nextU64();
    while (r >= limit);
    return static_cast<int>(min + static_cast<int64_t>(r % span));
}

float Random::value() {
    // 24 random bits over 2^24 - 1 steps: both 0 and 1 are reachable.
    return static_cast<float>(nextU64() >> 40) / 16777215.0f;
}

float Random::range(float min, float max) {
    return min + (max - min) * value();
}

// Uses 53 bits over 2^53 - 1 steps, so the factor reaches both 0 and 1.
double Random::rangeDouble(double min, double max) {
    return min + (max - min) * (static_cast<double>(nextU64() >> 11) / 9007199254740991.0);
}

Vec3 Random::insideUnitSphere() {
    // Points of the cube outside the sphere are redrawn; about 52% of tries pass.
    for (;;) {
        Vec3 v{range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
        if (v.sqrMagnitude() <= 1.0f) return v;
    }
}

Vec3 Random::onUnitSphere() {
    for (;;) {
        Vec3 v = insideUnitSphere();
        // Vectors of length 0.01 or less are redrawn, as they give a poor direction.
        if (v.sqrMagnitude() > 1e-4f) return v.normalized();
    }
}

Vec2 Random::insideUnitCircle() {
    for (;;) {
        Vec2 v{range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
        if (v.x * v.x + v.y * v.y <= 1.0f) return v;
    }
}

Quat Random::rotation() {
    return Quat::euler(range(0.0f, 360.0f), range(0.0f, 360.0f), range(0.0f, 360.0f));
}

} // namespace brix
