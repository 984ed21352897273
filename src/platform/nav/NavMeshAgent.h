// Moves its object over the navigation mesh towards a destination. Game code sets the
// destination and the motion values; the navigation system steps every agent once per fixed
// step, in the order the agents were enabled, so the same inputs give the same motion. The
// agent writes its object's position (and, with updateRotation, its heading) only when it
// moves; moving the object from outside puts the agent where the object now is.
//
// A path is searched at the next fixed step after setDestination (pathPending until then);
// a destination that keeps moving a little, as a chased player does, is followed without a new
// search, and the path is not pending meanwhile. Without a mesh (none built, or none near) the agent stays where it is.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/math/Vec3.h"
#include "platform/nav/NavTypes.h"

#include <cstdint>
#include <memory>

namespace brix {

class NavAgentMotion;
class NavQuery;
class NavSystem;

class NavMeshAgent : public Component {
public:
    float speed = 3.5f;          // metres per second
    float angularSpeed = 120.0f; // degrees per second, when it turns the object
    float acceleration = 8.0f;   // metres per second squared, speeding up and braking
    float stoppingDistance = 0.0f;
    bool autoBraking = true;    // slow down to stop at the stopping point
    bool updateRotation = true; // turn the object towards where it walks
    bool isStopped = false;     // halts at once, keeping the path

    NavMeshAgent();
    ~NavMeshAgent() override;

    // False when the agent is not on a mesh or the point is not a number.
    bool setDestination(Vec3 target);
    // The requested destination; the agent's own position when it has none.
    Vec3 destination() const;
    void resetPath();
    // Moves the agent (and its object) to the mesh point nearest `position`, dropping its path.
    // False, and off the mesh, when there is no mesh near.
    bool warp(Vec3 position);

    bool isOnNavMesh();
    bool pathPending() const;
    bool hasPath() const;
    NavMeshPathStatus pathStatus() const;
    // Along the path to its end (the reachable point nearest to the destination when the path
    // is partial); while a search is pending, the straight distance to the destination.
    float remainingDistance() const;
    // The next corner of the path; the object's position without a path.
    Vec3 steeringTarget() const;
    Vec3 velocity() const;
    // The agent's point on the mesh.
    Vec3 nextPosition() const;

    void onEnable() override;
    void onDisable() override;

    static void describe(ComponentType<NavMeshAgent>& t);

private:
    friend class NavSystem;
    void fixedStep(float dt);
    bool sync();
    void placeAtObject(NavQuery& q);

    std::unique_ptr<NavAgentMotion> motion_;
    NavSystem* system_ = nullptr; // set while enabled; the system outlives every object
    uint32_t generation_ = 0;
    bool placed_ = false;
    Vec3 lastWritten_;
};

} // namespace brix
