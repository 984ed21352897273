/*
 * Plays clips by building a throwaway object for each sound. The public calls only settle the
 * volume and the looping, then share one spawn routine; the scene's player is found through a
 * reference kept in the engine's local storage.
 */
#include "util/Audio.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "util/DestroyAfterPlay.h"

namespace brix {

void Audio::describe(ComponentType<Audio>& t) {
    t.field("LoseSound", &Audio::LoseSound)
        .field("WinSound", &Audio::WinSound)
        .field("DrawSound", &Audio::DrawSound)
        .field("WaveStart", &Audio::WaveStart)
        .field("WaveEnd", &Audio::WaveEnd)
        .field("MaxAudioVolume", &Audio::MaxAudioVolume);
}

Audio* Audio::instance(Engine& e) {
    return e.local<Shared>().instance.get();
}

void Audio::awake() {
    // A later Audio that awakes replaces the earlier one as the instance.
    engine().local<Shared>().instance = this;
}

GameObject* Audio::spawn(const AudioClipRef& clip, float volume, Vec3 position, bool loop) {
    // A missing or unnamed clip makes no object, so callers must expect null.
    if (!clip || clip->name.empty()) return nullptr;
    GameObject* obj = engine().createObject("SOUND_" + clip->name);
    obj->transform().setPosition(position);
    AudioSource* src = obj->addComponent<AudioSource>();
    src->clip = clip;
    src->volume = volume;
    src->loop = loop;
    src->play();
    // Added after the clip is set, because it reads the clip's length; a loop has no end to wait
    // for.
    if (!loop) obj->addComponent<DestroyAfterPlay>();
    return obj;
}

GameObject* Audio::PlaySound(const AudioClipRef& clip, float volume, Vec3 position) {
    return spawn(clip, mathf::clamp(volume, 0.0f, MaxAudioVolume), position, false);
}

GameObject* Audio::PlaySound(const AudioClipRef& clip, float volume, Vec3 position, bool /*ignoreMaxAudio*/) {
    return spawn(clip, volume, position, false);
}

GameObject* Audio::PlaySoundLoop(const AudioClipRef& clip, float volume, Vec3 position) {
    float v = mathf::clamp(volume, 0.0f, MaxAudioVolume);
    // Holds loops to 0.5 even when MaxAudioVolume is higher: with a maximum of 0.8, a request for
    // 0.7 plays at 0.5.
    if (v > 0.5f) v = 0.5f;
    return spawn(clip, v, position, true);
}

} // namespace brix
