/*
 * Makes a shot's objects in one pattern: an empty template or a failed instantiation gives
 * nullptr, and otherwise the component that matters is set up if the object has one. A template
 * lacking that component still yields its object, so a returned pointer does not prove that a
 * Bullet or Projectile is on it. Turning off collisions with the shooter is a separate step, taken
 * on the object once it exists.
 */
#include "weapons/ShotSpawn.h"

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "weapons/Bullet.h"
#include "weapons/Projectile.h"

namespace brix {

Quat spreadRotation(Random& random, float degrees) {
    // The point lies within the unit ball, so with 3 degrees no axis turns by more than 3, and the
    // three angles together, taken as a vector, stay within 3 as well.
    return Quat::euler(random.insideUnitSphere() * degrees);
}

GameObject* ejectShell(Engine& engine, const TemplateRef& shellTemplate, const Transform& port, Vec3 force) {
    if (shellTemplate.empty()) return nullptr;
    GameObject* shell = engine.instantiate(shellTemplate.path, port.position(), port.rotation());
    if (!shell) return nullptr;
    if (Rigidbody* body = shell->getComponent<Rigidbody>()) body->addForce(force, ForceMode::Force);
    return shell;
}

GameObject* spawnBullet(Engine& engine, const TemplateRef& bullet, Vec3 position, Quat rotation,
                        bool doDamage, GameObject* shooter, bool firedByAi) {
    if (bullet.empty()) return nullptr;
    GameObject* shot = engine.instantiate(bullet.path, position, rotation);
    if (!shot) return nullptr;
    // The flags are set before the bullet starts: its first frame already knows what it may do.
    if (Bullet* b = shot->getComponent<Bullet>()) {
        b->doDamage = doDamage;
        b->firedByAi = firedByAi;
        b->shooter = shooter;
    }
    return shot;
}

GameObject* spawnProjectile(Engine& engine, const TemplateRef& projectile, Vec3 position, Quat rotation,
                            bool isRemote) {
    if (projectile.empty()) return nullptr;
    GameObject* shot = engine.instantiate(projectile.path, position, rotation);
    if (!shot) return nullptr;
    // Set on the fresh copy because Kill hands this flag on to the explosion it makes.
    if (Projectile* p = shot->getComponent<Projectile>()) p->isRemote = isRemote;
    return shot;
}

void ignoreShooterCollisions(GameObject& projectile, GameObject& shooterRoot) {
    PhysicsSystem& physics = PhysicsSystem::of(projectile.engine());
    std::vector<Collider*> own = projectile.getComponentsInChildren<Collider>(true);
    if (own.empty()) return;
    // Collisions are ignored per pair, so 2 projectile colliders against 10 on the body take 20
    // calls.
    for (Collider* body : shooterRoot.getComponentsInChildren<Collider>(true))
        for (Collider* c : own)
            physics.ignoreCollision(*c, *body);
}

} // namespace brix
