// Weak handles to scene objects and components. They read as empty (false, nullptr) once their
// target is destroyed; they are the only way to keep a reference across frames.
#pragma once

#include "platform/core/HandleTable.h"
#include "platform/core/Value.h"

namespace brix {

class GameObject;
class Component;

class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(GameObject* obj);
    explicit ObjectRef(ObjectHandle h) : h_(h) {}

    GameObject* get() const {
        return h_.table ? static_cast<GameObject*>(
                              static_cast<const HandleTable*>(h_.table)->get(h_.index, h_.generation))
                        : nullptr;
    }
    GameObject* operator->() const { return get(); }
    GameObject& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const ObjectRef& o) const { return get() == o.get(); }
    bool operator==(const GameObject* o) const { return get() == o; }
    ObjectHandle handle() const { return h_; }
    void reset() { h_ = {}; }

private:
    ObjectHandle h_;
};

class ComponentRefBase {
public:
    ComponentRefBase() = default;
    ComponentRefBase(Component* c);
    Component* getBase() const {
        return table_ ? static_cast<Component*>(table_->get(index_, generation_)) : nullptr;
    }
    void reset() { table_ = nullptr; }

private:
    const HandleTable* table_ = nullptr;
    uint32_t index_ = 0, generation_ = 0;
};

// A weak handle to a component of type T (or derived).
template <class T> class ComponentRef : public ComponentRefBase {
public:
    ComponentRef() = default;
    ComponentRef(T* c) : ComponentRefBase(c) {}
    ComponentRef(std::nullptr_t) {}

    T* get() const { return static_cast<T*>(getBase()); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return getBase() != nullptr; }
    bool operator==(const ComponentRef& o) const { return getBase() == o.getBase(); }
    bool operator==(const T* o) const { return get() == o; }
};

} // namespace brix
