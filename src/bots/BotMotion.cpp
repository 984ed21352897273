#include "bots/BotMotion.h"

#include "platform/core/Engine.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavSystem.h"

namespace brix::bots {

Quat yawTowards(Vec3 direction) {
    Quat q = Quat::lookRotation(direction);
    q.x = 0.0f;
    q.z = 0.0f;
    // Looking straight up or down leaves no heading: keep facing forward.
    if (q.y == 0.0f && q.w == 0.0f) return Quat::identity();
    return q.normalized();
}

void faceSteeringTarget(Transform& self, const NavMeshAgent& agent, float dt) {
    Vec3 steer = agent.steeringTarget();
    Vec3 pos = self.position();
    if (steer == pos) return;
    self.setRotation(Quat::slerp(self.rotation(), yawTowards(steer - pos), agent.angularSpeed * dt));
}

Vec3 randomPointOnNavMesh(Engine& engine, Vec3 center, float range) {
    Vec3 point = engine.random().onUnitSphere().normalized() * range + center;
    NavMeshHit hit;
    if (NavSystem* nav = engine.system<NavSystem>()) nav->samplePosition(point, 1.0f, hit);
    // The sample is taken whether or not the mesh was near: without a hit it is the point itself.
    return hit.hit ? hit.position : point;
}

float distance(Vec3 from, const GameObject& o) {
    return Vec3::distance(from, o.transform().position());
}

bool closer(Vec3 from, const GameObject& a, const GameObject& b) {
    return (a.transform().position() - from).sqrMagnitude() <
           (b.transform().position() - from).sqrMagnitude();
}

} // namespace brix::bots
