// Movement rules both bot components share: turning towards where the navigation agent steers
// (about the vertical axis only), the random wander point on the mesh, and the distance tests
// of the target scans.
#pragma once

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

namespace brix {

class Engine;
class GameObject;
class NavMeshAgent;
class Transform;

namespace bots {

// The rotation about the vertical axis that looks along `direction` (the look rotation with its
// x and z parts dropped), normalised.
Quat yawTowards(Vec3 direction);

// Turns `self` towards the agent's steering target by the fraction angularSpeed x dt of the
// way, when the steering target is not where the bot stands.
void faceSteeringTarget(Transform& self, const NavMeshAgent& agent, float dt);

// A point `range` from `center` in a random direction, moved to the nearest mesh point within
// 1 m when there is one (the point itself otherwise).
Vec3 randomPointOnNavMesh(Engine& engine, Vec3 center, float range);

// Whether `a` is strictly closer to `from` than `b`.
bool closer(Vec3 from, const GameObject& a, const GameObject& b);
float distance(Vec3 from, const GameObject& o);

} // namespace bots
} // namespace brix
