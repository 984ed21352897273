// The scene's positional sound player: plays a clip at a point in the world on a new object
// ("SOUND_" + clip name) that cleans itself up when the clip has ended. One per scene, reached
// through instance(); other components (win and wave announcements, bots) call PlaySound.
#pragma once

#include "platform/core/ComponentType.h"

namespace brix {

class Engine;
class AudioSource;

class Audio : public Component {
public:
    AudioClipRef LoseSound, WinSound, DrawSound, WaveStart, WaveEnd;
    float MaxAudioVolume = 0.5f;

    struct Shared {
        ComponentRef<Audio> instance;
    };
    static Audio* instance(Engine& e);

    void awake() override;

    // Plays once at `volume` clamped to 0..MaxAudioVolume; the object goes when the clip ends.
    GameObject* PlaySound(const AudioClipRef& clip, float volume, Vec3 position);
    // Plays once at `volume` as given, ignoring MaxAudioVolume (the flag only picks this form).
    GameObject* PlaySound(const AudioClipRef& clip, float volume, Vec3 position, bool ignoreMaxAudio);
    // Loops at most at 0.5 (and at most MaxAudioVolume); lives until its scene ends.
    GameObject* PlaySoundLoop(const AudioClipRef& clip, float volume, Vec3 position);

    static void describe(ComponentType<Audio>& t);

private:
    GameObject* spawn(const AudioClipRef& clip, float volume, Vec3 position, bool loop);
};

} // namespace brix
