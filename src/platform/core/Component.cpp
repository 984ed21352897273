/*
 * Connects a component to its engine and object: it passes routine calls and shortcuts on, and
 * tells the engine when a change of the enabled flag makes the component start or stop being live.
 * The forwarding calls use engine_ and object_ without a test, so they need a component that has
 * already been given both. References are made from a table, an index and a generation instead of
 * a plain pointer.
 */
#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace brix {

Component::~Component() = default;

Transform& Component::transform() const {
    return object_->transform();
}

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // The flag is already stored, but the engine is told only for an attached component whose
    // object is active.
    if (!attached_ || destroyed_ || !object_->activeInHierarchy()) return;
    if (on)
        engine_->becomeLive(this);
    else
        engine_->stopBeingLive(this);
}

RoutineHandle Component::startRoutine(Routine r) {
    if (destroyed_ || !attached_ || !object_->activeInHierarchy()) {
        engine_->log().error("Coroutine couldn't be started because the game object '" + object_->name() +
                             "' is inactive or destroyed");
        return {};
    }
    return engine_->routines().start(std::move(r), this);
}

void Component::stopRoutine(RoutineHandle h) {
    engine_->routines().stop(h);
}
void Component::stopAllRoutines() {
    engine_->routines().stopOwned(this);
}
bool Component::isRoutineRunning(RoutineHandle h) const {
    return engine_->routines().isRunning(h);
}

const Time& Component::time() const {
    return engine_->time();
}
Log& Component::log() const {
    return engine_->log();
}
Random& Component::random() const {
    return engine_->random();
}
Input& Component::input() const {
    return engine_->input();
}
PrefsStore& Component::prefs() const {
    return engine_->prefs();
}

ComponentRefBase::ComponentRefBase(Component* c) {
    // Leaves the reference empty for null and for a component that has no engine yet.
    if (!c || !c->engine_) return;
    table_ = &c->engine_->componentTable();
    index_ = c->handleIndex_;
    generation_ = c->handleGeneration_;
}

ObjectRef::ObjectRef(GameObject* obj) {
    if (!obj) return;
    h_ = {&obj->engine().objectTable(), obj->handleIndex_, obj->handleGeneration_};
}

} // namespace brix
