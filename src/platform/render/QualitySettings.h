// Graphics quality of one client program: the quality level (an index into the platform's
// levels) and the shadow settings the options menus change. Headless these are state a window
// reads. Reached with QualitySettings::of(engine).
#pragma once

#include "platform/math/Vec3.h"

#include <string>
#include <vector>

namespace brix {

class Engine;

enum class ShadowQuality : uint8_t { Disable, HardOnly, All };

struct QualitySettings {
    // The platform's levels, lowest first.
    std::vector<std::string> names{"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
    int level = 3;
    bool expensiveChangesApplied = true; // how the last level change was asked for

    ShadowQuality shadows = ShadowQuality::All;
    int shadowCascades = 1;
    float shadowDistance = 15;
    float shadowNearPlaneOffset = 2;
    float shadowCascade2Split = 1.0f / 3.0f;
    Vec3 shadowCascade4Split{1.0f / 15.0f, 3.0f / 15.0f, 7.0f / 15.0f};

    static QualitySettings& of(Engine& engine);

    int levelCount() const { return static_cast<int>(names.size()); }
    // An index outside the levels is taken as the nearest level.
    void setQualityLevel(int index, bool applyExpensiveChanges = true);
};

} // namespace brix
