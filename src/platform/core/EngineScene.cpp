// Engine: queries over the running scene, scene loading and the application services.
#include "platform/core/Engine.h"

namespace brix {

// ---------------------------------------------------------------- queries

namespace {
// Depth first, a parent before its children, and the first match ends the search. An inactive
// object hides its whole branch, so an active child below it is not found either.
GameObject* findByName(GameObject* o, std::string_view name) {
    if (!o->activeInHierarchy()) return nullptr;
    if (o->name() == name) return o;
    for (const auto& c : o->children())
        if (GameObject* f = findByName(c.get(), name)) return f;
    return nullptr;
}
void collectTagged(GameObject* o, std::string_view tag, std::vector<GameObject*>& out, bool firstOnly) {
    // With firstOnly set, the test on entry ends the walk once out holds one object: the loops
    // above still call the remaining children, but each call returns at once.
    if (!o->activeInHierarchy() || (firstOnly && !out.empty())) return;
    if (o->tag() == tag) out.push_back(o);
    for (const auto& c : o->children())
        collectTagged(c.get(), tag, out, firstOnly);
}
} // namespace

GameObject* Engine::find(std::string_view path) const {
    if (path.empty()) return nullptr;
    // One leading slash is dropped, so "/Door" is handled as "Door": with no other slash it
    // matches that name at any depth, not just among the roots.
    if (path.front() == '/') path.remove_prefix(1);
    size_t slash = path.find('/');
    if (slash == std::string_view::npos) {
        for (const auto& r : roots_)
            if (GameObject* f = findByName(r.get(), path)) return f;
        return nullptr;
    }
    // "Canvas/Lobby/Panel" splits into first "Canvas" and rest "Lobby/Panel"; only first is
    // matched here against the roots, the rest is left to Transform::find.
    std::string_view first = path.substr(0, slash), rest = path.substr(slash + 1);
    for (const auto& r : roots_) {
        // Several roots may share a name. One that is inactive, or lacks the rest of the path,
        // does not end the search; the next root of that name is tried.
        if (r->name() != first || !r->activeInHierarchy()) continue;
        Transform* t = r->transform().find(rest);
        if (t && t->gameObject().activeInHierarchy()) return &t->gameObject();
    }
    return nullptr;
}

GameObject* Engine::findWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (const auto& r : roots_) {
        collectTagged(r.get(), tag, out, true);
        if (!out.empty()) return out.front();
    }
    return nullptr;
}

std::vector<GameObject*> Engine::findObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (const auto& r : roots_)
        collectTagged(r.get(), tag, out, false);
    return out;
}

void Engine::forEachObject(const std::function<void(GameObject&)>& fn, bool includeInactive) const {
    std::vector<GameObject*> all;
    for (const auto& r : roots_)
        r->collectSubtree(all);
    // The callback may add or destroy objects, so the walk runs over a list of references taken
    // beforehand instead of the live tree. Each reference is tested just before its call, and so
    // is the active state; objects created meanwhile are not visited.
    std::vector<ObjectRef> refs(all.begin(), all.end());
    for (ObjectRef& r : refs)
        if (r && (includeInactive || r->activeInHierarchy())) fn(*r);
}

void Engine::broadcastAll(const std::string& name, const Value& arg) {
    messages_.broadcast(name, arg, nullptr);
}

// ---------------------------------------------------------------- scenes

bool Engine::loadScene(const std::string& name) {
    if (!resources_ || !resources_->hasScene(name)) {
        log_.error("Scene '" + name + "' couldn't be loaded: no such scene");
        return false;
    }
    // The last request wins. A load it replaces ends at once as failed, so that a routine
    // waiting on it goes on instead of waiting for ever.
    if (pendingScene_) {
        log_.info("Scene '" + pendingScene_->scene + "' will not be loaded: '" + name +
                  "' was asked for after it");
        pendingScene_->failed = pendingScene_->isDone = true;
    }
    pendingScene_ = std::make_shared<SceneLoad>();
    pendingScene_->scene = name;
    // 0 lets performSceneLoad go ahead in any frame numbered above 0, this one included.
    // loadSceneAsync overwrites it with the current frame count.
    pendingSceneFrame_ = 0;
    return true;
}

std::shared_ptr<SceneLoad> Engine::loadSceneAsync(const std::string& name) {
    // A refused name still yields an operation, already failed and done, so the caller can wait on
    // the result without a null test. An earlier pending load stays in place, since loadScene
    // returns before touching it.
    if (!loadScene(name)) {
        auto failed = std::make_shared<SceneLoad>();
        failed->scene = name;
        failed->failed = failed->isDone = true;
        return failed;
    }
    // Done at the end of the next frame, not this one.
    pendingSceneFrame_ = time_.frameCount;
    // Shared with the caller, who sees isDone and failed change on this same object. If asked for
    // in frame 7, performSceneLoad returns early in frame 7 and loads in frame 8.
    return pendingScene_;
}

void Engine::performSceneLoad() {
    if (!pendingScene_ || pendingSceneFrame_ >= time_.frameCount) return;
    // Taken out of pendingScene_ first, so that a loadScene call made while this load runs, from a
    // hook for example, queues a new request instead of marking this one as failed.
    std::shared_ptr<SceneLoad> op = std::move(pendingScene_);
    std::vector<std::unique_ptr<GameObject>> fresh;
    std::string err;
    // The new objects are built before any old one is destroyed, so a failed build leaves the
    // current roots and sceneName_ as they were.
    if (!resources_->buildScene(*this, op->scene, fresh, err)) {
        log_.error("Scene '" + op->scene + "' couldn't be loaded: " + err);
        op->failed = op->isDone = true;
        return;
    }
    // Destroying changes the scene, so the roots to go are gathered first, leaving out those
    // marked dontDestroyOnLoad. They are held as references because one destroyNow may end another
    // object in the list.
    std::vector<ObjectRef> old;
    for (const auto& r : roots_)
        if (!r->dontDestroyOnLoad) old.emplace_back(r.get());
    for (ObjectRef& r : old)
        if (r) destroyNow(r.get());
    compact();
    sceneName_ = op->scene;
    for (auto& r : fresh)
        attach(std::move(r));
    op->isDone = true;
    for (size_t si = 0; si < systems_.size(); ++si) // a hook may add a system
        systems_[si]->sceneChanged(*this);
}

void Engine::openURL(const std::string& url) {
    log_.info("Open URL: " + url);
}

} // namespace brix
