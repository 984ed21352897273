/*
 * Turns the engine's and the game's physics calls into calls on one PhysicsWorld, which this
 * system owns for its whole life. Queries pass through filterFor, which makes a QueryFilter from
 * the layer mask and trigger choice; capsule queries also build a CapsuleProbe for the shape and
 * pose. Sphere casts are capsule casts with both centres in one place, and the check functions are
 * overlaps reduced to a yes or no. The engine drives the world through physicsStep and
 * sceneChanged. An engine gets one system: both of and installPhysics return an existing one
 * before they create any.
 */
#include "platform/physics/PhysicsSystem.h"

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>

namespace brix {

namespace {

QueryFilter filterFor(const PhysicsWorld& w, LayerMask mask, QueryTriggers triggers) {
    QueryFilter f;
    f.mask = w.layers.resolve(mask);
    f.triggers = triggers == QueryTriggers::Collide;
    return f;
}

// A capsule between two sphere centres: its shape (along its own y) and its pose.
struct CapsuleProbe {
    // Bullet's capsule height is the distance between the sphere centres, without the caps. Points
    // (0, 0, 0) and (0, 2, 0) with radius 0.5 give height 2, a total length of 3 and a pose at (0,
    // 1, 0). The radius is kept at 1e-4 or more. Points closer than about 1e-6 have no usable
    // direction, so the rotation stays identity, which sphereCast relies on.
    btCapsuleShape shape;
    btTransform pose;
    CapsuleProbe(Vec3 p1, Vec3 p2, float radius)
        : shape(std::fmax(radius, 1e-4f), (p2 - p1).magnitude()),
          pose(bt((p1 + p2) * 0.5f, (p2 - p1).sqrMagnitude() > 1e-12f
                                        ? Quat::fromToRotation(Vec3::up(), p2 - p1)
                                        : Quat::identity())) {}
};

} // namespace

PhysicsSystem::PhysicsSystem(Engine& engine, LayerTable layers)
    : world_(std::make_unique<PhysicsWorld>(engine, std::move(layers))) {}

// Defined here because the header only declares PhysicsWorld, and unique_ptr needs the full type
// to delete it.
PhysicsSystem::~PhysicsSystem() = default;

PhysicsSystem& PhysicsSystem::of(Engine& engine) {
    if (PhysicsSystem* s = engine.system<PhysicsSystem>()) return *s;
    return engine.addSystem(std::make_unique<PhysicsSystem>(engine, LayerTable()));
}

PhysicsSystem& installPhysics(Engine& engine, const std::string& layerFile) {
    // With a system already in place, layerFile is not even read. Call this before anything calls
    // PhysicsSystem::of, which would install the default table first.
    if (PhysicsSystem* s = engine.system<PhysicsSystem>()) return *s;
    LayerTable table;
    std::string err;
    // A failed load is logged but does not stop the installation; the same table object is handed
    // on below.
    if (!table.load(layerFile, err))
        engine.log().error("Physics layers: " + err + "; using the built-in table");
    return engine.addSystem(std::make_unique<PhysicsSystem>(engine, std::move(table)));
}

void PhysicsSystem::physicsStep(Engine&, float dt) {
    world_->step(dt);
}

void PhysicsSystem::sceneChanged(Engine&) {
    world_->rebuild();
}

const LayerTable& PhysicsSystem::layers() const {
    return world_->layers;
}

void PhysicsSystem::ignoreLayerCollision(int a, int b, bool ignore) {
    // Change the table first: refreshLayerFilters reads the new masks from it and copies them into
    // the proxies already in the world.
    world_->layers.setCollides(a, b, !ignore);
    world_->refreshLayerFilters();
}

void PhysicsSystem::ignoreCollision(Collider& a, Collider& b, bool ignore) {
    world_->setIgnored(a, b, ignore);
}

bool PhysicsSystem::isIgnoringCollision(const Collider& a, const Collider& b) const {
    return world_->ignored(a, b);
}

Vec3 PhysicsSystem::gravity() const {
    return world_->gravity();
}

void PhysicsSystem::setGravity(Vec3 g) {
    world_->setGravity(g);
}

bool PhysicsSystem::raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, LayerMask mask,
                            QueryTriggers triggers) {
    return world_->raycast(origin, direction, maxDistance, filterFor(*world_, mask, triggers), &hit);
}

bool PhysicsSystem::raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask,
                            QueryTriggers triggers) {
    // The null hit tells the world to skip working out point, collider and normal.
    return world_->raycast(origin, direction, maxDistance, filterFor(*world_, mask, triggers), nullptr);
}

std::vector<RaycastHit> PhysicsSystem::raycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                                  LayerMask mask, QueryTriggers triggers) {
    return world_->raycastAll(origin, direction, maxDistance, filterFor(*world_, mask, triggers));
}

bool PhysicsSystem::linecast(Vec3 start, Vec3 end, RaycastHit* hit, LayerMask mask, QueryTriggers triggers) {
    Vec3 d = end - start;
    // The raw difference can be passed because the world normalizes it; its length is the limit.
    // Equal start and end give a zero direction and no hit, and a segment longer than 10000 is cut
    // there.
    return world_->raycast(start, d, d.magnitude(), filterFor(*world_, mask, triggers), hit);
}

bool PhysicsSystem::capsuleCast(Vec3 point1, Vec3 point2, float radius, Vec3 direction, RaycastHit& hit,
                                float maxDistance, LayerMask mask, QueryTriggers triggers) {
    Vec3 d = direction.normalized();
    // The sweep needs a finite end pose, so the default infinite distance is cut to the same reach
    // as a ray.
    float len = std::fmin(maxDistance, 10000.0f);
    if (d == Vec3::zero() || !(len > 0.0f)) return false;
    CapsuleProbe probe(point1, point2, radius);
    // Copying the start pose keeps the rotation, so the capsule slides without turning.
    btTransform to = probe.pose;
    to.setOrigin(probe.pose.getOrigin() + bt(d * len));
    // Passing false for blockInitial means colliders the capsule already overlaps at the start are
    // not reported; use overlapCapsule to find those.
    return world_->sweep(probe.shape, probe.pose, to, filterFor(*world_, mask, triggers), false, &hit);
}

bool PhysicsSystem::sphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance,
                               LayerMask mask, QueryTriggers triggers) {
    return capsuleCast(origin, origin, radius, direction, hit, maxDistance, mask, triggers);
}

std::vector<Collider*> PhysicsSystem::overlapSphere(Vec3 center, float radius, LayerMask mask,
                                                    QueryTriggers triggers) {
    btSphereShape s(std::fmax(radius, 1e-4f));
    return world_->overlap(s, bt(center, Quat::identity()), filterFor(*world_, mask, triggers), false);
}

std::vector<Collider*> PhysicsSystem::overlapCapsule(Vec3 point1, Vec3 point2, float radius, LayerMask mask,
                                                     QueryTriggers triggers) {
    CapsuleProbe probe(point1, point2, radius);
    return world_->overlap(probe.shape, probe.pose, filterFor(*world_, mask, triggers), false);
}

bool PhysicsSystem::checkSphere(Vec3 center, float radius, LayerMask mask, QueryTriggers triggers) {
    btSphereShape s(std::fmax(radius, 1e-4f));
    // True for firstOnly lets the world stop looking at further candidates after one find, which
    // is enough for a test on empty.
    return !world_->overlap(s, bt(center, Quat::identity()), filterFor(*world_, mask, triggers), true)
                .empty();
}

bool PhysicsSystem::checkCapsule(Vec3 point1, Vec3 point2, float radius, LayerMask mask,
                                 QueryTriggers triggers) {
    CapsuleProbe probe(point1, point2, radius);
    return !world_->overlap(probe.shape, probe.pose, filterFor(*world_, mask, triggers), true).empty();
}

void PhysicsSystem::syncTransforms() {
    world_->syncTransforms();
}

uint64_t PhysicsSystem::stepCount() const {
    return world_->stepCount();
}

size_t PhysicsSystem::colliderCount() const {
    return world_->colliderCount();
}

} // namespace brix
