#include "platform/core/Engine.h"

#include "platform/prefs/MemoryPrefsStore.h"

#include <algorithm>

namespace brix {

namespace {
constexpr double kTimeSlack = 1e-7;
constexpr int kMaxCascade = 64; // rounds of destruction/start cascades handled in one frame
} // namespace

Engine::Engine(Options options)
    : options_(std::move(options)), random_(options_.seed), prefs_(std::make_unique<MemoryPrefsStore>()),
      routines_(time_) {
    log_.setFrameSource([this] { return time_.frameCount; });
}

Engine::~Engine() {
    shuttingDown_ = true;
    std::vector<ObjectRef> all;
    for (const auto& r : roots_)
        all.emplace_back(r.get());
    for (ObjectRef& r : all)
        if (r) destroyNow(r.get());
    compact();
    systems_.clear();
    systemsByType_.clear();
    // One at a time, so that a slot's destructor that asks for another slot finds a sound table.
    while (!locals_.empty()) {
        std::unique_ptr<LocalBase> last = std::move(locals_.back());
        locals_.pop_back();
    }
}

void Engine::setPrefs(std::unique_ptr<PrefsStore> store) {
    if (!store) return;
    // A store swapped during a frame: the old one commits what the frame wrote to it so far.
    if (inTick_) {
        prefs_->endBatch();
        store->beginBatch();
    }
    prefs_ = std::move(store);
}

// ---------------------------------------------------------------- frame

void Engine::tick(float dt) {
    // The settings a frame writes are committed together when it ends: one transaction, durable and
    // atomic before tick returns. A fresh profile's first-run defaults cost one sync, not one each.
    prefs_->beginBatch();
    inTick_ = true;
    if (dt < 0.0f) dt = 0.0f;
    ++time_.frameCount;
    time_.unscaledDeltaTime = dt;
    time_.unscaledTime += dt;
    // One long frame advances game time by at most maximumDeltaTime, the same bound as the
    // fixed steps' catch-up, so the frame clock and the fixed clock never drift apart.
    const float scaled = std::min(dt * time_.timeScale, time_.maximumDeltaTime);
    time_.deltaTime = scaled;
    time_.time += scaled;

    input_.newFrame();
    for (size_t si = 0; si < systems_.size(); ++si) // a hook may add a system
        systems_[si]->beginFrame(*this);

    accumulator_ += scaled;
    while (time_.fixedDeltaTime > 0.0f && accumulator_ + kTimeSlack >= time_.fixedDeltaTime) {
        accumulator_ -= time_.fixedDeltaTime;
        runFixedStep();
    }

    runStarts();
    dispatch(hookLists_[kUpdateHooks], &Component::update);
    routines_.resumeDue();
    dispatch(hookLists_[kLateHooks], &Component::lateUpdate);
    for (size_t si = 0; si < systems_.size(); ++si) // a hook may add a system
        systems_[si]->beforeGui(*this);
    dispatch(hookLists_[kGuiHooks], &Component::onGUI);
    routines_.resumeEndOfFrame();
    processDestruction();
    performSceneLoad();
    for (size_t si = 0; si < systems_.size(); ++si) // a hook may add a system
        systems_[si]->endFrame(*this);
    inTick_ = false;
    prefs_->endBatch();
}

void Engine::runFixedStep() {
    // A fixed step reads the fixed clock: each of several steps in one frame sees its own time.
    time_.fixedTime += time_.fixedDeltaTime;
    const double savedTime = time_.time;
    const float savedDelta = time_.deltaTime;
    time_.time = time_.fixedTime;
    time_.deltaTime = time_.fixedDeltaTime;
    time_.inFixedStep = true;
    dispatch(hookLists_[kFixedHooks], &Component::fixedUpdate);
    for (size_t si = 0; si < systems_.size(); ++si) // a hook may add a system
        systems_[si]->physicsStep(*this, time_.fixedDeltaTime);
    time_.inFixedStep = false;
    time_.time = savedTime;
    time_.deltaTime = savedDelta;
}

void Engine::runStarts() {
    for (int round = 0; !startQueue_.empty() && round < kMaxCascade; ++round) {
        std::vector<Component*> queue;
        queue.swap(startQueue_);
        for (Component* c : queue) {
            c->startQueued_ = false;
            if (c->destroyed_ || !c->live_ || c->started_) continue;
            c->started_ = true;
            c->start();
        }
    }
}

void Engine::dispatch(HookList& list, void (Component::*hook)()) {
    // Components added during the pass land beyond `n` and wait for the next pass; one enabled
    // during the pass further down the list runs in it, as it always did.
    for (size_t i = 0, n = list.size(); i < n; ++i) {
        if (!list.live(i)) continue;
        Component* c = list.at(i);
        if (c->live_ && c->started_) (c->*hook)();
    }
}

void Engine::dropHooks(Component* c) {
    for (int k = 0; k < kHookSlots; ++k) {
        if (c->hookPlace_[k] == HookList::kNone) continue;
        hookLists_[k].drop(c->hookPlace_[k]);
        c->hookPlace_[k] = HookList::kNone;
    }
}

void Engine::setHooksLive(Component* c, bool live) {
    for (int k = 0; k < kHookSlots; ++k)
        if (c->hookPlace_[k] != HookList::kNone) hookLists_[k].setLive(c->hookPlace_[k], live);
}

// ---------------------------------------------------------------- objects

void Engine::registerObject(GameObject* o) {
    HandleTable::Issued h = objectTable_.add(o);
    o->handleIndex_ = h.index;
    o->handleGeneration_ = h.generation;
    o->instanceId_ = nextInstanceId_++;
}

void Engine::registerComponent(Component* c, GameObject* owner, const TypeInfo& t) {
    c->engine_ = this;
    c->object_ = owner;
    c->type_ = &t;
    HandleTable::Issued h = componentTable_.add(c);
    c->handleIndex_ = h.index;
    c->handleGeneration_ = h.generation;
}

std::unique_ptr<GameObject> Engine::makeDetached(std::string name) {
    return std::make_unique<GameObject>(*this, std::move(name));
}

GameObject* Engine::createObject(std::string name, GameObject* parent) {
    return attach(makeDetached(std::move(name)), parent);
}

GameObject* Engine::instantiate(const std::string& templatePath, Vec3 position, Quat rotation,
                                GameObject* parent) {
    if (!resources_) {
        log_.error("Cannot instantiate '" + templatePath + "': no resources");
        return nullptr;
    }
    std::string err;
    std::unique_ptr<GameObject> tree = resources_->buildInstance(*this, templatePath, err);
    if (!tree) {
        if (!err.empty()) log_.error("Cannot instantiate '" + templatePath + "': " + err);
        return nullptr;
    }
    tree->setTemplatePath(templatePath);
    // Position and rotation are world values, set before the lifecycle runs (awake may read them).
    Transform& t = tree->transform();
    if (parent) {
        t.setLocalPosition(parent->transform().inverseTransformPoint(position));
        t.setLocalRotation(Quat::inverse(parent->transform().rotation()) * rotation);
    } else {
        t.setLocalPosition(position);
        t.setLocalRotation(rotation);
    }
    return attach(std::move(tree), parent);
}

GameObject* Engine::attach(std::unique_ptr<GameObject> tree, GameObject* parent) {
    if (!tree) return nullptr;
    GameObject* root = tree.get();
    root->parent_ = parent;
    root->transform_.moved();
    if (parent)
        parent->children_.push_back(std::move(tree));
    else
        roots_.push_back(std::move(tree));

    std::vector<GameObject*> all;
    root->collectSubtree(all);
    // The whole tree is in place before any hook runs, so awake sees its children.
    for (GameObject* o : all) {
        o->attached_ = true;
        messages_.stampAttached(*o);
        o->activeInHierarchy_ = o->activeSelf_ && (!o->parent_ || o->parent_->activeInHierarchy_);
    }
    std::vector<ObjectRef> refs(all.begin(), all.end());
    for (ObjectRef& o : refs)
        for (size_t i = 0; o && i < o->components_.size(); ++i)
            if (!o->components_[i]->attached_) attachComponent(o->components_[i].get());
    return root;
}

void Engine::attachComponent(Component* c) {
    c->attached_ = true;
    uint32_t hooks = c->type_->hooks;
    const uint32_t bits[kHookSlots] = {HookFixedUpdate, HookUpdate, HookLateUpdate, HookGui};
    for (int k = 0; k < kHookSlots; ++k)
        if (hooks & bits[k]) c->hookPlace_[k] = hookLists_[k].add(c);
    if (c->live_) setHooksLive(c, true);
    messages_.add(c);
    ObjectRef owner(c->object_);
    if (!c->object_->activeInHierarchy_) return;
    if (!c->awoken_) {
        c->awoken_ = true;
        c->awake();
    }
    if (owner && !c->destroyed_ && c->enabled_ && owner->activeInHierarchy_) becomeLive(c);
}

void Engine::becomeLive(Component* c) {
    if (c->live_ || c->destroyed_) return;
    c->live_ = true;
    setHooksLive(c, true);
    if (!c->started_ && !c->startQueued_) {
        c->startQueued_ = true;
        startQueue_.push_back(c);
    }
    c->onEnable();
}

void Engine::stopBeingLive(Component* c) {
    if (!c->live_) return;
    c->live_ = false;
    setHooksLive(c, false);
    c->onDisable();
}

std::vector<ObjectRef> Engine::flipHierarchy(GameObject* root, bool active) {
    // Tree order; a subtree whose state does not change (an inactive child while activating, an
    // object already inactive while deactivating) is left as it is.
    std::vector<ObjectRef> changed;
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        bool flips =
            active ? o->activeSelf_ && !o->activeInHierarchy_ && !o->destroyed_ : o->activeInHierarchy_;
        if (!flips) continue;
        o->activeInHierarchy_ = active;
        changed.emplace_back(o);
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it)
            stack.push_back(it->get());
    }
    return changed;
}

void Engine::deliverActivation(GameObject* root) {
    for (ObjectRef& r : flipHierarchy(root, true)) {
        for (size_t i = 0; r && i < r->components_.size(); ++i) {
            Component* c = r->components_[i].get();
            if (c->destroyed_ || !r->activeInHierarchy_) continue;
            if (!c->awoken_) {
                c->awoken_ = true;
                c->awake();
            }
            if (r && c->enabled_ && r->activeInHierarchy_) becomeLive(c);
        }
    }
}

void Engine::deliverDeactivation(GameObject* root) {
    for (ObjectRef& r : flipHierarchy(root, false)) {
        for (size_t i = 0; r && i < r->components_.size(); ++i) {
            Component* c = r->components_[i].get();
            stopBeingLive(c);
            routines_.stopOwned(c);
        }
    }
}

std::unique_ptr<GameObject> Engine::takeOut(GameObject* obj) {
    messages_.treeWillShrink(roots_);
    auto& list = obj->parent_ ? obj->parent_->children_ : roots_;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() != obj) continue;
        std::unique_ptr<GameObject> owned = std::move(*it);
        list.erase(it);
        obj->parent_ = nullptr;
        obj->transform_.moved(); // its world values change with its parent
        return owned;
    }
    return nullptr;
}

// ---------------------------------------------------------------- destruction

void Engine::destroy(GameObject* obj, float delay) {
    if (!obj || obj->destroyed_) return;
    if (delay > 0.0f)
        delayed_.push_back({time_.time + delay, ObjectRef(obj), {}});
    else
        pendingDestroy_.push_back(ObjectRef(obj));
}

void Engine::destroy(Component* c, float delay) {
    if (!c || c->destroyed_) return;
    if (delay > 0.0f)
        delayed_.push_back({time_.time + delay, {}, ComponentRefBase(c)});
    else
        pendingDestroyComponents_.push_back(ComponentRefBase(c));
}

void Engine::destroyImmediate(GameObject* obj) {
    if (obj && !obj->destroyed_) destroyNow(obj);
}

void Engine::destroyImmediate(Component* c) {
    if (c && !c->destroyed_) destroyComponentNow(c);
}

void Engine::destroyNow(GameObject* obj) {
    if (obj->destroyed_) return;
    std::vector<GameObject*> all;
    obj->collectSubtree(all);
    bool wasAttached = obj->attached_;
    // While the subtree's handles still answer (see takeOut).
    if (wasAttached) messages_.treeWillShrink(roots_);
    for (GameObject* o : all)
        o->destroyed_ = true;
    if (wasAttached) {
        for (GameObject* o : all) {
            o->activeInHierarchy_ = false;
            for (size_t i = 0; i < o->components_.size(); ++i) {
                Component* c = o->components_[i].get();
                stopBeingLive(c);
                routines_.stopOwned(c);
            }
        }
        for (GameObject* o : all)
            for (size_t i = 0; i < o->components_.size(); ++i) {
                Component* c = o->components_[i].get();
                if (c->destroyed_) continue;
                c->destroyed_ = true;
                if (c->awoken_) c->onDestroy();
            }
    }
    for (GameObject* o : all) {
        for (const auto& c : o->components_) {
            c->destroyed_ = true;
            dropHooks(c.get());
            if (c->attached_) messages_.remove(c.get());
            componentTable_.remove(c->handleIndex_);
        }
        objectTable_.remove(o->handleIndex_);
    }
    std::unique_ptr<GameObject> owned = takeOut(obj);
    if (owned) graveyard_.push_back(std::move(owned));
    listsDirty_ = true;
}

void Engine::destroyComponentNow(Component* c) {
    if (c->destroyed_) return;
    stopBeingLive(c);
    routines_.stopOwned(c);
    c->destroyed_ = true;
    if (c->awoken_) c->onDestroy();
    dropHooks(c);
    if (c->attached_) messages_.remove(c);
    componentTable_.remove(c->handleIndex_);
    auto& list = c->object_->components_;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() != c) continue;
        componentGraveyard_.push_back(std::move(*it));
        list.erase(it);
        break;
    }
    listsDirty_ = true;
}

void Engine::processDestruction() {
    for (size_t i = 0; i < delayed_.size();) {
        if (time_.time + kTimeSlack >= delayed_[i].at) {
            if (delayed_[i].obj)
                pendingDestroy_.push_back(delayed_[i].obj);
            else if (delayed_[i].comp.getBase())
                pendingDestroyComponents_.push_back(delayed_[i].comp);
            delayed_.erase(delayed_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    for (int round = 0;
         round < kMaxCascade && (!pendingDestroy_.empty() || !pendingDestroyComponents_.empty()); ++round) {
        std::vector<ObjectRef> objs;
        objs.swap(pendingDestroy_);
        std::vector<ComponentRefBase> comps;
        comps.swap(pendingDestroyComponents_);
        for (ComponentRefBase& c : comps)
            if (Component* p = c.getBase()) destroyComponentNow(p);
        for (ObjectRef& o : objs)
            if (o) destroyNow(o.get());
    }
    compact();
}

void Engine::compact() {
    // The hook lists are closed up only once a good share of them is empty: shots come and go
    // every frame, and walking thousands of entries for each would cost more than skipping the
    // empty ones. Nothing reads an empty entry, so the destroyed components may go now.
    for (int k = 0; k < kHookSlots; ++k) {
        HookList& list = hookLists_[k];
        if (list.dropped() > 0 && (shuttingDown_ || list.dropped() * 4 >= list.size()))
            list.compact([k](Component* c, uint32_t place) { c->hookPlace_[k] = place; });
    }
    if (listsDirty_) {
        std::erase_if(startQueue_, [](Component* c) { return c->destroyed_; });
        listsDirty_ = false;
    }
    messages_.compact();
    componentGraveyard_.clear();
    graveyard_.clear();
}

} // namespace brix
