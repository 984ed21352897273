/*
 * Checks the fog formula, the separate settings of each engine and the limits on quality levels.
 * The formula and the limits are tested on plain settings objects; engines are needed only to show
 * that of() keeps their state apart.
 */
#include "platform/core/Engine.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderSettings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace brix::test {
namespace {

TEST(RenderSettings, FogVisibilityByMode) {
    struct Case {
        bool fog;
        FogMode mode;
        float distance, visible;
    };
    // Linear from 10 to 30 m; density 0.1 for the exponential modes.
    const Case cases[] = {
        {true, FogMode::Linear, 5, 1},
        {true, FogMode::Linear, 20, 0.5f},
        {true, FogMode::Linear, 40, 0},
        {true, FogMode::Exponential, 10, std::exp(-1.0f)},
        {true, FogMode::ExponentialSquared, 20, std::exp(-4.0f)},
        {true, FogMode::ExponentialSquared, 0, 1},
        {false, FogMode::Exponential, 50, 1}, // fog off
    };
    // Linear at 20 m gives (30 - 20) / (30 - 10) = 0.5, held to 1 before the start and 0 past the
    // end. Squared at 20 m gives exp(-(0.1 x 20)^2) = exp(-4).
    for (const Case& c : cases) {
        RenderSettings s;
        s.fog = c.fog;
        s.fogMode = c.mode;
        s.fogStartDistance = 10;
        s.fogEndDistance = 30;
        s.fogDensity = 0.1f;
        EXPECT_NEAR(s.fogVisibility(c.distance), c.visible, 1e-5)
            << static_cast<int>(c.mode) << " at " << c.distance;
    }
    RenderSettings edge;
    edge.fog = true;
    edge.fogMode = FogMode::Linear;
    // Equal distances would make the linear formula divide by zero.
    edge.fogStartDistance = edge.fogEndDistance = 10;
    EXPECT_EQ(edge.fogVisibility(9), 1.0f) << "a linear fog of no depth is a wall";
    EXPECT_EQ(edge.fogVisibility(11), 0.0f);
}

TEST(RenderSettings, EachClientProgramHasItsOwn) {
    Engine a, b;
    RenderSettings::of(a).fog = true;
    QualitySettings::of(a).setQualityLevel(1);
    // Engine b still shows the defaults: no fog and level 3.
    EXPECT_FALSE(RenderSettings::of(b).fog);
    EXPECT_EQ(QualitySettings::of(b).level, 3);
}

TEST(QualitySettings, LevelsOutsideTheRangeTakeTheNearestLevel) {
    QualitySettings q;
    ASSERT_EQ(q.levelCount(), 6);
    for (auto [asked, got] : {std::pair{0, 0}, {5, 5}, {9, 5}, {-2, 0}}) {
        // With six levels the valid range is 0 to 5, so 9 becomes 5 and -2 becomes 0. The false
        // must leave expensiveChangesApplied unset.
        q.setQualityLevel(asked, false);
        EXPECT_EQ(q.level, got) << asked;
    }
    EXPECT_FALSE(q.expensiveChangesApplied);
}

} // namespace
} // namespace brix::test
