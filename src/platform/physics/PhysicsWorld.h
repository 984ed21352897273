// The Bullet side of the physics system: one Bullet world and an entry for every enabled
// collider and rigid body. Included only by the physics folder's sources; nothing outside
// src/platform/physics sees a Bullet type.
//
// Entries join the world in the order they were enabled (each gets a rising sequence number),
// and every pass over them runs in a fixed order, so the same operations give the same world.
// A collider's kind decides its Bullet object: a static object (sleeping, moved only when its
// transform moves), a trigger (no contact response), a controller capsule (kinematic, always
// awake) or a part of its object's rigid body (a child of the body's compound shape).
#pragma once

#include "platform/core/Handles.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/LayerTable.h"
#include "platform/physics/RaycastHit.h"

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace brix {

class CharacterController;
class Engine;
class Rigidbody;
class Transform;

// The user pointer of every Bullet object in the world.
struct PhysicsEntry {
    uint64_t seq = 0;
    bool isBody = false;
    bool inWorld = false;
};

enum class ColliderKind : uint8_t { Static, Trigger, Controller, BodyPart };

struct BodyEntry;

struct ColliderEntry : PhysicsEntry {
    ComponentRef<Collider> collider;
    ColliderKind kind = ColliderKind::Static;
    bool moving = false; // a trigger that rides on a body or controller: kept awake
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object; // none for a body part
    BodyEntry* body = nullptr;                 // body part: its body
    // What the Bullet object was built from, to see what changed.
    ColliderShape desc;
    Vec3 pos;
    Quat rot;
    Vec3 center;          // the collider's centre (a body part's places it in the compound)
    uint64_t version = 0; // its transform's world version when pos and rot were taken
    int layer = 0;
    bool trigger = false;
    // A resting collider that game code moves (a hit box on an animated limb) keeps a roomier
    // box in the broadphase, so most moves leave the tree as it is; `bounds` is the true one,
    // which queries test before they look at the shape.
    bool loose = false;
    btVector3 boundsMin, boundsMax, looseMin, looseMax;
};

struct BodyEntry : PhysicsEntry {
    ComponentRef<Rigidbody> rb;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderEntry*> parts; // in compound child order
    Vec3 pos;                          // pose last pushed in or written back
    Quat rot;
    uint64_t version = 0; // its transform's world version when pos and rot were read
    Vec3 velocityBefore;  // at the start of the last step, for contact reports
    float mass = 0, drag = 0, angularDrag = 0;
    bool kinematic = false, gravity = true, freezeRotation = false;
    int layer = 0;
};

inline bool isTriggerEntry(const PhysicsEntry* e) {
    return e && !e->isBody && static_cast<const ColliderEntry*>(e)->kind == ColliderKind::Trigger;
}

// A simulated body (not kinematic).
inline bool isDynamicEntry(const PhysicsEntry* e) {
    return e && e->isBody && !static_cast<const BodyEntry*>(e)->kinematic;
}

// A collider without a body or controller (a static solid or trigger, even one game code
// moves): it sleeps in Bullet, and two sleeping objects never meet.
inline bool isRestingEntry(const PhysicsEntry* e) {
    if (!e || e->isBody) return false;
    auto* c = static_cast<const ColliderEntry*>(e);
    return c->kind == ColliderKind::Static || (c->kind == ColliderKind::Trigger && !c->moving);
}

// Whether two entries can ever need the narrowphase: one of them awake, and a trigger for its
// overlap events or a simulated body for its contacts. Two static or kinematic solids never do.
inline bool pairCanMeet(const PhysicsEntry* a, const PhysicsEntry* b) {
    if (isRestingEntry(a) && isRestingEntry(b)) return false;
    return isTriggerEntry(a) || isTriggerEntry(b) || isDynamicEntry(a) || isDynamicEntry(b);
}

// A filter for queries and controller sweeps.
struct QueryFilter {
    uint32_t mask = LayerTable::kAll;
    bool triggers = false;
    const ColliderEntry* self = nullptr; // a controller: skips itself, its object's subtree, ignored pairs
};

class PhysicsWorld {
public:
    PhysicsWorld(Engine& engine, LayerTable layers);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    LayerTable layers;

    // Registration, from the components' onEnable / onDisable.
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void addBody(Rigidbody& rb);
    void removeBody(Rigidbody& rb);

    // One fixed step: entries joined, transforms pushed, forces applied, the world advanced,
    // poses written back, events collected and delivered.
    void step(float dt);
    // A fresh Bullet world holding every entry again, in order (after a scene load).
    void rebuild();
    // Adds the entries waiting to join; pushes moved transforms.
    void flush();
    // Pushes moved transforms and rebuilds what changed. A query's sync (`full` false) follows a
    // body's moves and layer but leaves its settings and shapes to the next step.
    void syncTransforms(bool full = true);
    // Before a query: joins waiting entries and, once per frame, pushes moved transforms.
    void prepareQuery();
    uint64_t stepCount() const { return steps_; }
    size_t colliderCount() const;
    btDiscreteDynamicsWorld& bullet() { return *world_; }

    // Queries (see PhysicsSystem).
    bool raycast(Vec3 origin, Vec3 dir, float maxDistance, const QueryFilter& f, RaycastHit* hit);
    std::vector<RaycastHit> raycastAll(Vec3 origin, Vec3 dir, float maxDistance, const QueryFilter& f);
    // Sweeps a convex shape from one pose to another; initial overlaps are skipped unless
    // `blockInitial` (the controller wants them, to slide off walls it touches).
    bool sweep(const btConvexShape& shape, const btTransform& from, const btTransform& to,
               const QueryFilter& f, bool blockInitial, RaycastHit* hit);
    std::vector<Collider*> overlap(const btCollisionShape& shape, const btTransform& pose,
                                   const QueryFilter& f, bool firstOnly);

    // Character controllers.
    ColliderEntry* controllerEntry(const CharacterController& cc);
    void placeController(ColliderEntry& e, Vec3 capsuleCentre);
    // How far the controller's capsule must move to stop overlapping solid colliders.
    Vec3 penetration(ColliderEntry& e);

    // Rigid bodies.
    BodyEntry* bodyEntry(const Rigidbody& rb);

    // Per-pair ignore.
    void setIgnored(const Collider& a, const Collider& b, bool ignore);
    bool ignored(const Collider& a, const Collider& b) const;
    bool ignoredEntries(const PhysicsEntry* a, const PhysicsEntry* b) const;
    void refreshLayerFilters();

    // Used by the dispatcher: whether Bullet should look at the pair at all.
    bool wantsPair(const btCollisionObject* a, const btCollisionObject* b) const;
    bool accepts(const btCollisionObject* obj, const QueryFilter& f) const;
    // Whether the segment crosses the object's bounds. Bullet's ray test on a convex shape may
    // report a hit on a shape the ray only passes close by; a ray outside the bounds is not
    // given to it.
    bool boundsMeetRay(const btCollisionObject* obj, const btVector3& from, const btVector3& to) const;
    // False when only a loose broadphase box brought the object to a query for the box lo..hi.
    bool boundsMeet(const btCollisionObject* obj, const btVector3& lo, const btVector3& hi) const;
    // The collider of a hit on an object (a body's compound child by index).
    Collider* colliderOf(const btCollisionObject* obj, int childIndex) const;

private:
    class Dispatcher;
    class PairFilter;
    // Two colliders overlapping where one is a trigger; a.seq < b.seq.
    struct Pair {
        ColliderEntry* a = nullptr;
        ColliderEntry* b = nullptr;
        bool operator<(const Pair& o) const {
            return a->seq != o.a->seq ? a->seq < o.a->seq : b->seq < o.b->seq;
        }
        bool operator==(const Pair& o) const { return a == o.a && b == o.b; }
    };
    // Two solid objects touching where one is a simulated body; a.seq < b.seq.
    struct Contact {
        PhysicsEntry* a = nullptr;
        PhysicsEntry* b = nullptr;
        bool operator<(const Contact& o) const {
            return a->seq != o.a->seq ? a->seq < o.a->seq : b->seq < o.b->seq;
        }
        bool operator==(const Contact& o) const { return a == o.a && b == o.b; }
    };
    struct EventPoint {
        Vec3 onA, onB; // the contact on each surface
        Vec3 normal;   // from b toward a
        float separation = 0;
        ComponentRef<Collider> ca, cb;
    };
    struct Touch {
        Contact key;
        btPersistentManifold* manifold;
        bool swapped; // the manifold's body 0 is the contact's b
    };
    enum class EventKind : uint8_t { Exit, Enter, Stay, Collision };
    struct Event {
        EventKind kind;
        ComponentRef<Collider> a, b;
        bool toA = true, toB = true;
        Vec3 relativeVelocity; // of b relative to a
        std::vector<EventPoint> points;
    };

    void createWorld();
    void destroyWorld();
    ColliderEntry* entryOf(const Collider& c) const;
    void addToWorld(ColliderEntry& e);
    void addToWorld(BodyEntry& e);
    void takeOut(ColliderEntry& e);
    void takeOut(BodyEntry& e);
    ColliderKind kindOf(const Collider& c) const;
    void syncCollider(ColliderEntry& e);
    void syncBody(BodyEntry& e, bool full);
    void pushBodyPose(BodyEntry& e, const Transform& t);
    void pushRestingBounds(ColliderEntry& e);
    void applyForces();
    void writeBack();
    void markObjectColliders(GameObject& obj);
    void forgetPairs(const PhysicsEntry* e, bool queueExits);
    // Events (PhysicsEvents.cpp).
    void collectEvents();
    void deliverEvents();

    Engine& engine_;
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<Dispatcher> dispatcher_;
    std::unique_ptr<PairFilter> pairFilter_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    Vec3 gravity_{0.0f, -9.81f, 0.0f};

    // Slots; a component keeps 1 + its index.
    std::vector<std::unique_ptr<ColliderEntry>> colliders_;
    std::vector<std::unique_ptr<BodyEntry>> bodies_;
    std::vector<uint32_t> freeColliders_, freeBodies_;
    uint64_t nextSeq_ = 1;
    bool pending_ = false; // some entry waits to join
    uint64_t steps_ = 0;
    std::set<std::pair<uint64_t, uint64_t>> ignoredPairs_;

    std::vector<Pair> triggerPairs_, scratchPairs_;   // overlapping now, sorted
    std::vector<Contact> contacts_, scratchContacts_; // touching now, sorted
    std::vector<Event> queue_, delivering_;           // waiting for delivery
    std::vector<Event> enters_, stays_;               // built each step, kept for their memory
    std::vector<Touch> touches_;
    int64_t syncedFrame_ = -1; // frame of the last sync, so queries sync at most once a frame

public:
    Vec3 gravity() const { return gravity_; }
    void setGravity(Vec3 g);
};

// The Bullet filter group of a layer.
inline int layerGroup(int layer) {
    return static_cast<int>(1u << layer);
}

inline btVector3 bt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline Vec3 fromBt(const btVector3& v) {
    return {float(v.x()), float(v.y()), float(v.z())};
}
inline btQuaternion bt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat fromBt(const btQuaternion& q) {
    return {float(q.x()), float(q.y()), float(q.z()), float(q.w())};
}
inline btTransform bt(Vec3 p, Quat q) {
    return btTransform(bt(q), bt(p));
}

} // namespace brix
