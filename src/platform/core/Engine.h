// One client program's engine: the time, the running scene, input, the settings store, the
// random source, the log, the platform systems and the client-local singletons.
//
// Frame order of tick(dt), which every test relies on:
//   0. input: the state set since the last frame becomes this frame's (down/up edges);
//   1. systems' beginFrame: network traffic received since the last frame is delivered
//      (unless dispatch is paused);
//   2. fixed steps: while the scaled-time accumulator holds a fixed step (0.02 s by default;
//      a frame's scaled time, and so its catch-up, is at most maximumDeltaTime): fixedUpdate of
//      every started active component, then the systems' physicsStep: the physics world advances
//      by exactly one fixed step, then the trigger and contact events of that step
//      (onTriggerExit/Enter/Stay, onCollisionEnter) are delivered from a queue, so no hook runs
//      while the world is walked; time() reads the fixed clock meanwhile;
//   3. start of every component that became active and has not started yet (components made
//      during a start are started in the same step);
//   4. update;
//   5. timed routines whose wait has elapsed or that wait a frame or a predicate;
//   6. lateUpdate;
//   7. the GUI pass (systems' beforeGui, then onGUI);
//   8. routines waiting for the end of the frame;
//   9. deferred and delayed destruction, then a pending scene load;
//  10. systems' endFrame: outgoing state streams when their send interval is due;
//  11. the settings written during the frame are committed, together (one batch of the store).
// Components made during a step get their first update after their start, in a later step.
// Lists are never changed while they are walked: additions wait for the next pass, removals
// are flags until step 9.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/HandleTable.h"
#include "platform/core/HookList.h"
#include "platform/core/Log.h"
#include "platform/core/MessageIndex.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/Routine.h"
#include "platform/core/Time.h"
#include "platform/core/TypeSlot.h"
#include "platform/input/Input.h"
#include "platform/prefs/PrefsStore.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace brix {

// An asynchronous scene load. A routine waits for it with a named predicate (see Routine.h):
//     auto loaded = [op] { return op->isDone; };
//     co_await waitUntil(loaded);
struct SceneLoad {
    std::string scene;
    bool isDone = false;
    bool failed = false;
    float progress() const { return isDone ? 1.0f : 0.0f; }
};

class Engine {
public:
    struct Options {
        uint64_t seed = 1;
        std::string name = "client";
    };
    explicit Engine(Options options);
    Engine() : Engine(Options{}) {}
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    void tick(float dt);

    // Services.
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Log& log() { return log_; }
    Random& random() { return random_; }
    Input& input() { return input_; }
    PrefsStore& prefs() { return *prefs_; }
    void setPrefs(std::unique_ptr<PrefsStore> store);
    Resources* resources() { return resources_.get(); }
    void setResources(std::unique_ptr<Resources> r) { resources_ = std::move(r); }
    RoutineScheduler& routines() { return routines_; }
    const std::string& name() const { return options_.name; }

    // Client-local singleton of type T (default-constructed on first use). Class-wide state of
    // game components lives here, never in C++ statics.
    template <class T> T& local();
    template <class T> T* findLocal();

    template <class T> T& addSystem(std::unique_ptr<T> s);
    template <class T> T* system();

    // Objects.
    GameObject* createObject(std::string name, GameObject* parent = nullptr);
    // Instantiates a template resource; nullptr (with an error logged) when it cannot be built.
    // A template marked cosmetic is not made (nullptr, no error) where no screen is drawn.
    GameObject* instantiate(const std::string& templatePath, Vec3 position, Quat rotation,
                            GameObject* parent = nullptr);
    GameObject* instantiate(const std::string& templatePath) {
        return instantiate(templatePath, Vec3::zero(), Quat::identity());
    }
    // Puts a detached tree (from the resources) into the scene and runs its lifecycle.
    GameObject* attach(std::unique_ptr<GameObject> tree, GameObject* parent = nullptr);
    std::unique_ptr<GameObject> makeDetached(std::string name);

    // Destruction happens at step 9 of this frame, or `delay` seconds (scaled) from now.
    void destroy(GameObject* obj, float delay = 0.0f);
    void destroy(Component* c, float delay = 0.0f);
    void destroyImmediate(GameObject* obj);
    void destroyImmediate(Component* c);

    // Queries over the running scene.
    GameObject* find(std::string_view nameOrPath) const; // active objects; "A/B" is a path from a root
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findObjectsWithTag(std::string_view tag) const;
    template <class T> T* findObjectOfType(bool includeInactive = false) const;
    template <class T> std::vector<T*> findObjectsOfType(bool includeInactive = false) const;
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    void forEachObject(const std::function<void(GameObject&)>& fn, bool includeInactive = true) const;

    // Scenes. A load replaces the scene at step 9 (objects marked dontDestroyOnLoad stay). Of
    // several requests before that, the last wins; the loads it replaces end done and failed.
    const std::string& sceneName() const { return sceneName_; }
    bool loadScene(const std::string& name);
    std::shared_ptr<SceneLoad> loadSceneAsync(const std::string& name);
    bool sceneLoadPending() const { return pendingScene_ != nullptr; }

    // A named message to every active object of the scene (service callbacks use this); only the
    // objects with a receiver for it are visited.
    void broadcastAll(const std::string& name, const Value& arg = {});

    // Whether a screen shows this client's scene (the window's client). A client nobody watches
    // makes no cosmetic objects (spent shells, impact effects): no rule of the game looks for them.
    bool drawn() const { return drawn_; }
    void setDrawn(bool drawn) { drawn_ = drawn; }

    // Application services.
    void openURL(const std::string& url);
    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    std::string productName = "Brixmoor";

    HandleTable& objectTable() { return objectTable_; }
    HandleTable& componentTable() { return componentTable_; }

private:
    friend class GameObject;
    friend class Component;

    struct LocalBase {
        virtual ~LocalBase() = default;
    };
    template <class T> struct LocalBox : LocalBase { T value{}; };

    void registerObject(GameObject* o);
    void registerComponent(Component* c, GameObject* owner, const TypeInfo& t);
    void attachComponent(Component* c);
    std::vector<ObjectRef> flipHierarchy(GameObject* root, bool active);
    void deliverActivation(GameObject* root);
    void deliverDeactivation(GameObject* root);
    void becomeLive(Component* c);
    void stopBeingLive(Component* c);
    void destroyNow(GameObject* obj);
    void destroyComponentNow(Component* c);
    void processDestruction();
    void performSceneLoad();
    void compact();
    void runFixedStep();
    void runStarts();
    void dispatch(HookList& list, void (Component::*hook)());
    void setHooksLive(Component* c, bool live);
    void dropHooks(Component* c); // a destroyed component leaves the hook lists
    std::unique_ptr<GameObject> takeOut(GameObject* obj);

    Options options_;
    Time time_;
    Log log_;
    Random random_;
    Input input_;
    std::unique_ptr<PrefsStore> prefs_;
    std::unique_ptr<Resources> resources_;
    RoutineScheduler routines_;
    HandleTable objectTable_, componentTable_;
    std::vector<std::unique_ptr<GameObject>> roots_;
    // By hook, in the order of Component::hookPlace_.
    enum HookSlot { kFixedHooks, kUpdateHooks, kLateHooks, kGuiHooks, kHookSlots };
    HookList hookLists_[kHookSlots];
    std::vector<Component*> startQueue_;
    MessageIndex messages_;
    std::vector<ObjectRef> pendingDestroy_;
    std::vector<ComponentRefBase> pendingDestroyComponents_;
    struct Delayed {
        double at;
        ObjectRef obj;
        ComponentRefBase comp;
    };
    std::vector<Delayed> delayed_;
    std::vector<std::unique_ptr<GameObject>> graveyard_;
    std::vector<std::unique_ptr<Component>> componentGraveyard_;
    bool listsDirty_ = false;
    std::string sceneName_;
    std::shared_ptr<SceneLoad> pendingScene_;
    int64_t pendingSceneFrame_ = 0;
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    std::vector<EngineSystem*> systemsByType_;       // by detail::typeSlot<T>()
    std::vector<std::unique_ptr<LocalBase>> locals_; // by detail::typeSlot<T>()
    double accumulator_ = 0.0;
    uint64_t nextInstanceId_ = 1;
    bool quitRequested_ = false;
    bool drawn_ = false;
    bool shuttingDown_ = false;
    bool inTick_ = false;
};

// ---- templates ----

template <class T> T& Engine::local() {
    const uint32_t slot = detail::typeSlot<T>();
    if (slot >= locals_.size() || !locals_[slot]) {
        auto box = std::make_unique<LocalBox<T>>();
        if (slot >= locals_.size()) locals_.resize(slot + 1);
        locals_[slot] = std::move(box);
    }
    return static_cast<LocalBox<T>*>(locals_[slot].get())->value;
}

template <class T> T* Engine::findLocal() {
    const uint32_t slot = detail::typeSlot<T>();
    LocalBase* box = slot < locals_.size() ? locals_[slot].get() : nullptr;
    return box ? &static_cast<LocalBox<T>*>(box)->value : nullptr;
}

template <class T> T& Engine::addSystem(std::unique_ptr<T> s) {
    T& ref = *s;
    const uint32_t slot = detail::typeSlot<T>();
    if (slot >= systemsByType_.size()) systemsByType_.resize(slot + 1, nullptr);
    systemsByType_[slot] = s.get();
    systems_.push_back(std::move(s));
    return ref;
}

template <class T> T* Engine::system() {
    const uint32_t slot = detail::typeSlot<T>();
    return slot < systemsByType_.size() ? static_cast<T*>(systemsByType_[slot]) : nullptr;
}

template <class T> T* Engine::findObjectOfType(bool includeInactive) const {
    for (const auto& r : roots_)
        if (T* t = r->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T> std::vector<T*> Engine::findObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (const auto& r : roots_) {
        auto v = r->getComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), v.begin(), v.end());
    }
    return out;
}

template <class T> T* GameObject::addComponent() {
    const TypeInfo& t = typeInfo<T>();
    auto owned = std::make_unique<T>();
    T* c = owned.get();
    components_.push_back(std::move(owned));
    engine_->registerComponent(c, this, t);
    if (attached_) engine_->attachComponent(c);
    return c;
}

} // namespace brix
