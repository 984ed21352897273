// What one client program played, in order (client-local). The listener's master volume and
// pause state live here too.
#pragma once

#include "platform/math/Vec3.h"

#include <cstdint>
#include <string>
#include <vector>

namespace brix {

struct AudioPlay {
    std::string clip;
    float volume = 0.0f;
    Vec3 position;
    bool loop = false;
    bool oneShot = false;
    int64_t frame = 0;
};

struct AudioLog {
    std::vector<AudioPlay> plays;
    float masterVolume = 1.0f; // the listener's volume
    bool paused = false;

    size_t count(const std::string& clip) const {
        size_t n = 0;
        for (const AudioPlay& p : plays)
            n += p.clip == clip;
        return n;
    }
};

} // namespace brix
