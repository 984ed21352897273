// The frame clock of one client program. Game code reads time only from here, never from the
// wall clock, so a match can be replayed. Inside fixedUpdate (and the physics step after it),
// time is the fixed clock and deltaTime the fixed step.
#pragma once

#include <cstdint>

namespace brix {

struct Time {
    double time = 0.0;         // scaled game time since start, seconds (fixedTime inside fixedUpdate)
    float deltaTime = 0.0f;    // scaled time of this frame (the fixed step inside fixedUpdate)
    double unscaledTime = 0.0; // real (simulated wall) time since start
    float unscaledDeltaTime = 0.0f;
    double fixedTime = 0.0; // scaled time of the last fixed step
    float fixedDeltaTime = 0.02f;
    float timeScale = 1.0f;
    float maximumDeltaTime = 1.0f / 3.0f; // caps the scaled time of one long frame (and its fixed steps)
    int64_t frameCount = 0;
    bool inFixedStep = false;

    double realtimeSinceStartup() const { return unscaledTime; }
};

} // namespace brix
