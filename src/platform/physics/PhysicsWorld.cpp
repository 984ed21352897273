// PhysicsWorld: the Bullet world, the entries and the fixed step. Queries are in
// PhysicsQueries.cpp, trigger and contact events in PhysicsEvents.cpp.
#include "platform/physics/PhysicsWorld.h"

#include "platform/core/Engine.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

namespace brix {

// Skips pairs that need neither a contact response nor an event (a controller against a wall,
// two static colliders) and pairs the game asked to ignore.
class PhysicsWorld::Dispatcher : public btCollisionDispatcher {
public:
    Dispatcher(btCollisionConfiguration* config, const PhysicsWorld& world)
        : btCollisionDispatcher(config), world_(world) {}
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        return btCollisionDispatcher::needsCollision(a, b) && world_.wantsPair(a, b);
    }

private:
    const PhysicsWorld& world_;
};

// Keeps pairs that can never need the narrowphase out of the pair cache: besides the layer
// masks, at least one side must be a trigger or a simulated body. An entry's kind is fixed while
// it is in the world (a change takes it out and adds it again), so the answer never goes stale.
// Pairs the game ignores stay with the dispatcher, as an ignore may be lifted at any time.
class PhysicsWorld::PairFilter : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0 ||
            (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0)
            return false;
        return pairCanMeet(entryOf(p0), entryOf(p1));
    }

private:
    static const PhysicsEntry* entryOf(const btBroadphaseProxy* p) {
        auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
        return o ? static_cast<const PhysicsEntry*>(o->getUserPointer()) : nullptr;
    }
};

namespace {

std::unique_ptr<btCollisionShape> makeShape(const ColliderShape& d) {
    constexpr float kMin = 1e-3f;
    switch (d.kind) {
    case ShapeKind::Box: {
        Vec3 h = Vec3::max(d.halfExtents, Vec3::one() * kMin);
        auto box = std::make_unique<btBoxShape>(bt(h));
        // The margin rounds the edges; keep it well inside thin boxes.
        float smallest = std::fmin(h.x, std::fmin(h.y, h.z));
        box->setMargin(std::fmin(0.04f, smallest * 0.5f));
        return box;
    }
    case ShapeKind::Sphere:
        return std::make_unique<btSphereShape>(std::fmax(d.radius, kMin));
    case ShapeKind::Capsule: {
        float r = std::fmax(d.radius, kMin);
        float cyl = std::fmax(0.0f, d.height - 2.0f * r);
        if (d.axis == 0) return std::make_unique<btCapsuleShapeX>(r, cyl);
        if (d.axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cyl);
        return std::make_unique<btCapsuleShape>(r, cyl);
    }
    }
    return nullptr;
}

template <class E> std::vector<E*> waiting(std::vector<std::unique_ptr<E>>& slots) {
    std::vector<E*> out;
    for (auto& e : slots)
        if (e && !e->inWorld) out.push_back(e.get());
    std::sort(out.begin(), out.end(), [](const E* a, const E* b) { return a->seq < b->seq; });
    return out;
}

} // namespace

PhysicsWorld::PhysicsWorld(Engine& engine, LayerTable table) : layers(std::move(table)), engine_(engine) {
    createWorld();
}

PhysicsWorld::~PhysicsWorld() {
    destroyWorld();
}

void PhysicsWorld::createWorld() {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<Dispatcher>(config_.get(), *this);
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    pairFilter_ = std::make_unique<PairFilter>();
    broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(pairFilter_.get());
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       config_.get());
    world_->setGravity(bt(gravity_));
    // Static colliders sleep; their bounds are refreshed only when they move.
    world_->setForceUpdateAllAabbs(false);
    // Bullet repeats itself step for step only with sorted pairs and the solver's order fixed.
    world_->getDispatchInfo().m_deterministicOverlappingPairs = true;
    world_->getSolverInfo().m_solverMode &= ~SOLVER_RANDMIZE_ORDER;
}

void PhysicsWorld::destroyWorld() {
    for (auto& b : bodies_)
        if (b) takeOut(*b);
    for (auto& c : colliders_)
        if (c) takeOut(*c);
    world_.reset();
    solver_.reset();
    broadphase_.reset();
    pairFilter_.reset();
    dispatcher_.reset();
    config_.reset();
}

void PhysicsWorld::rebuild() {
    destroyWorld();
    createWorld();
    triggerPairs_.clear();
    contacts_.clear();
    queue_.clear();
    steps_ = 0;
    pending_ = true;
}

void PhysicsWorld::setGravity(Vec3 g) {
    gravity_ = g;
    world_->setGravity(bt(g));
}

size_t PhysicsWorld::colliderCount() const {
    return colliders_.size() - freeColliders_.size();
}

// ---------------------------------------------------------------- registration

ColliderEntry* PhysicsWorld::entryOf(const Collider& c) const {
    return c.slot_ && c.slot_ <= colliders_.size() ? colliders_[c.slot_ - 1].get() : nullptr;
}

BodyEntry* PhysicsWorld::bodyEntry(const Rigidbody& rb) {
    return rb.slot_ && rb.slot_ <= bodies_.size() ? bodies_[rb.slot_ - 1].get() : nullptr;
}

ColliderEntry* PhysicsWorld::controllerEntry(const CharacterController& cc) {
    flush();
    ColliderEntry* e = entryOf(cc);
    return e && e->inWorld && e->kind == ColliderKind::Controller ? e : nullptr;
}

void PhysicsWorld::addCollider(Collider& c) {
    if (entryOf(c)) return;
    auto e = std::make_unique<ColliderEntry>();
    e->seq = nextSeq_++;
    e->collider = ComponentRef<Collider>(&c);
    uint32_t slot;
    if (!freeColliders_.empty()) {
        slot = freeColliders_.back();
        freeColliders_.pop_back();
        colliders_[slot] = std::move(e);
    } else {
        slot = uint32_t(colliders_.size());
        colliders_.push_back(std::move(e));
    }
    c.slot_ = slot + 1;
    pending_ = true;
}

void PhysicsWorld::removeCollider(Collider& c) {
    ColliderEntry* e = entryOf(c);
    if (!e) return;
    forgetPairs(e, true);
    for (auto it = ignoredPairs_.begin(); it != ignoredPairs_.end();)
        it = it->first == e->seq || it->second == e->seq ? ignoredPairs_.erase(it) : std::next(it);
    takeOut(*e);
    colliders_[c.slot_ - 1].reset();
    freeColliders_.push_back(c.slot_ - 1);
    c.slot_ = 0;
}

void PhysicsWorld::addBody(Rigidbody& rb) {
    if (bodyEntry(rb)) return;
    auto e = std::make_unique<BodyEntry>();
    e->seq = nextSeq_++;
    e->isBody = true;
    e->rb = ComponentRef<Rigidbody>(&rb);
    uint32_t slot;
    if (!freeBodies_.empty()) {
        slot = freeBodies_.back();
        freeBodies_.pop_back();
        bodies_[slot] = std::move(e);
    } else {
        slot = uint32_t(bodies_.size());
        bodies_.push_back(std::move(e));
    }
    rb.slot_ = slot + 1;
    pending_ = true;
    markObjectColliders(rb.gameObject());
}

void PhysicsWorld::removeBody(Rigidbody& rb) {
    BodyEntry* e = bodyEntry(rb);
    if (!e) return;
    forgetPairs(e, false);
    takeOut(*e);
    bodies_[rb.slot_ - 1].reset();
    freeBodies_.push_back(rb.slot_ - 1);
    rb.slot_ = 0;
    markObjectColliders(rb.gameObject());
}

// The colliders of an object whose body came or went are built again as the right kind.
void PhysicsWorld::markObjectColliders(GameObject& obj) {
    for (Collider* c : obj.getComponents<Collider>())
        if (ColliderEntry* e = entryOf(*c)) takeOut(*e);
}

ColliderKind PhysicsWorld::kindOf(const Collider& c) const {
    if (dynamic_cast<const CharacterController*>(&c)) return ColliderKind::Controller;
    if (c.isTrigger) return ColliderKind::Trigger;
    Rigidbody* rb = c.attachedRigidbody();
    return rb && rb->slot_ ? ColliderKind::BodyPart : ColliderKind::Static;
}

// ---------------------------------------------------------------- joining and leaving

void PhysicsWorld::flush() {
    if (!pending_) return;
    for (ColliderEntry* e : waiting(colliders_))
        addToWorld(*e);
    for (BodyEntry* b : waiting(bodies_))
        addToWorld(*b);
    pending_ = false;
}

void PhysicsWorld::addToWorld(ColliderEntry& e) {
    Collider* c = e.collider.get();
    if (!c) return;
    e.kind = kindOf(*c);
    e.inWorld = true;
    if (e.kind == ColliderKind::BodyPart) {
        // Built into its body's compound shape when the body joins.
        if (BodyEntry* b = bodyEntry(*c->attachedRigidbody())) takeOut(*b);
        return;
    }
    GameObject& obj = c->gameObject();
    e.desc = c->worldShape();
    c->worldPose(e.pos, e.rot);
    e.center = c->center;
    e.version = obj.transform().worldVersion();
    e.layer = obj.layer();
    e.trigger = e.kind == ColliderKind::Trigger;
    e.moving = e.trigger && (c->attachedRigidbody() || obj.getComponent<CharacterController>());
    e.shape = makeShape(e.desc);
    e.object = std::make_unique<btCollisionObject>();
    e.object->setCollisionShape(e.shape.get());
    e.object->setWorldTransform(bt(e.pos, e.rot));
    e.object->setUserPointer(static_cast<PhysicsEntry*>(&e));
    int flags = 0;
    bool awake = false;
    switch (e.kind) {
    case ColliderKind::Static:
        flags = btCollisionObject::CF_STATIC_OBJECT;
        break;
    case ColliderKind::Trigger:
        flags = btCollisionObject::CF_NO_CONTACT_RESPONSE |
                (e.moving ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT);
        awake = e.moving;
        break;
    case ColliderKind::Controller:
        flags = btCollisionObject::CF_KINEMATIC_OBJECT;
        awake = true;
        break;
    case ColliderKind::BodyPart:
        break;
    }
    e.object->setCollisionFlags(flags);
    e.object->forceActivationState(awake ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    world_->addCollisionObject(e.object.get(), layerGroup(e.layer),
                               static_cast<int>(layers.collisionMask(e.layer)));
    world_->updateSingleAabb(e.object.get());
    e.loose = false;
}

void PhysicsWorld::addToWorld(BodyEntry& e) {
    Rigidbody* rb = e.rb.get();
    if (!rb) return;
    GameObject& obj = rb->gameObject();
    Transform& t = obj.transform();
    e.pos = t.position();
    e.rot = t.rotation();
    e.version = t.worldVersion();
    e.mass = std::fmax(rb->mass, 1e-4f);
    e.kinematic = rb->isKinematic;
    e.gravity = rb->useGravity;
    e.freezeRotation = rb->freezeRotation;
    e.drag = rb->drag;
    e.angularDrag = rb->angularDrag;
    e.layer = obj.layer();
    e.parts.clear();
    e.compound = std::make_unique<btCompoundShape>(false);
    Quat inv = Quat::inverse(e.rot);
    for (Collider* c : obj.getComponents<Collider>()) {
        ColliderEntry* p = entryOf(*c);
        if (!p || kindOf(*c) != ColliderKind::BodyPart) continue;
        if (p->object) { // it was a static collider until the body came
            world_->removeCollisionObject(p->object.get());
            p->object.reset();
        }
        p->kind = ColliderKind::BodyPart;
        p->inWorld = true;
        p->body = &e;
        p->desc = c->worldShape();
        p->center = c->center;
        p->trigger = false;
        p->layer = e.layer;
        c->worldPose(p->pos, p->rot);
        p->shape = makeShape(p->desc);
        e.compound->addChildShape(bt(inv * (p->pos - e.pos), inv * p->rot), p->shape.get());
        e.parts.push_back(p);
    }
    btVector3 inertia(0, 0, 0);
    if (!e.kinematic) {
        if (e.parts.empty())
            inertia = btVector3(1, 1, 1) * (0.1f * e.mass);
        else
            e.compound->calculateLocalInertia(e.mass, inertia);
    }
    btRigidBody::btRigidBodyConstructionInfo info(e.kinematic ? 0.0f : e.mass, nullptr, e.compound.get(),
                                                  inertia);
    info.m_startWorldTransform = bt(e.pos, e.rot);
    // Drag d slows a free body as exp(-d t); Bullet scales by (1 - damping) per second.
    info.m_linearDamping = 1.0f - std::exp(-std::fmax(0.0f, e.drag));
    info.m_angularDamping = 1.0f - std::exp(-std::fmax(0.0f, e.angularDrag));
    e.body = std::make_unique<btRigidBody>(info);
    e.body->setUserPointer(static_cast<PhysicsEntry*>(&e));
    if (e.kinematic) {
        e.body->setCollisionFlags(e.body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        e.body->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        if (!e.gravity) {
            e.body->setFlags(e.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            e.body->setGravity(btVector3(0, 0, 0));
        }
        if (e.freezeRotation) e.body->setAngularFactor(0.0f);
        e.body->setLinearVelocity(bt(rb->velocity_));
        e.body->setAngularVelocity(bt(rb->angularVelocity_));
    }
    world_->addRigidBody(e.body.get(), layerGroup(e.layer), static_cast<int>(layers.collisionMask(e.layer)));
    e.inWorld = true;
}

void PhysicsWorld::takeOut(ColliderEntry& e) {
    if (e.kind == ColliderKind::BodyPart) {
        if (e.body && e.inWorld) takeOut(*e.body);
        e.body = nullptr;
    } else if (e.object) {
        if (world_) world_->removeCollisionObject(e.object.get());
        e.object.reset();
    }
    e.shape.reset();
    e.inWorld = false;
    pending_ = true;
}

void PhysicsWorld::takeOut(BodyEntry& e) {
    if (e.body) {
        if (Rigidbody* rb = e.rb.get(); rb && !e.kinematic) {
            rb->velocity_ = fromBt(e.body->getLinearVelocity());
            rb->angularVelocity_ = fromBt(e.body->getAngularVelocity());
        }
        if (world_) world_->removeRigidBody(e.body.get());
        e.body.reset();
    }
    e.compound.reset();
    for (ColliderEntry* p : e.parts) {
        p->body = nullptr;
        p->shape.reset();
        p->inWorld = false;
    }
    e.parts.clear();
    e.inWorld = false;
    pending_ = true;
}

// ---------------------------------------------------------------- following the transforms

void PhysicsWorld::prepareQuery() {
    if (engine_.time().frameCount != syncedFrame_)
        syncTransforms(false);
    else
        flush();
}

void PhysicsWorld::syncTransforms(bool full) {
    flush();
    for (auto& e : colliders_)
        if (e && e->inWorld && e->kind != ColliderKind::BodyPart) syncCollider(*e);
    for (auto& b : bodies_)
        if (b && b->inWorld) syncBody(*b, full);
    flush(); // entries whose shape, layer or kind changed join again
    syncedFrame_ = engine_.time().frameCount;
}

void PhysicsWorld::syncCollider(ColliderEntry& e) {
    Collider* c = e.collider.get();
    if (!c) return;
    bool trigger = e.kind != ColliderKind::Controller && c->isTrigger;
    if (trigger != e.trigger || c->gameObject().layer() != e.layer || c->worldShape() != e.desc) {
        takeOut(e);
        return;
    }
    // The pose follows from the transform and the centre: neither changed, nothing moved.
    const uint64_t version = c->transform().worldVersion();
    if (version == e.version && c->center == e.center) return;
    e.version = version;
    e.center = c->center;
    Vec3 p;
    Quat q;
    c->worldPose(p, q);
    if (p == e.pos && q == e.rot) return;
    e.pos = p;
    e.rot = q;
    e.object->setWorldTransform(bt(p, q));
    if (isRestingEntry(&e))
        pushRestingBounds(e);
    else
        world_->updateSingleAabb(e.object.get());
}

// How much room a moved resting collider's broadphase box leaves around it: a limb's box is
// refitted every few frames instead of every frame.
constexpr float kLooseSlack = 0.25f;

void PhysicsWorld::pushRestingBounds(ColliderEntry& e) {
    btVector3 lo, hi;
    e.object->getCollisionShape()->getAabb(e.object->getWorldTransform(), lo, hi);
    // As Bullet pads every box, for contacts just beyond the surface.
    const btVector3 pad(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    e.boundsMin = lo - pad;
    e.boundsMax = hi + pad;
    bool inside = e.loose;
    for (int i = 0; i < 3 && inside; ++i)
        inside = e.looseMin[i] <= e.boundsMin[i] && e.boundsMax[i] <= e.looseMax[i];
    if (!inside) {
        const btVector3 slack(kLooseSlack, kLooseSlack, kLooseSlack);
        e.loose = true;
        e.looseMin = e.boundsMin - slack;
        e.looseMax = e.boundsMax + slack;
    }
    // The same box again costs Bullet little and keeps the proxy among the moving ones, so the
    // tree of the standing ones is left as it was.
    broadphase_->setAabb(e.object->getBroadphaseHandle(), e.looseMin, e.looseMax, dispatcher_.get());
}

void PhysicsWorld::syncBody(BodyEntry& e, bool full) {
    Rigidbody* rb = e.rb.get();
    if (!rb) return;
    GameObject& obj = rb->gameObject();
    Transform& t = obj.transform();
    if (!full && obj.layer() == e.layer) {
        // A query sees where the body is and its layer; its settings and shapes are taken in
        // at the next step.
        if (t.worldVersion() != e.version) pushBodyPose(e, t);
        return;
    }
    bool changed = std::fmax(rb->mass, 1e-4f) != e.mass || rb->isKinematic != e.kinematic ||
                   rb->useGravity != e.gravity || rb->freezeRotation != e.freezeRotation ||
                   rb->drag != e.drag || rb->angularDrag != e.angularDrag || obj.layer() != e.layer;
    for (size_t i = 0; !changed && i < e.parts.size(); ++i) {
        Collider* c = e.parts[i]->collider.get();
        changed =
            !c || c->isTrigger || c->center != e.parts[i]->center || c->worldShape() != e.parts[i]->desc;
    }
    if (changed) {
        takeOut(e);
        return;
    }
    if (t.worldVersion() != e.version) pushBodyPose(e, t);
}

void PhysicsWorld::pushBodyPose(BodyEntry& e, const Transform& t) {
    e.version = t.worldVersion();
    Vec3 p = t.position();
    Quat q = t.rotation();
    if (p == e.pos && q == e.rot) return;
    // Game code moved the body: it goes there at once (a dynamic body keeps its velocity).
    e.pos = p;
    e.rot = q;
    btTransform bt_ = bt(p, q);
    e.body->setWorldTransform(bt_);
    if (!e.kinematic) {
        e.body->setInterpolationWorldTransform(bt_);
        e.body->activate(true);
    }
    world_->updateSingleAabb(e.body.get());
}

// ---------------------------------------------------------------- the step

void PhysicsWorld::step(float dt) {
    syncTransforms();
    syncedFrame_ = -1; // what moves after the step is brought in by the frame's first query
    applyForces();
    world_->stepSimulation(dt, 0, dt);
    ++steps_;
    writeBack();
    collectEvents();
    deliverEvents();
}

void PhysicsWorld::applyForces() {
    for (auto& b : bodies_) {
        if (!b || !b->inWorld) continue;
        b->velocityBefore = fromBt(b->body->getLinearVelocity());
        Rigidbody* rb = b->rb.get();
        if (!rb) continue;
        if (!b->kinematic && (rb->force_ != Vec3::zero() || rb->torque_ != Vec3::zero())) {
            b->body->activate(true);
            b->body->applyCentralForce(bt(rb->force_));
            b->body->applyTorque(bt(rb->torque_));
        }
        rb->force_ = rb->torque_ = Vec3::zero();
    }
}

void PhysicsWorld::writeBack() {
    for (auto& b : bodies_) {
        if (!b || !b->inWorld || b->kinematic || !b->body->isActive()) continue;
        Rigidbody* rb = b->rb.get();
        if (!rb) continue;
        const btTransform& wt = b->body->getWorldTransform();
        Transform& t = rb->transform();
        t.setPosition(fromBt(wt.getOrigin()));
        t.setRotation(fromBt(wt.getRotation()));
        // What the transform reads back, so the next sync sees no move by game code.
        b->pos = t.position();
        b->rot = t.rotation();
        b->version = t.worldVersion();
    }
}

// ---------------------------------------------------------------- controllers

void PhysicsWorld::placeController(ColliderEntry& e, Vec3 centre) {
    e.pos = centre;
    e.rot = Quat::identity();
    e.object->setWorldTransform(bt(centre, e.rot));
    world_->updateSingleAabb(e.object.get());
}

} // namespace brix
