// Base of every behaviour attached to a scene object. The engine calls the lifecycle hooks in
// the documented frame order (see Engine.h); a component type declares its data fields, named
// messages and remote calls once, in `static void describe(ComponentType<T>&)`.
#pragma once

#include "platform/core/Handles.h"
#include "platform/core/Routine.h"
#include "platform/core/TypeInfo.h"
#include "platform/core/Value.h"

#include <string>
#include <string_view>

namespace brix {

class Engine;
class GameObject;
class Collider;
struct Collision;
class Transform;
class Log;
class Random;
class Input;
class PrefsStore;
struct Time;

class Component {
public:
    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // Lifecycle hooks.
    virtual void awake() {}       // once, when the object is first active (at creation for live objects)
    virtual void onEnable() {}    // each time the component becomes enabled and its object active
    virtual void start() {}       // once, at the start point of the frame before its first update
    virtual void fixedUpdate() {} // every fixed step, after start
    virtual void update() {}      // every frame, after start
    virtual void lateUpdate() {}  // every frame, after update and the routine step
    virtual void onGUI() {}       // every GUI pass
    virtual void onDisable() {}   // each time it stops being enabled-and-active, and before onDestroy
    virtual void onDestroy() {}   // once, when destroyed (only if it was awoken)

    // Physics events, delivered after each physics step to the active and enabled components of
    // both objects involved (see PhysicsSystem). `other` is the collider on the other object.
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void onTriggerStay(Collider& /*other*/) {}
    virtual void onTriggerExit(Collider& /*other*/) {}
    virtual void onCollisionEnter(const Collision& /*collision*/) {}

    GameObject& gameObject() const { return *object_; }
    Transform& transform() const;
    Engine& engine() const { return *engine_; }
    const TypeInfo& type() const { return *type_; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const { return live_; }
    bool isDestroyed() const { return destroyed_; }

    // Routines owned by this component.
    RoutineHandle startRoutine(Routine r);
    void stopRoutine(RoutineHandle h);
    void stopAllRoutines();
    bool isRoutineRunning(RoutineHandle h) const;

    template <class T> T* getComponent() const;

    // Shortcuts into the engine.
    const Time& time() const;
    Log& log() const;
    Random& random() const;
    Input& input() const;
    PrefsStore& prefs() const;

    ComponentRefBase ref() { return ComponentRefBase(this); }

private:
    friend class Engine;
    friend class GameObject;
    friend class RoutineScheduler;
    friend class ComponentRefBase;

    Engine* engine_ = nullptr;
    GameObject* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    uint32_t handleIndex_ = 0, handleGeneration_ = 0;
    uint32_t routines_ = 0;
    bool enabled_ = true; // the component's own flag
    bool live_ = false;   // enabled and object active in hierarchy, onEnable delivered
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyed_ = false; // destruction requested or done
    bool attached_ = false;  // part of the running scene (lifecycle delivered)
    // Its place in the engine's fixed, update, late and GUI lists (HookList::kNone: not in it).
    uint32_t hookPlace_[4] = {UINT32_MAX, UINT32_MAX, UINT32_MAX, UINT32_MAX};
};

} // namespace brix
