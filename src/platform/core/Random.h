// The seeded random source of one client program. Integers are drawn from [min, max) with the
// upper bound excluded; reals from [min, max] with both ends included. The generator and the
// mappings are our own so that a seed gives the same sequence on every platform.
#pragma once

#include "platform/math/Quat.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"

#include <cstdint>

namespace brix {

class Random {
public:
    explicit Random(uint64_t seed = 1) { setSeed(seed); }
    void setSeed(uint64_t seed);

    // [min, max); min when max <= min.
    int range(int min, int max);
    // [min, max], both included.
    float range(float min, float max);
    double rangeDouble(double min, double max);
    // [0, 1], both included.
    float value();
    Vec3 insideUnitSphere();
    Vec3 onUnitSphere();
    Vec2 insideUnitCircle();
    Quat rotation();

    uint64_t nextU64();

private:
    uint64_t s_[4];
};

} // namespace brix
