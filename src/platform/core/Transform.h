// Position, rotation and scale of a scene object, local to its parent; world values derive
// through the parents. Part of every GameObject (not a separate component).
//
// World values are cached: a local change (or a new parent) marks the object and everything
// under it out of date, and the next read of a value computes that value again, so reading a
// transform that nothing moved costs no walk up the parents. Only the values a change can touch
// are marked: a turn or a move leaves the world scale (the product of the local scales) as it is. worldVersion() lets a consumer of
// world values (the physics world) skip what did not move: it changes whenever the world
// placement may have. Writing a value a transform already holds changes nothing and marks
// nothing.
#pragma once

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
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
    void setLocalPosition(Vec3 p) { assign(localPosition_, p, kPosition); }
    void setLocalRotation(Quat q) { assign(localRotation_, q.normalized(), kTurned); }
    void setLocalScale(Vec3 s) { assign(localScale_, s, kScaled); }
    void setLocalEulerAngles(Vec3 e) { assign(localRotation_, Quat::euler(e), kTurned); }

    Vec3 position() const {
        if (stale_ & kPosition) refreshPosition();
        return worldPosition_;
    }
    Quat rotation() const {
        if (stale_ & kRotation) refreshRotation();
        return worldRotation_;
    }
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    Vec3 lossyScale() const {
        if (stale_ & kScale) refreshScale();
        return worldScale_;
    }
    // Rises whenever the world position, rotation or scale may have changed since it was last
    // asked for: an equal value means the world placement is the same.
    uint64_t worldVersion() const {
        if (sealed_) unseal(sealed_);
        return version_;
    }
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
    friend class Engine;
    friend class GameObject;

    // Which cached world values are out of date. What a local change can touch, in the object
    // and under it: a move, the positions; a turn, positions and rotations; a new scale,
    // positions and scales.
    enum : uint8_t {
        kPosition = 1,
        kRotation = 2,
        kScale = 4,
        kAll = 7,
        kTurned = kPosition | kRotation,
        kScaled = kPosition | kScale
    };

    // Stores a local value; a different one (bit for bit, so -0 replaces 0) marks the subtree.
    template <class T> void assign(T& field, const T& value, uint8_t touches) {
        if (std::memcmp(&field, &value, sizeof(T)) == 0) return;
        field = value;
        markStale(touches);
    }
    // The parent changed: every world value of this object and its subtree is out of date.
    void moved() { markStale(kAll); }
    // Marks `values` out of date here and under here. A value sealed here is out of date in the
    // whole subtree already, which ends the marking.
    void markStale(uint8_t values) {
        if ((sealed_ & values) != values) markSubtree(values);
    }
    void markSubtree(uint8_t values);
    // A value computed (or a version handed out) here breaks the seal of these values here and in
    // the parents that hold it, so the next change above reaches this object again.
    void unseal(uint8_t values) const;
    // Each value is folded from this object's local one up through the parents, as it always
    // was, so it comes out the same bit for bit whatever was read before.
    void refreshPosition() const;
    void refreshRotation() const;
    void refreshScale() const;

    GameObject* object_;
    Vec3 localPosition_;
    Quat localRotation_;
    Vec3 localScale_ = Vec3::one();
    mutable Vec3 worldPosition_;
    mutable Quat worldRotation_;
    mutable Vec3 worldScale_ = Vec3::one();
    uint64_t version_ = 0;
    mutable uint8_t stale_ = kAll;
    // Out of date here and in every object under here: sealed in each of them too.
    mutable uint8_t sealed_ = kAll;
};

} // namespace brix
