// A scene object: name, tag, layer, active flag, transform, children and components. Owned by
// its parent (roots by the engine's scene); everything else refers to it through ObjectRef.
// Created through Engine::createObject or by instantiating a template.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handles.h"
#include "platform/core/Transform.h"
#include "platform/core/Value.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace brix {

class Engine;
struct TypeInfo;

enum class MessageOptions { DontRequireReceiver, RequireReceiver };

class GameObject {
public:
    GameObject(Engine& engine, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    Engine& engine() const { return *engine_; }
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void setLayer(int l) { layer_ = l; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Deactivation delivers onDisable and stops the routines of the subtree's components;
    // activation delivers awake (first time) and onEnable.
    void setActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    GameObject* parent() const { return parent_; }
    size_t childCount() const { return children_.size(); }
    GameObject* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    // Within the running scene only: moving a detached or destroyed object, or moving one under
    // such a parent, is refused with an error in the log.
    void setParent(GameObject* newParent, bool worldPositionStays = true);
    size_t siblingIndex() const;
    // For builders of detached trees (the content loader): appends a detached child.
    GameObject* adoptDetachedChild(std::unique_ptr<GameObject> child);

    // Components.
    template <class T> T* addComponent();
    Component* addComponent(const TypeInfo& type);
    template <class T> T* getComponent() const;
    template <class T> std::vector<T*> getComponents() const;
    template <class T> T* getComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* getComponentInParent() const;
    Component* getComponent(std::string_view typeName) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Named messages: every component of the object whose type handles `name` receives it.
    // Returns whether any receiver took it; with RequireReceiver a missing one is logged as an error.
    bool sendMessage(const std::string& name, const Value& arg = {},
                     MessageOptions opt = MessageOptions::DontRequireReceiver);
    bool sendMessageUpwards(const std::string& name, const Value& arg = {},
                            MessageOptions opt = MessageOptions::DontRequireReceiver);
    bool broadcastMessage(const std::string& name, const Value& arg = {},
                          MessageOptions opt = MessageOptions::DontRequireReceiver);

    ObjectRef ref() { return ObjectRef(this); }
    bool isDestroyed() const { return destroyed_; }
    bool dontDestroyOnLoad = false;
    uint64_t instanceId() const { return instanceId_; }
    // Resource path of the template this object was made from (empty for scene objects).
    const std::string& templatePath() const { return templatePath_; }
    void setTemplatePath(std::string p) { templatePath_ = std::move(p); }

private:
    friend class Engine;
    friend class MessageIndex;
    friend class ObjectRef;
    friend class Transform;

    // Delivers messages to this object's components only; returns receivers reached.
    int deliver(const std::string& name, const Value& arg);
    void collectSubtree(std::vector<GameObject*>& out);
    template <class T> void findInChildren(bool includeInactive, std::vector<T*>* all, T** first) const;

    Engine* engine_;
    std::string name_, tag_ = "Untagged", templatePath_;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false; // true only once attached to the running scene
    bool destroyed_ = false;
    bool attached_ = false;
    uint64_t instanceId_ = 0;
    uint64_t attachSerial_ = 0; // order of joining the scene (see MessageIndex)
    uint32_t handleIndex_ = 0, handleGeneration_ = 0;
    Transform transform_;
    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

// ---- templates ----

template <class T> T* GameObject::getComponent() const {
    for (const auto& c : components_)
        if (!c->isDestroyed())
            if (T* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T> std::vector<T*> GameObject::getComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
        if (!c->isDestroyed())
            if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T>
void GameObject::findInChildren(bool includeInactive, std::vector<T*>* all, T** first) const {
    if (!includeInactive && !activeInHierarchy_ && attached_) return;
    for (const auto& c : components_) {
        if (c->isDestroyed()) continue;
        if (T* t = dynamic_cast<T*>(c.get())) {
            if (first) {
                *first = t;
                return;
            }
            all->push_back(t);
        }
    }
    for (const auto& ch : children_) {
        ch->findInChildren<T>(includeInactive, all, first);
        if (first && *first) return;
    }
}

template <class T> T* GameObject::getComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    findInChildren<T>(includeInactive, nullptr, &found);
    return found;
}

template <class T> std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    findInChildren<T>(includeInactive, &out, nullptr);
    return out;
}

template <class T> T* GameObject::getComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (T* t = o->getComponent<T>()) return t;
    return nullptr;
}

template <class T> T* Component::getComponent() const {
    return object_->getComponent<T>();
}

} // namespace brix
