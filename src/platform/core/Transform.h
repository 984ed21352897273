// Position, rotation and scale of a scene object, local to its parent; world values derive
// through the parents. Part of every GameObject (not a separate component).
#pragma once

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

#include <cstddef>
#include <string_view>

namespace brix {

class GameObject;

enum class Space { World, Self };

class Transform {
public:
    explicit Transform(GameObject& owner) : object_(&owner) {}

    GameObject& gameObject() const { return *object_; }

    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalPosition(Vec3 p) { localPosition_ = p; }
    void setLocalRotation(Quat q) { localRotation_ = q.normalized(); }
    void setLocalScale(Vec3 s) { localScale_ = s; }
    void setLocalEulerAngles(Vec3 e) { localRotation_ = Quat::euler(e); }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    Vec3 lossyScale() const;
    void setPosition(Vec3 p);
    void setRotation(Quat q);
    void setEulerAngles(Vec3 e) { setRotation(Quat::euler(e)); }
    void setPositionAndRotation(Vec3 p, Quat q) {
        setPosition(p);
        setRotation(q);
    }

    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }

    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 inverseTransformDirection(Vec3 world) const { return Quat::inverse(rotation()) * world; }

    void translate(Vec3 d, Space space = Space::Self);
    void rotate(Vec3 euler, Space space = Space::Self);
    void lookAt(Vec3 worldPoint, Vec3 up = Vec3::up());

    Transform* parent() const;
    void setParent(Transform* p, bool worldPositionStays = true);
    Transform* root();
    size_t childCount() const;
    Transform* getChild(size_t i) const;
    // Child by name or by a path of names ("Panel/Button"); nullptr when absent.
    Transform* find(std::string_view path) const;
    bool isChildOf(const Transform& other) const;

private:
    GameObject* object_;
    Vec3 localPosition_;
    Quat localRotation_;
    Vec3 localScale_ = Vec3::one();
};

} // namespace brix
