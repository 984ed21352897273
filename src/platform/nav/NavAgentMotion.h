// How one agent moves over the mesh: its place on it, its path (a corridor of polygons with the
// straightened corners ahead), and one fixed step of steering along it. Pure mesh space: the
// NavMeshAgent component carries it and writes the results to its object. Only the navigation
// sources include this header.
#pragma once

#include "platform/math/Vec3.h"
#include "platform/nav/NavTypes.h"

#include <recastnavigation/DetourPathCorridor.h>

namespace brix {

class NavQuery;

struct NavAgentParams {
    float speed = 0.0f;
    float acceleration = 0.0f;
    float stoppingDistance = 0.0f;
    bool autoBraking = true;
    bool isStopped = false;
};

class NavAgentMotion {
public:
    NavAgentMotion();

    // Onto the mesh point nearest `p` (the path is dropped); false, and off the mesh, when the
    // mesh is not near.
    bool place(NavQuery& q, Vec3 p);
    void leaveMesh();
    bool onMesh() const { return onMesh_; }

    // A destination is planned at the next step; until then the path is pending, unless the
    // destination only moved a little along the path already planned.
    void request(Vec3 destination);
    void resetPath();

    // One fixed step: plans a requested path, then moves along the path. True when it moved.
    bool step(NavQuery& q, const NavAgentParams& p, float dt);

    Vec3 position() const { return navPos(); }
    Vec3 velocity() const { return velocity_; }
    Vec3 steeringTarget() const { return steering_; }
    Vec3 destination() const { return destination_; }
    float remainingDistance() const { return remaining_; }
    NavMeshPathStatus status() const { return status_; }
    bool hasPath() const { return hasPath_; }
    bool pending() const { return pending_; }
    bool hasDestination() const { return hasDestination_; }

private:
    static constexpr int kMaxCorners = 16;

    Vec3 navPos() const;
    void plan(NavQuery& q);
    bool followMovedTarget(NavQuery& q, Vec3 end, dtPolyRef endRef);
    void dropPath();
    void refreshCorners(NavQuery& q);

    dtPathCorridor corridor_;
    bool onMesh_ = false;
    bool hasPath_ = false;
    bool pending_ = false; // a search is due
    bool replan_ = false;  // the destination changed since the last plan
    bool hasDestination_ = false;
    NavMeshPathStatus status_ = NavMeshPathStatus::PathInvalid;
    Vec3 destination_; // as requested
    Vec3 plannedFor_;  // the request the last full search was made for
    dtPolyRef plannedEnd_ = 0;
    Vec3 velocity_;     // actual, from the last step's displacement
    Vec3 moveVelocity_; // steered, horizontal
    Vec3 steering_;
    float remaining_ = 0.0f;
    float corners_[kMaxCorners * 3];
    int ncorners_ = 0;
};

} // namespace brix
