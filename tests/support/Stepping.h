// Small helpers for stepping engines in tests with a fixed frame time.
#pragma once

#include "platform/core/Engine.h"

namespace brix::test {

inline constexpr float kFrame = 0.02f;

// Runs `frames` frames of `dt` seconds each.
void stepFrames(Engine& engine, int frames, float dt = kFrame);
// Runs frames until `seconds` of scaled time have passed (rounded up to whole frames).
void stepSeconds(Engine& engine, double seconds, float dt = kFrame);

} // namespace brix::test
