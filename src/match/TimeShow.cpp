/*
 * Counts a clock down in fixed steps and holds it while `Show` is set: running out leads to
 * ShowDialogue, and HideDialogue resets the clock, which lets it run again.
 */
#include "match/TimeShow.h"

#include "platform/core/Engine.h"

namespace brix {

TimeShow* TimeShow::instance(Engine& e) {
    return e.local<Shared>().instance.get();
}

void TimeShow::start() {
    Shared& s = engine().local<Shared>();
    if (TimeShow* first = s.instance.get(); first && first != this) {
        log().info("Desotyr Me");
        engine().destroy(&gameObject());
        return;
    }
    started = true;
    // Only a root object can outlive its scene.
    if (gameObject().parent()) gameObject().setParent(nullptr);
    gameObject().dontDestroyOnLoad = true;
    s.instance = this;
}

void TimeShow::fixedUpdate() {
    if (Show) return;
    // MiliSeconds is what is left of the current second, from 100 down; when spent it borrows from
    // Seconds, and an empty Seconds borrows a minute. Reset to 1, 0 and 100, the clock reads 0:59
    // after one second and runs out after about 60.
    if (MiliSeconds <= 0.0f) {
        if (Seconds <= 0.0f) {
            Minutes -= 1.0f;
            Seconds = 59.0f;
        } else {
            Seconds -= 1.0f;
        }
        MiliSeconds = 100.0f;
    }
    MiliSeconds -= 100.0f * time().deltaTime;
    if (Minutes <= 0.0f && Seconds <= 0.0f) ShowDialogue();
}

void TimeShow::ShowDialogue() {
    GameObject* d = Dialogue.get();
    if (d && d->activeSelf()) return;
    // Set even without a dialogue object, so the clock waits for a reset either way.
    Show = true;
    if (d) d->setActive(true);
}

void TimeShow::HideDialogue() {
    if (GameObject* d = Dialogue.get()) d->setActive(false);
    ResetEvents();
}

void TimeShow::ResetEvents() {
    Show = false;
    Minutes = DefaultMinutes;
    Seconds = DefaultSeconds;
    MiliSeconds = DefaultMiliseconds;
}

} // namespace brix
