// Small timed helpers that scenes attach to objects: activate another object after a delay,
// destroy the own object after a delay, and play a win sound when started.
#pragma once

#include "platform/core/ComponentType.h"

namespace brix {

class AudioSource;

// Activates `timerobject` `time` seconds (scaled) after it starts.
class activeGameObject : public Component {
public:
    ObjectRef timerobject;
    float time = 0.0f;

    void start() override;
    static void describe(ComponentType<activeGameObject>& t) {
        t.field("timerobject", &activeGameObject::timerobject).field("time", &activeGameObject::time);
    }

private:
    Routine ActivateLater(double seconds);
};

// Destroys its object `destroyAfter` seconds after it starts.
class DestroyAfterGD : public Component {
public:
    float destroyAfter = 15.0f;

    void start() override;
    static void describe(ComponentType<DestroyAfterGD>& t) {
        t.field("destroyAfter", &DestroyAfterGD::destroyAfter);
    }
};

// Plays `audioWin` on its object's audio source when it starts.
class AudioWin : public Component {
public:
    AudioClipRef audioWin;

    void start() override;
    static void describe(ComponentType<AudioWin>& t) { t.field("audioWin", &AudioWin::audioWin); }
};

// An animation-state behaviour: plays `soundClip` once at the main camera's position when its
// state is entered. The animation player calls OnStateEnter.
class PlaySoundScript : public Component {
public:
    AudioClipRef soundClip;

    void OnStateEnter();
    static void describe(ComponentType<PlaySoundScript>& t) {
        t.field("soundClip", &PlaySoundScript::soundClip)
            .message("OnStateEnter", &PlaySoundScript::OnStateEnter);
    }
};

} // namespace brix
