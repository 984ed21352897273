/*
 * Ticks an engine a given number of frames, or for a time converted into whole frames.
 */
#include "support/Stepping.h"

#include <cmath>

namespace brix::test {

void stepFrames(Engine& engine, int frames, float dt) {
    for (int i = 0; i < frames; ++i)
        engine.tick(dt);
}

void stepSeconds(Engine& engine, double seconds, float dt) {
    // Since 0.02f is slightly under 0.02, 0.1 / dt lands just above 5; without the 1e-3, ceil
    // would run 6 frames.
    int frames = static_cast<int>(std::ceil(seconds / dt - 1e-3));
    stepFrames(engine, frames, dt);
}

} // namespace brix::test
