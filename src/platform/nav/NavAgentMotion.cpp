#include "platform/nav/NavAgentMotion.h"

#include "platform/nav/NavDetour.h"

#include <recastnavigation/DetourCommon.h>

#include <algorithm>
#include <cmath>

namespace brix {

namespace {
constexpr int kMaxCorridor = 256;
// Closer than this to the stopping point counts as arrived.
constexpr float kArriveSlack = 1e-3f;
// A destination that moved less than this (seen from above) since the last full search is
// followed along the mesh instead of searched again: a chased player moves every step.
constexpr float kReplanDrift = 1.0f;

float flatDistance(Vec3 a, Vec3 b) {
    float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}
} // namespace

NavAgentMotion::NavAgentMotion() {
    corridor_.init(kMaxCorridor);
    Vec3 origin;
    corridor_.reset(0, navPtr(origin)); // a fresh corridor has no position at all
}

Vec3 NavAgentMotion::navPos() const {
    return navVec(corridor_.getPos());
}

bool NavAgentMotion::place(NavQuery& q, Vec3 p) {
    dropPath();
    hasDestination_ = false;
    velocity_ = moveVelocity_ = Vec3::zero();
    dtPolyRef ref = 0;
    Vec3 pt;
    if (!q.nearest(p, q.mesh().settings().agentSearchExtents, pt, &ref)) {
        onMesh_ = false;
        corridor_.reset(0, navPtr(p));
        steering_ = p;
        return false;
    }
    onMesh_ = true;
    corridor_.reset(ref, navPtr(pt));
    steering_ = pt;
    return true;
}

void NavAgentMotion::leaveMesh() {
    Vec3 p = navPos();
    dropPath();
    hasDestination_ = false;
    onMesh_ = false;
    velocity_ = moveVelocity_ = Vec3::zero();
    corridor_.reset(0, navPtr(p));
}

void NavAgentMotion::request(Vec3 destination) {
    // A destination that moved a little from the one the path was planned for (a chased player)
    // is followed at the next step without a search: the path stays current meanwhile.
    pending_ = !(hasPath_ && hasDestination_ && flatDistance(destination, plannedFor_) < kReplanDrift);
    destination_ = destination;
    hasDestination_ = true;
    replan_ = true;
}

void NavAgentMotion::resetPath() {
    dropPath();
    hasDestination_ = false;
    velocity_ = moveVelocity_ = Vec3::zero();
}

void NavAgentMotion::dropPath() {
    Vec3 p = navPos();
    corridor_.reset(corridor_.getFirstPoly(), navPtr(p));
    hasPath_ = pending_ = replan_ = false;
    status_ = NavMeshPathStatus::PathInvalid;
    plannedEnd_ = 0;
    remaining_ = 0.0f;
    ncorners_ = 0;
    steering_ = p;
}

bool NavAgentMotion::followMovedTarget(NavQuery& q, Vec3 end, dtPolyRef endRef) {
    if (!hasPath_ || flatDistance(destination_, plannedFor_) >= kReplanDrift) return false;
    if (status_ == NavMeshPathStatus::PathPartial) return endRef == plannedEnd_; // still the same dead end
    NavQuery::Impl& qi = q.impl();
    if (!corridor_.moveTargetPosition(navPtr(end), qi.query.get(), &qi.filter)) return false;
    if (corridor_.getLastPoly() != endRef || flatDistance(navVec(corridor_.getTarget()), end) > 0.01f)
        return false;
    // The corridor keeps the target's old height; set the mesh height of the new one.
    int n = corridor_.getPathCount();
    std::copy(corridor_.getPath(), corridor_.getPath() + n, qi.path);
    corridor_.setCorridor(navPtr(end), qi.path, n);
    plannedEnd_ = endRef;
    return true;
}

void NavAgentMotion::plan(NavQuery& q) {
    pending_ = replan_ = false;
    NavQuery::Impl& qi = q.impl();
    dtPolyRef endRef = 0;
    Vec3 end;
    if (!q.nearest(destination_, q.mesh().settings().destinationSearchExtents, end, &endRef)) {
        dropPath();
        return;
    }
    if (!followMovedTarget(q, end, endRef)) {
        bool complete = false;
        int n = qi.corridor(corridor_.getFirstPoly(), navPos(), endRef, end, complete);
        if (n == 0) {
            dropPath();
            return;
        }
        Vec3 target = end;
        if (!complete) qi.query->closestPointOnPoly(qi.path[n - 1], navPtr(end), navPtr(target), nullptr);
        corridor_.setCorridor(navPtr(target), qi.path, n);
        status_ = complete ? NavMeshPathStatus::PathComplete : NavMeshPathStatus::PathPartial;
        plannedFor_ = destination_;
        plannedEnd_ = endRef;
    }
    hasPath_ = true;
    refreshCorners(q);
}

void NavAgentMotion::refreshCorners(NavQuery& q) {
    NavQuery::Impl& qi = q.impl();
    Vec3 pos = navPos();
    unsigned char flags[kMaxCorners];
    dtPolyRef polys[kMaxCorners];
    ncorners_ = corridor_.findCorners(corners_, flags, polys, kMaxCorners, qi.query.get(), &qi.filter);
    if (ncorners_ == 0) {
        steering_ = navVec(corridor_.getTarget());
        remaining_ = 0.0f;
        return;
    }
    steering_ = navVec(corners_);
    float d = Vec3::distance(pos, steering_);
    for (int i = 1; i < ncorners_; ++i)
        d += Vec3::distance(navVec(&corners_[(i - 1) * 3]), navVec(&corners_[i * 3]));
    // More corners than we keep: the rest is at least the straight line to the end.
    if (ncorners_ == kMaxCorners && !(flags[ncorners_ - 1] & DT_STRAIGHTPATH_END))
        d += Vec3::distance(navVec(&corners_[(ncorners_ - 1) * 3]), navVec(corridor_.getTarget()));
    remaining_ = d;
}

bool NavAgentMotion::step(NavQuery& q, const NavAgentParams& p, float dt) {
    if (!onMesh_) return false;
    if (replan_) plan(q);
    auto halt = [this] {
        velocity_ = moveVelocity_ = Vec3::zero();
        return false;
    };
    if (!hasPath_ || p.isStopped || dt <= 0.0f) return halt();
    float toStop = remaining_ - p.stoppingDistance;
    if (toStop <= kArriveSlack) return halt();

    Vec3 pos = navPos();
    Vec3 dir = steering_ - pos;
    dir.y = 0.0f;
    dir = dir.normalized();
    float want = p.speed;
    if (p.autoBraking) want = std::min(want, std::sqrt(2.0f * p.acceleration * toStop));
    moveVelocity_ = Vec3::moveTowards(moveVelocity_, dir * want, p.acceleration * dt);
    Vec3 delta = moveVelocity_ * dt;
    float len = delta.magnitude();
    if (len <= 0.0f) return halt();
    // Never past the stopping point, whatever the speed.
    if (len > toStop) delta *= toStop / len;

    NavQuery::Impl& qi = q.impl();
    Vec3 next = pos + delta;
    if (!corridor_.movePosition(navPtr(next), qi.query.get(), &qi.filter)) return halt();
    Vec3 now = navPos();
    refreshCorners(q);
    // Standing from the moment it arrives, so nobody reads the last stride as walking on.
    if (remaining_ - p.stoppingDistance <= kArriveSlack)
        velocity_ = moveVelocity_ = Vec3::zero();
    else
        velocity_ = (now - pos) / dt;
    return true;
}

} // namespace brix
