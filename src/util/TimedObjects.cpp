/*
 * Small start-driven and state-driven helpers for delays and sounds, independent of each other.
 */
#include "util/TimedObjects.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "util/DestroyAfterPlay.h"

namespace brix {

void activeGameObject::start() {
    startRoutine(ActivateLater(time));
}

Routine activeGameObject::ActivateLater(double seconds) {
    co_await wait(seconds);
    // Checked after the wait, since the target may have been destroyed meanwhile or never set.
    if (timerobject) timerobject->setActive(true);
}

void DestroyAfterGD::start() {
    engine().destroy(&gameObject(), destroyAfter);
}

void AudioWin::start() {
    AudioSource* src = getComponent<AudioSource>();
    if (!src) return;
    src->clip = audioWin;
    src->play();
}

void PlaySoundScript::OnStateEnter() {
    if (!soundClip) return;
    GameObject* cam = engine().findWithTag("MainCamera");
    // Without a tagged camera the sound plays at the world origin.
    Vec3 at = cam ? cam->transform().position() : Vec3::zero();
    // A one-shot emitter at that point that removes itself when the clip is over.
    GameObject* obj = engine().createObject("One shot audio");
    obj->transform().setPosition(at);
    AudioSource* src = obj->addComponent<AudioSource>();
    src->clip = soundClip;
    src->play();
    // The clip must already be on the source, as DestroyAfterPlay takes its waiting time from it.
    obj->addComponent<DestroyAfterPlay>();
}

} // namespace brix
