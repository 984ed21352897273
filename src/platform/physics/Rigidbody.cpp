/*
 * Passes a body's motion between game code and its Bullet body. Accessors and setters look that
 * body up through liveBody; getters fall back to the cached members when there is none, and
 * setters fill that cache too. Continuous forces and torques only accumulate in force_ and
 * torque_, while impulses and velocity changes go through at once.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/PhysicsWorld.h"

#include <cmath>

namespace brix {

namespace {
// Null when there is no physics system, no entry for the body, or an entry that is not in the
// world at the moment.
btRigidBody* liveBody(const Rigidbody& rb) {
    PhysicsSystem* s = rb.engine().system<PhysicsSystem>();
    BodyEntry* e = s ? s->world().bodyEntry(rb) : nullptr;
    return e && e->inWorld ? e->body.get() : nullptr;
}
} // namespace

void Rigidbody::onEnable() {
    PhysicsSystem::of(engine()).world().addBody(*this);
}

void Rigidbody::onDisable() {
    if (PhysicsSystem* s = engine().system<PhysicsSystem>()) s->world().removeBody(*this);
}

Vec3 Rigidbody::velocity() const {
    btRigidBody* b = liveBody(*this);
    return b ? fromBt(b->getLinearVelocity()) : velocity_;
}

void Rigidbody::setVelocity(Vec3 v) {
    velocity_ = v;
    if (btRigidBody* b = liveBody(*this); b && !isKinematic) {
        b->setLinearVelocity(bt(v));
        // A sleeping Bullet body is not integrated, so without this the new velocity would not
        // move it.
        b->activate(true);
    }
}

Vec3 Rigidbody::angularVelocity() const {
    btRigidBody* b = liveBody(*this);
    return b ? fromBt(b->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::setAngularVelocity(Vec3 w) {
    angularVelocity_ = w;
    if (btRigidBody* b = liveBody(*this); b && !isKinematic) {
        b->setAngularVelocity(bt(w));
        b->activate(true);
    }
}

void Rigidbody::addForce(Vec3 f, ForceMode mode) {
    if (isKinematic) return;
    // The floor keeps the impulse division finite: at mass 0, an impulse of 1 changes the velocity
    // by 10000.
    float m = std::fmax(mass, 1e-4f);
    switch (mode) {
    case ForceMode::Force:
        force_ += f;
        break;
    case ForceMode::Acceleration:
        // The sum holds forces, so mass 2 and acceleration 3 add 6.
        force_ += f * m;
        break;
    case ForceMode::Impulse:
        setVelocity(velocity() + f / m);
        break;
    case ForceMode::VelocityChange:
        setVelocity(velocity() + f);
        break;
    }
}

void Rigidbody::addTorque(Vec3 t, ForceMode mode) {
    if (isKinematic) return;
    switch (mode) {
    case ForceMode::Force:
    case ForceMode::Acceleration:
        torque_ += mode == ForceMode::Acceleration ? t * std::fmax(mass, 1e-4f) : t;
        break;
    case ForceMode::Impulse:
        // The resulting spin depends on the inertia held by the Bullet body, so without a live one
        // the impulse has no effect.
        if (btRigidBody* b = liveBody(*this)) {
            b->applyTorqueImpulse(bt(t));
            b->activate(true);
        }
        break;
    case ForceMode::VelocityChange:
        setAngularVelocity(angularVelocity() + t);
        break;
    }
}

void Rigidbody::addExplosionForce(float force, Vec3 position, float radius, float upwardsModifier,
                                  ForceMode mode) {
    Vec3 centre = transform().position();
    // Without a usable collider, the distance is measured to the object's origin.
    Bounds box{centre, Vec3::zero()};
    bool any = false;
    for (Collider* c : gameObject().getComponents<Collider>()) {
        if (!c->isActiveAndEnabled() || c->isTrigger) continue;
        // The first collider replaces the starting point, so an origin outside the colliders does
        // not stretch the box.
        if (any)
            box.encapsulate(c->bounds());
        else
            box = c->bounds();
        any = true;
    }
    float distance = std::sqrt(box.sqrDistance(position));
    if (radius > 0.0f && distance > radius) return;
    // Radius 10 and distance 4 leave 0.6 of the force; a position inside the box has distance 0
    // and gets all of it.
    float falloff = radius > 0.0f ? 1.0f - distance / radius : 1.0f;
    // With the explosion at (0, 0, 0), the centre at (3, 1, 0) and modifier 3, the push runs from
    // (0, -3, 0) along (0.6, 0.8, 0).
    Vec3 dir = (centre - (position - Vec3::up() * upwardsModifier)).normalized();
    if (dir == Vec3::zero()) dir = Vec3::up();
    addForce(dir * (force * falloff), mode);
}

bool Rigidbody::isSleeping() const {
    btRigidBody* b = liveBody(*this);
    // A body that is not in the world counts as awake.
    return b && !b->isActive();
}

void Rigidbody::wakeUp() {
    if (btRigidBody* b = liveBody(*this)) b->activate(true);
}

} // namespace brix
