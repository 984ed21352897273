// A particle effect (smoke, sparks, an explosion's burst). Headless it is state: whether it is
// playing, and for how long a play that does not loop lasts. Game code plays and stops it; with
// `playOnAwake` it plays when its object is created.
#pragma once

#include "platform/core/ComponentType.h"

namespace brix {

class ParticleSystem : public Component {
public:
    bool playOnAwake = true;
    bool loop = false;
    float duration = 1.0f; // seconds one play lasts when it does not loop

    void awake() override;
    void update() override;

    void play();
    void stop();
    bool isPlaying() const { return playing_; }

    static void describe(ComponentType<ParticleSystem>& t) {
        t.field("playOnAwake", &ParticleSystem::playOnAwake)
            .field("loop", &ParticleSystem::loop)
            .field("duration", &ParticleSystem::duration);
    }

private:
    bool playing_ = false;
    double startedAt_ = 0.0;
};

} // namespace brix
