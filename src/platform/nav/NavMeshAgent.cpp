/*
 * Ties an object's transform to a motion object that walks the mesh. Before a step, a new
 * destination or an on-mesh test, sync makes sure the agent stands where its object is, on the
 * current mesh. fixedStep then advances the motion and writes the result to the transform. The
 * mesh generation last used and the position last seen or written tell sync when to place the
 * agent again, so code that places the agent or moves the object must update both.
 */
#include "platform/nav/NavMeshAgent.h"

#include "platform/core/Engine.h"
#include "platform/nav/NavAgentMotion.h"
#include "platform/nav/NavQuery.h"
#include "platform/nav/NavSystem.h"

#include <algorithm>
#include <cmath>

namespace brix {

namespace {
// Farther than this from where the agent last put its object means someone else moved it.
constexpr float kMovedAway2 = 1e-8f;

// One NaN or infinite axis is enough to refuse a point before it reaches the mesh search.
bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace

NavMeshAgent::NavMeshAgent() : motion_(std::make_unique<NavAgentMotion>()) {}
NavMeshAgent::~NavMeshAgent() = default;

void NavMeshAgent::describe(ComponentType<NavMeshAgent>& t) {
    t.field("speed", &NavMeshAgent::speed)
        .field("angularSpeed", &NavMeshAgent::angularSpeed)
        .field("acceleration", &NavMeshAgent::acceleration)
        .field("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .field("autoBraking", &NavMeshAgent::autoBraking)
        .field("updateRotation", &NavMeshAgent::updateRotation)
        .field("isStopped", &NavMeshAgent::isStopped);
}

void NavMeshAgent::onEnable() {
    system_ = engine().system<NavSystem>();
    placed_ = false;
    if (system_) system_->addAgent(this);
}

void NavMeshAgent::onDisable() {
    if (system_) system_->removeAgent(this);
    system_ = nullptr;
    placed_ = false;
    motion_->leaveMesh();
}

void NavMeshAgent::placeAtObject(NavQuery& q) {
    // A destination survives being moved: the path is searched again from the new place.
    bool keep = motion_->hasDestination();
    // Read before place, which drops the path along with its destination.
    Vec3 dest = motion_->destination();
    Vec3 at = transform().position();
    if (motion_->place(q, at) && keep) motion_->request(dest);
    // Stores the object's own position, not the mesh point, because the object isn't moved here.
    // It is stored after a failed placement too, so the search isn't repeated until the object
    // moves or the mesh changes.
    lastWritten_ = at;
}

// Brings the agent up to date with the current mesh and with moves of its object made from
// outside. True when it is on the mesh.
bool NavMeshAgent::sync() {
    if (!system_ && isActiveAndEnabled()) { // navigation installed after this agent was enabled
        system_ = engine().system<NavSystem>();
        if (system_) system_->addAgent(this);
    }
    if (!system_) return false;
    NavQuery* q = system_->query();
    if (!q) {
        if (motion_->onMesh()) motion_->leaveMesh();
        placed_ = false;
        return false;
    }
    if (!placed_ || generation_ != system_->generation()) {
        generation_ = system_->generation();
        placed_ = true;
        placeAtObject(*q);
    } else if ((transform().position() - lastWritten_).sqrMagnitude() > kMovedAway2) {
        placeAtObject(*q);
    }
    return motion_->onMesh();
}

void NavMeshAgent::fixedStep(float dt) {
    if (!sync()) return;
    NavAgentParams p;
    // Negative values count as 0. With 0.0f as the first argument, std::max turns a NaN into 0 as
    // well.
    p.speed = std::max(0.0f, speed);
    p.acceleration = std::max(0.0f, acceleration);
    p.stoppingDistance = std::max(0.0f, stoppingDistance);
    p.autoBraking = autoBraking;
    p.isStopped = isStopped;
    if (!motion_->step(*system_->query(), p, dt)) return;
    Transform& t = transform();
    t.setPosition(motion_->position());
    Vec3 heading = motion_->velocity();
    heading.y = 0.0f;
    // Only the level part of the velocity turns the object, so it stays upright on slopes. Below 1
    // mm/s there is no usable direction. At 120 degrees per second and a step of 0.02 s, it turns
    // at most 2.4 degrees.
    if (updateRotation && heading.sqrMagnitude() > 1e-6f)
        t.setRotation(Quat::rotateTowards(t.rotation(), Quat::lookRotation(heading),
                                          std::max(0.0f, angularSpeed) * dt));
    // Read back from the transform, so a rounding difference in what it stores isn't taken for an
    // outside move.
    lastWritten_ = t.position();
}

bool NavMeshAgent::setDestination(Vec3 target) {
    if (!finite(target) || !sync()) return false;
    motion_->request(target);
    return true;
}

Vec3 NavMeshAgent::destination() const {
    return motion_->hasDestination() ? motion_->destination() : motion_->position();
}

void NavMeshAgent::resetPath() {
    motion_->resetPath();
}

// Marks the agent as placed on the current generation, so the next sync doesn't place it again and
// drop the path state set here. On failure the object stays where it is.
bool NavMeshAgent::warp(Vec3 position) {
    if (!finite(position) || !system_) return false;
    NavQuery* q = system_->query();
    if (!q) return false;
    generation_ = system_->generation();
    placed_ = true;
    bool ok = motion_->place(*q, position);
    if (ok) transform().setPosition(motion_->position());
    lastWritten_ = transform().position();
    return ok;
}

bool NavMeshAgent::isOnNavMesh() {
    return sync();
}

bool NavMeshAgent::pathPending() const {
    return motion_->pending();
}

bool NavMeshAgent::hasPath() const {
    return motion_->hasPath();
}

NavMeshPathStatus NavMeshAgent::pathStatus() const {
    return motion_->status();
}

float NavMeshAgent::remainingDistance() const {
    if (motion_->pending()) return Vec3::distance(motion_->position(), motion_->destination());
    return motion_->remainingDistance();
}

Vec3 NavMeshAgent::steeringTarget() const {
    return motion_->hasPath() ? motion_->steeringTarget() : transform().position();
}

Vec3 NavMeshAgent::velocity() const {
    return motion_->velocity();
}

Vec3 NavMeshAgent::nextPosition() const {
    return motion_->position();
}

} // namespace brix
