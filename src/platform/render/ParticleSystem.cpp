/*
 * Keeps playback as a flag and a start time: play stamps the time, and update clears the flag once
 * duration has passed, unless loop is set.
 */
#include "platform/render/ParticleSystem.h"

#include "platform/core/Time.h"

namespace brix {

void ParticleSystem::awake() {
    if (playOnAwake) play();
}

void ParticleSystem::update() {
    if (playing_ && !loop && time().time - startedAt_ >= duration) playing_ = false;
}

// Calling this during a play restarts the count towards duration.
void ParticleSystem::play() {
    playing_ = true;
    startedAt_ = time().time;
}

void ParticleSystem::stop() {
    playing_ = false;
}

} // namespace brix
