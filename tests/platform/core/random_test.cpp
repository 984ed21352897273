/*
 * Checks the random source: integer ranges leave out the upper bound, real ranges may reach it,
 * and equal seeds give equal sequences.
 */
#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <set>

namespace brix {
namespace {

TEST(RandomSource, IntegerRangeExcludesTheUpperBound) {
    Random r(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = r.range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
    EXPECT_EQ(r.range(5, 5), 5) << "an empty range gives its lower bound";
    EXPECT_EQ(r.range(0, 1), 0);
    EXPECT_EQ(r.range(-3, -2), -3);
}

TEST(RandomSource, RealRangeIncludesBothEnds) {
    Random r(9);
    // Start at the wrong ends, so that the first draws replace them.
    float lo = 1, hi = 0;
    for (int i = 0; i < 20000; ++i) {
        float v = r.range(2.0f, 4.0f);
        ASSERT_GE(v, 2.0f);
        ASSERT_LE(v, 4.0f);
        // These are separate draws from the unit range, not the value checked above.
        lo = std::min(lo, r.value());
        hi = std::max(hi, r.value());
    }
    EXPECT_LT(lo, 0.001f);
    EXPECT_GT(hi, 0.999f);
    EXPECT_FLOAT_EQ(r.range(3.0f, 3.0f), 3.0f);
}

TEST(RandomSource, SameSeedSameSequence) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        // Each generator is advanced once per round, which keeps the three sequences in step.
        int x = a.range(0, 1000000);
        EXPECT_EQ(x, b.range(0, 1000000));
        differs |= x != c.range(0, 1000000);
    }
    EXPECT_TRUE(differs);
}

} // namespace
} // namespace brix
