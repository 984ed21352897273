/*
 * Playback is worked out from clock stamps instead of being advanced each frame: a play records
 * the unscaled time, and position and ending are computed from it when asked. A pause takes a
 * second stamp, and resuming shifts the first. Plays of either kind are appended to the client's
 * AudioLog.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioLog.h"
#include "platform/core/Engine.h"

#include <cmath>

namespace brix {

void AudioSource::describe(ComponentType<AudioSource>& t) {
    t.field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("mute", &AudioSource::mute)
        .field("spatialBlend", &AudioSource::spatialBlend);
}

void AudioSource::awake() {
    if (playOnAwake) play();
}

void AudioSource::play() {
    if (!clip) return;
    playing_ = true;
    paused_ = false;
    startedAt_ = time().unscaledTime;
    engine().local<AudioLog>().plays.push_back(
        {clip->name, volume, transform().position(), loop, false, time().frameCount});
}

void AudioSource::stop() {
    playing_ = false;
    paused_ = false;
}

void AudioSource::pause() {
    // A paused source counts as not playing, so a second pause keeps the first stamp.
    if (!isPlaying()) return;
    paused_ = true;
    pausedAt_ = time().unscaledTime;
}

void AudioSource::unPause() {
    if (!paused_) return;
    // Skips the paused span: started at 10, paused at 12 and resumed at 20 gives a start of 18, so
    // playback goes on from 2 s at pitch 1.
    startedAt_ += time().unscaledTime - pausedAt_;
    paused_ = false;
}

void AudioSource::playOneShot(const AudioClipRef& c, float volumeScale) {
    if (!c) return;
    engine().local<AudioLog>().plays.push_back(
        {c->name, volume * volumeScale, transform().position(), false, true, time().frameCount});
}

float AudioSource::playbackTime() const {
    if (!playing_ || !clip) return 0.0f;
    double now = paused_ ? pausedAt_ : time().unscaledTime;
    double t = (now - startedAt_) * std::fabs(pitch);
    // A looping 3 s clip reads 1 s after 7 s at pitch 1. The length test avoids fmod by zero,
    // which yields NaN.
    if (loop && clip->length > 0.0f) t = std::fmod(t, static_cast<double>(clip->length));
    return static_cast<float>(t);
}

bool AudioSource::isPlaying() const {
    if (!playing_ || !clip) return false;
    if (paused_) return false;
    if (loop) return true;
    if (pitch == 0.0f) return true;
    return (time().unscaledTime - startedAt_) * std::fabs(pitch) < clip->length;
}

} // namespace brix
