/*
 * Changes the scene tree and carries named messages to the components in it. A move takes the
 * object from its old owner through the engine, passes the owning pointer to the new list, and
 * then has the engine deliver activation or deactivation if the effective state differs. Messages
 * to one object, up the parents or down a subtree all end in deliver(), which checks through a
 * weak handle that the object survives its own handlers. Building a detached tree uses the same
 * lists but delivers nothing.
 */
#include "platform/core/GameObject.h"

#include "platform/core/Engine.h"

#include <algorithm>

namespace brix {

GameObject::GameObject(Engine& engine, std::string name)
    : engine_(&engine), name_(std::move(name)), transform_(*this) {
    // Comes after all members are built. The object starts detached and not active in the
    // hierarchy, although its own flag is already true.
    engine.registerObject(this);
}

GameObject::~GameObject() {
    // A tree freed without passing through the engine (a template build that failed) must not
    // leave live handles behind.
    if (destroyed_) return;
    // A slot must be released only once: a second remove would put its index on the free list
    // twice, and two later targets would share it. Hence destroyed components are passed over.
    for (const auto& c : components_)
        if (!c->isDestroyed()) engine_->componentTable().remove(c->handleIndex_);
    engine_->objectTable().remove(handleIndex_);
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    // Stored even when nothing is delivered below, so an object switched while detached or under
    // an inactive parent keeps its setting.
    activeSelf_ = active;
    if (!attached_ || destroyed_) return;
    bool parentActive = !parent_ || parent_->activeInHierarchy_;
    if (!parentActive) return; // the hierarchy state does not change
    if (active)
        engine_->deliverActivation(this);
    else
        engine_->deliverDeactivation(this);
}

void GameObject::setParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == parent_ || newParent == this) return;
    // Only objects of the running scene move: a detached tree is owned by its builder, and a
    // destroyed object is waiting to be freed.
    auto outside = [](const GameObject* o) {
        return o->destroyed_ ? "it is destroyed" : !o->attached_ ? "it is not in the scene" : nullptr;
    };
    if (const char* why = outside(this)) {
        engine_->log().error("Cannot move '" + name_ + "': " + why);
        return;
    }
    if (const char* why = newParent ? outside(newParent) : nullptr) {
        engine_->log().error("Cannot move '" + name_ + "' under '" + newParent->name_ + "': " + why);
        return;
    }
    // Walks up from the new parent. With A over B over C, moving A under C meets C, B, then A and
    // stops; otherwise A would own itself through C and no root would reach it.
    for (GameObject* p = newParent; p; p = p->parent_)
        if (p == this) return; // never make a cycle
    // World values and the old active state must be read while the old parent is still in place.
    Vec3 pos = transform_.position();
    Quat rot = transform_.rotation();
    Vec3 scale = transform_.lossyScale();
    bool wasActive = activeInHierarchy_;
    // From here until the push below, self is the owner of the object, so no early return may come
    // between.
    std::unique_ptr<GameObject> self = engine_->takeOut(this);
    parent_ = newParent;
    transform_.moved();
    if (newParent)
        newParent->children_.push_back(std::move(self));
    else
        engine_->roots_.push_back(std::move(self));
    if (worldPositionStays) {
        transform_.setPosition(pos);
        transform_.setRotation(rot);
        // Local scale is world scale divided by the parent's: world 6 under a parent of 2 gives 3.
        // A parent axis of 0 cannot be divided by, so the world value is kept there.
        Vec3 ps = newParent ? newParent->transform_.lossyScale() : Vec3::one();
        auto div = [](float a, float b) { return b != 0.0f ? a / b : a; };
        transform_.setLocalScale({div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)});
    }
    if (!attached_) return;
    // Only a change of the effective state is delivered: moving between two active parents sends
    // nothing.
    bool nowActive = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
    if (nowActive && !wasActive)
        engine_->deliverActivation(this);
    else if (!nowActive && wasActive)
        engine_->deliverDeactivation(this);
}

// Both sides must still be detached. On refusal the child passed in is freed with the parameter;
// on success the returned pointer does not own.
GameObject* GameObject::adoptDetachedChild(std::unique_ptr<GameObject> child) {
    if (!child || attached_ || child->attached_) return nullptr;
    child->parent_ = this;
    child->transform_.moved();
    children_.push_back(std::move(child));
    return children_.back().get();
}

// An object without a parent is sought among the scene's roots. One that is in neither list also
// gives 0, so 0 does not prove membership.
size_t GameObject::siblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : engine_->roots_;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return i;
    return 0;
}

Component* GameObject::addComponent(const TypeInfo& type) {
    if (!type.create) return nullptr;
    std::unique_ptr<Component> owned = type.create();
    Component* c = owned.get();
    // The object owns the component before the engine learns of it. On a detached object the
    // attach step below is left out.
    components_.push_back(std::move(owned));
    engine_->registerComponent(c, this, type);
    if (attached_) engine_->attachComponent(c);
    return c;
}

// Compares the exact type name, so a base type's name does not find a derived component, unlike
// the template version with its dynamic_cast.
Component* GameObject::getComponent(std::string_view typeName) const {
    for (const auto& c : components_)
        if (!c->isDestroyed() && c->type().name == typeName) return c.get();
    return nullptr;
}

int GameObject::deliver(const std::string& name, const Value& arg) {
    int n = 0;
    // Reads as empty once a handler destroys this object, which ends the loop. With three
    // components present, a fourth added by a handler is not visited, since count stays 3.
    ObjectRef self(this);
    // Handlers may add components: walk by index over the ones present now, and stop if a
    // handler destroyed the object.
    for (size_t i = 0, count = components_.size(); self && i < count && i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->isDestroyed()) continue;
        const MessageHandler* h = c->type().message(name);
        if (!h) continue;
        // Counted before the handler runs, so one that fails is logged but still counts as a
        // receiver.
        ++n;
        std::string err;
        if (!(*h)(*c, arg, err))
            engine_->log().error("Message '" + name + "' to " + c->type().name + " on '" + name_ +
                                 "': " + err);
    }
    return n;
}

bool GameObject::sendMessage(const std::string& name, const Value& arg, MessageOptions opt) {
    int n = activeInHierarchy_ ? deliver(name, arg) : 0;
    if (n == 0 && opt == MessageOptions::RequireReceiver)
        engine_->log().error("SendMessage " + name + " has no receiver on '" + name_ + "'");
    return n > 0;
}

// An inactive object is passed over but the climb goes on, since its parent may still be active.
bool GameObject::sendMessageUpwards(const std::string& name, const Value& arg, MessageOptions opt) {
    int n = 0;
    ObjectRef self(this);
    for (ObjectRef o = self; o; o = ObjectRef(o->parent_))
        if (o->activeInHierarchy_) n += o->deliver(name, arg);
    if (n == 0 && opt == MessageOptions::RequireReceiver)
        engine_->log().error("SendMessageUpwards " + name + " has no receiver on '" + name_ + "'");
    return n > 0;
}

bool GameObject::broadcastMessage(const std::string& name, const Value& arg, MessageOptions opt) {
    // A detached tree has no receivers yet: nothing of it is active.
    int n = attached_ ? engine_->messages_.broadcast(name, arg, this) : 0;
    if (n == 0 && opt == MessageOptions::RequireReceiver)
        engine_->log().error("BroadcastMessage " + name + " has no receiver on '" + name_ + "'");
    return n > 0;
}

// Appends in pre-order without clearing the list: A with children B (holding C) and D gives A, B,
// C, D.
void GameObject::collectSubtree(std::vector<GameObject*>& out) {
    out.push_back(this);
    for (const auto& c : children_)
        c->collectSubtree(out);
}

} // namespace brix
