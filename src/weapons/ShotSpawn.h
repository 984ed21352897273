// The pieces every firing path shares: the random turn that scatters a shot, and the objects a
// shot creates from templates (bullets, projectiles, ejected shells). A missing template makes
// nothing, silently: every weapon part is optional. Used by WeaponScript on the owner's client,
// by WeaponSync on the others, and by the weapon animations for their shells.
#pragma once

#include "platform/core/Fields.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

namespace brix {

class Engine;
class GameObject;
class Random;
class Transform;

// A turn whose Euler angles (degrees) are a random point inside the unit ball times `degrees`.
Quat spreadRotation(Random& random, float degrees);

// A shell from `shellTemplate` at the port, pushed once by `force`; nullptr without a template.
GameObject* ejectShell(Engine& engine, const TemplateRef& shellTemplate, const Transform& port, Vec3 force);

// A bullet from `bullet` at the pose with the flags that decide what its hits do: `doDamage`
// only for the shooter's own shots, `firedByAi` for bots'. nullptr without a template.
GameObject* spawnBullet(Engine& engine, const TemplateRef& bullet, Vec3 position, Quat rotation,
                        bool doDamage, GameObject* shooter, bool firedByAi = false);

// A projectile from `projectile` at the pose, marked remote (its explosion deals no damage) or
// not; nullptr without a template.
GameObject* spawnProjectile(Engine& engine, const TemplateRef& projectile, Vec3 position, Quat rotation,
                            bool isRemote);

// The projectile's colliders pass through every collider of the shooter's body.
void ignoreShooterCollisions(GameObject& projectile, GameObject& shooterRoot);

} // namespace brix
