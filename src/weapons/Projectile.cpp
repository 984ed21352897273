/*
 * Flies, then ends through Kill, which both the fuse started in start() and a collision can reach;
 * exploded_ lets the first of them through and turns the rest away. Collisions leave behind the
 * rotation that the explosion is later made with, so with a running fuse the last touched surface
 * counts.
 */
#include "weapons/Projectile.h"

#include "platform/core/Engine.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"
#include "weapons/ExplosionDamage.h"

namespace brix {

void Projectile::describe(ComponentType<Projectile>& t) {
    t.field("explosion", &Projectile::explosion)
        .field("destroyDelay", &Projectile::destroyDelay)
        .field("timeOut", &Projectile::timeOut)
        .field("objectsToDestroy", &Projectile::objectsToDestroy)
        .field("isRemote", &Projectile::isRemote);
}

void Projectile::start() {
    // A positive destroyDelay replaces timeOut outright: with 5 and 3 the fuse runs 5 seconds, not
    // 3.
    startRoutine(KillAfter(destroyDelay > 0.0f ? destroyDelay : timeOut));
}

Routine Projectile::KillAfter(double seconds) {
    co_await wait(seconds);
    Kill();
}

void Projectile::fixedUpdate() {
    Rigidbody* body = getComponent<Rigidbody>();
    if (!body) return;
    Vec3 v = body->velocity();
    // Below a speed of 0.0001 (its square is 1e-8) the velocity gives no usable direction, so a
    // resting body keeps its last turn.
    if (v.sqrMagnitude() > 1e-8f) transform().setRotation(Quat::lookRotation(v));
}

void Projectile::onCollisionEnter(const Collision& collision) {
    if (exploded_ || collision.contacts.empty()) return;
    const ContactPoint& first = collision.contacts.front();
    contact = first.point;
    rotation = Quat::fromToRotation(Vec3::up(), first.normal);
    if (destroyDelay > 0.0f) return; // the timer decides
    Kill();
}

void Projectile::Kill() {
    // Two contacts in one step, or a contact and the timer, make one explosion.
    if (exploded_) return;
    exploded_ = true;
    Engine& e = engine();
    if (!explosion.empty())
        if (GameObject* boom = e.instantiate(explosion.path, transform().position(), rotation))
            if (ExplosionDamage* damage = boom->getComponent<ExplosionDamage>()) damage->isRemote = isRemote;
    if (ParticleSystem* smoke = gameObject().getComponentInChildren<ParticleSystem>(true)) smoke->stop();
    // The children (a smoke trail) stay where they are and live on by their own timers.
    while (gameObject().childCount() > 0)
        gameObject().child(0)->setParent(nullptr);
    // Must follow the detaching above, or the trail would go together with its parent.
    e.destroy(&gameObject());
    for (const ObjectRef& o : objectsToDestroy)
        if (o) e.destroy(o.get());
}

} // namespace brix
