// A sound emitter on a scene object: a clip with volume, pitch and loop. Headless, nothing is
// heard: the source keeps its state (playing or not, how far into the clip) from the engine's
// real-time clock, and every play is written to the client's AudioLog so tests can read it.
#pragma once

#include "platform/core/ComponentType.h"

namespace brix {

class AudioSource : public Component {
public:
    AudioClipRef clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool playOnAwake = false;
    bool mute = false;
    float spatialBlend = 0.0f;

    void awake() override;
    void onDisable() override { stop(); }

    void play();
    void stop();
    void pause();
    void unPause();
    // Plays a clip once over whatever is playing; does not change `clip`.
    void playOneShot(const AudioClipRef& c, float volumeScale = 1.0f);
    bool isPlaying() const;
    // Seconds into the current clip.
    float playbackTime() const;

    static void describe(ComponentType<AudioSource>& t);

private:
    double startedAt_ = 0.0, pausedAt_ = 0.0;
    bool playing_ = false, paused_ = false;
};

} // namespace brix
