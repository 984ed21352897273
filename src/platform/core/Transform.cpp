/*
 * Keeps the local placement as the source and derives world values from it on demand. World
 * setters convert their value into the parent's space and hand it to assign(), which marks the
 * subtree out of date. Once a subtree is marked and sealed, further changes stop at its top until
 * a read breaks the seal. The hierarchy itself is held by GameObject, which parent() and the child
 * methods ask.
 */
#include "platform/core/Transform.h"

#include "platform/core/GameObject.h"

namespace brix {

Transform* Transform::parent() const {
    GameObject* p = object_->parent();
    return p ? &p->transform() : nullptr;
}

void Transform::markSubtree(uint8_t values) {
    stale_ |= values;
    sealed_ |= values;
    // Only a marking that gets past the seal raises the version. worldVersion() breaks the seal,
    // so the next change after it was asked for counts.
    ++version_;
    for (const auto& c : object_->children_)
        c->transform_.markStale(values);
}

void Transform::unseal(uint8_t values) const {
    // A seal in a parent implies the same seal here, so the walk ends at the first parent
    // without one.
    for (const Transform* t = this; t && (t->sealed_ & values); t = t->parent())
        t->sealed_ &= static_cast<uint8_t>(~values);
}

void Transform::refreshPosition() const {
    unseal(kPosition);
    Vec3 p = localPosition_;
    // For example, local (1,0,0) under an unrotated root at (5,0,0) with scale 2 gives (7,0,0).
    // The parents' own caches are not filled.
    for (const Transform* t = parent(); t; t = t->parent())
        p = t->localPosition_ + t->localRotation_ * Vec3::scale(t->localScale_, p);
    worldPosition_ = p;
    stale_ &= ~kPosition;
}

void Transform::refreshRotation() const {
    unseal(kRotation);
    Quat q = localRotation_;
    for (const Transform* t = parent(); t; t = t->parent())
        q = t->localRotation_ * q;
    worldRotation_ = q;
    stale_ &= ~kRotation;
}

void Transform::refreshScale() const {
    unseal(kScale);
    Vec3 s = localScale_;
    for (const Transform* t = parent(); t; t = t->parent())
        s = Vec3::scale(t->localScale_, s);
    worldScale_ = s;
    stale_ &= ~kScale;
}

void Transform::setPosition(Vec3 p) {
    Transform* par = parent();
    assign(localPosition_, par ? par->inverseTransformPoint(p) : p, kPosition);
}

void Transform::setRotation(Quat q) {
    Transform* par = parent();
    assign(localRotation_, (par ? Quat::inverse(par->rotation()) * q : q).normalized(), kTurned);
}

Vec3 Transform::transformPoint(Vec3 local) const {
    Vec3 p = localPosition_ + localRotation_ * Vec3::scale(localScale_, local);
    Transform* par = parent();
    return par ? par->transformPoint(p) : p;
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    Transform* par = parent();
    // The recursion converts from the root down, undoing position, rotation and scale at each
    // level: x = 7 under that root at 5 with scale 2 gives 1.
    Vec3 inParent = par ? par->inverseTransformPoint(world) : world;
    Vec3 d = Quat::inverse(localRotation_) * (inParent - localPosition_);
    // An axis scaled to 0 can't be inverted, so it yields 0 instead of dividing by zero.
    auto div = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    return {div(d.x, localScale_.x), div(d.y, localScale_.y), div(d.z, localScale_.z)};
}

void Transform::translate(Vec3 d, Space space) {
    // Self turns d by the world rotation but doesn't scale it.
    if (space == Space::Self)
        setPosition(position() + transformDirection(d));
    else
        setPosition(position() + d);
}

void Transform::rotate(Vec3 euler, Space space) {
    Quat r = Quat::euler(euler);
    // r on the right turns about the object's own axes; the other branch puts it on the left to
    // turn about the world's.
    if (space == Space::Self)
        assign(localRotation_, (localRotation_ * r).normalized(), kTurned);
    else
        setRotation(r * rotation());
}

void Transform::lookAt(Vec3 worldPoint, Vec3 up) {
    Vec3 d = worldPoint - position();
    // Points closer than 1e-6 give no usable direction, so the rotation stays as it is.
    if (d.sqrMagnitude() < 1e-12f) return;
    setRotation(Quat::lookRotation(d, up));
}

void Transform::setParent(Transform* p, bool worldPositionStays) {
    object_->setParent(p ? &p->gameObject() : nullptr, worldPositionStays);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent())
        t = t->parent();
    return t;
}

size_t Transform::childCount() const {
    return object_->childCount();
}

Transform* Transform::getChild(size_t i) const {
    GameObject* c = object_->child(i);
    return c ? &c->transform() : nullptr;
}

Transform* Transform::find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        // The first child of that name is taken for good: if the rest of the path fails below it,
        // a sibling of the same name is not tried.
        for (size_t i = 0; i < cur->childCount() && !next; ++i)
            if (cur->getChild(i)->gameObject().name() == part) next = cur->getChild(i);
        if (!next) return nullptr;
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

bool Transform::isChildOf(const Transform& other) const {
    // The walk starts at this transform, so it counts as a child of itself.
    for (const Transform* t = this; t; t = t->parent())
        if (t == &other) return true;
    return false;
}

} // namespace brix
