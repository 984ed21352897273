// The physics world of one client program and the queries game code asks of it. The engine
// steps it once per fixed step with exactly that step (Engine.h, frame step 2): colliders that
// moved are pushed into the world, the world advances, simulated bodies write their poses back
// to their transforms, and the trigger and contact events of the step are delivered from a
// queue. The same operations in the same order give the same world, step for step; each scene
// load starts a fresh world. Queries see every enabled collider (those enabled since the last
// step included); the first query of a frame brings in the transforms moved since the step,
// later moves in the same frame are seen from the next frame on or after syncTransforms(). A
// body's settings and shapes changed by game code are taken in at the next step.
// Rays, casts and overlaps skip triggers unless asked.
#pragma once

#include "platform/core/EngineSystem.h"
#include "platform/math/Vec3.h"
#include "platform/physics/LayerTable.h"
#include "platform/physics/RaycastHit.h"

#include <cmath>
#include <memory>
#include <vector>

namespace brix {

class Collider;
class Engine;
class PhysicsWorld;

class PhysicsSystem final : public EngineSystem {
public:
    static constexpr float kInfinity = INFINITY;

    PhysicsSystem(Engine& engine, LayerTable layers);
    ~PhysicsSystem() override;

    // The engine's physics system, installed with the built-in layer table if it has none.
    static PhysicsSystem& of(Engine& engine);

    void physicsStep(Engine& engine, float dt) override;
    void sceneChanged(Engine& engine) override;

    const LayerTable& layers() const;
    // Collisions between two layers (both ways); queries are not affected.
    void ignoreLayerCollision(int a, int b, bool ignore = true);
    // Collisions between two colliders (both ways) while both stay enabled; queries see both.
    void ignoreCollision(Collider& a, Collider& b, bool ignore = true);
    bool isIgnoringCollision(const Collider& a, const Collider& b) const;

    Vec3 gravity() const;
    void setGravity(Vec3 g);

    // First hit along a ray; false when nothing is hit within maxDistance.
    bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                 LayerMask mask = {}, QueryTriggers triggers = QueryTriggers::Ignore);
    bool raycast(Vec3 origin, Vec3 direction, float maxDistance = kInfinity, LayerMask mask = {},
                 QueryTriggers triggers = QueryTriggers::Ignore);
    // Every collider along the ray, nearest first.
    std::vector<RaycastHit> raycastAll(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                                       LayerMask mask = {}, QueryTriggers triggers = QueryTriggers::Ignore);
    // The segment from start to end.
    bool linecast(Vec3 start, Vec3 end, RaycastHit* hit = nullptr, LayerMask mask = {},
                  QueryTriggers triggers = QueryTriggers::Ignore);
    // Sweeps a capsule (the sphere centres point1 and point2, radius) along direction; the hit
    // distance is how far the capsule travels before it touches.
    bool capsuleCast(Vec3 point1, Vec3 point2, float radius, Vec3 direction, RaycastHit& hit,
                     float maxDistance = kInfinity, LayerMask mask = {},
                     QueryTriggers triggers = QueryTriggers::Ignore);
    bool sphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                    LayerMask mask = {}, QueryTriggers triggers = QueryTriggers::Ignore);
    // Colliders that overlap the shape (touching is not overlapping), in the order they joined.
    std::vector<Collider*> overlapSphere(Vec3 center, float radius, LayerMask mask = LayerMask::all(),
                                         QueryTriggers triggers = QueryTriggers::Ignore);
    std::vector<Collider*> overlapCapsule(Vec3 point1, Vec3 point2, float radius,
                                          LayerMask mask = LayerMask::all(),
                                          QueryTriggers triggers = QueryTriggers::Ignore);
    bool checkSphere(Vec3 center, float radius, LayerMask mask = LayerMask::all(),
                     QueryTriggers triggers = QueryTriggers::Ignore);
    bool checkCapsule(Vec3 point1, Vec3 point2, float radius, LayerMask mask = LayerMask::all(),
                      QueryTriggers triggers = QueryTriggers::Ignore);

    // Pushes every moved transform into the world now instead of at the next step.
    void syncTransforms();

    // Steps taken since the world was last rebuilt, and the colliders it holds.
    uint64_t stepCount() const;
    size_t colliderCount() const;

    // For the physics folder's own components.
    PhysicsWorld& world() { return *world_; }

private:
    std::unique_ptr<PhysicsWorld> world_;
};

// Adds the physics system with the layer table of `layerFile` (errors go to the engine's log and
// the built-in table is used); returns the engine's system if it already has one.
PhysicsSystem& installPhysics(Engine& engine, const std::string& layerFile);

} // namespace brix
