// PhysicsWorld: rays, shape casts and overlaps, and the controller's penetration test.
#include "platform/physics/PhysicsWorld.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

namespace brix {

namespace {

// Rays and casts "without end" stop here: far beyond any map.
constexpr float kFar = 10000.0f;
// Overlap tests ignore shapes that only touch.
constexpr float kTouch = 1e-4f;
// A cast that hits at once started inside what it hit.
constexpr float kInitialFraction = 1e-6f;

const btCollisionObject* objectOf(const btBroadphaseProxy* proxy) {
    return static_cast<const btCollisionObject*>(proxy->m_clientObject);
}

// For a compound shape Bullet reports the child's index in m_triangleIndex. A plain shape brings
// no info and gives -1, which colliderOf turns into the first part.
int childIndex(const btCollisionWorld::LocalShapeInfo* info) {
    return info ? info->m_triangleIndex : -1;
}

// Null when the component behind the entry is gone, so callers have to test the result.
GameObject* objectOfEntry(const PhysicsEntry* e) {
    if (e->isBody) {
        Rigidbody* rb = static_cast<const BodyEntry*>(e)->rb.get();
        return rb ? &rb->gameObject() : nullptr;
    }
    Collider* c = static_cast<const ColliderEntry*>(e)->collider.get();
    return c ? &c->gameObject() : nullptr;
}

// Bullet's normals on round shapes are approximate; the surface at the hit point gives them
// exactly. Boxes keep Bullet's, which are exact on faces.
Vec3 surfaceNormal(const Collider* c, Vec3 point, Vec3 bulletNormal) {
    if (!c) return bulletNormal;
    ColliderShape shape = c->worldShape();
    if (shape.kind == ShapeKind::Box) return bulletNormal;
    Vec3 pos;
    Quat rot;
    c->worldPose(pos, rot);
    Vec3 core = pos;
    if (shape.kind == ShapeKind::Capsule) {
        Vec3 axis = rot * (shape.axis == 0 ? Vec3::right() : shape.axis == 2 ? Vec3::forward() : Vec3::up());
        // Half the distance between the sphere centres: height 2 and radius 0.5 give 0.5. A height
        // below twice the radius gives 0, and the capsule is treated as a sphere.
        float half = std::fmax(0.0f, shape.height * 0.5f - shape.radius);
        // Projects the hit onto the axis and clamps it to the core segment. With half 0.5, a hit
        // 0.9 up the axis uses the centre at 0.5 and gets a cap normal; one at 0.2 gets a normal
        // square to the side.
        float t = std::fmax(-half, std::fmin(half, Vec3::dot(point - pos, axis)));
        core = pos + axis * t;
    }
    Vec3 n = (point - core).normalized();
    // A hit point right on the core has no outward direction, so Bullet's normal stands in.
    return n == Vec3::zero() ? bulletNormal : n;
}

} // namespace

// The common gate of the queries here, run from needsCollision on each candidate before the exact
// shape test. An object without a user pointer has no entry and is refused.
bool PhysicsWorld::accepts(const btCollisionObject* obj, const QueryFilter& f) const {
    auto* e = static_cast<const PhysicsEntry*>(obj->getUserPointer());
    if (!e) return false;
    int layer;
    if (e->isBody) {
        layer = static_cast<const BodyEntry*>(e)->layer;
    } else {
        auto* c = static_cast<const ColliderEntry*>(e);
        // The trigger test applies to lone colliders only; a body is judged by its layer.
        // Comparing with f.self keeps a collider from hitting itself.
        if (c == f.self || (c->trigger && !f.triggers)) return false;
        layer = c->layer;
    }
    // Bit number layer of the mask decides: for layer 3, a mask of binary 1000 shifted right by 3
    // leaves 1 and passes, while binary 0100 leaves 0 and fails.
    if (((f.mask >> layer) & 1u) == 0) return false;
    // Ignored pairs count only when the query is made for a collider. Queries without a self still
    // see both colliders of such a pair.
    if (f.self) {
        if (ignoredEntries(f.self, e)) return false;
        // A controller never collides with its own object or the objects below it.
        Collider* selfCollider = f.self->collider.get();
        GameObject* own = selfCollider ? &selfCollider->gameObject() : nullptr;
        // Climbs from the candidate's object through its parents. Meeting own on the way means the
        // candidate is that object or lies below it; without an own object the loop does not run.
        for (GameObject* o = objectOfEntry(e); o && own; o = o->parent())
            if (o == own) return false;
    }
    return true;
}

namespace {

const ColliderEntry* looseEntry(const btCollisionObject* obj) {
    auto* e = static_cast<const PhysicsEntry*>(obj->getUserPointer());
    if (!e || e->isBody) return nullptr;
    auto* c = static_cast<const ColliderEntry*>(e);
    return c->loose ? c : nullptr;
}

} // namespace

// Needed only for loose entries, whose broadphase box is not their true box, so Bullet may offer
// them although the query passes them by. The entry's own bounds settle it; the others pass
// straight through. Boxes that just touch count as meeting.
bool PhysicsWorld::boundsMeet(const btCollisionObject* obj, const btVector3& lo, const btVector3& hi) const {
    const ColliderEntry* c = looseEntry(obj);
    if (!c) return true;
    for (int i = 0; i < 3; ++i)
        if (hi[i] < c->boundsMin[i] || lo[i] > c->boundsMax[i]) return false;
    return true;
}

// Tests the ray's segment against a tighter box than the broadphase may hold. A loose entry brings
// its stored bounds; for the rest the box is worked out from the shape and its current transform.
bool PhysicsWorld::boundsMeetRay(const btCollisionObject* obj, const btVector3& from,
                                 const btVector3& to) const {
    btVector3 lo, hi;
    if (const ColliderEntry* c = looseEntry(obj)) {
        lo = c->boundsMin;
        hi = c->boundsMax;
    } else {
        obj->getCollisionShape()->getAabb(obj->getWorldTransform(), lo, hi);
        // With the room Bullet leaves around every box for contacts.
        const btVector3 pad(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
        lo -= pad;
        hi += pad;
    }
    // The segment against the box, one pair of planes at a time.
    float enter = 0.0f, leave = 1.0f;
    for (int i = 0; i < 3; ++i) {
        const float o = float(from[i]), d = float(to[i] - from[i]);
        // A segment that does not move on this axis cannot be divided by d. It either lies between
        // the two planes all along, and the axis sets no limit, or it misses the box.
        if (d == 0.0f) {
            if (o < float(lo[i]) || o > float(hi[i])) return false;
            continue;
        }
        float t0 = (float(lo[i]) - o) / d, t1 = (float(hi[i]) - o) / d;
        // Travelling in the negative direction reaches the upper plane first, so the two fractions
        // change places.
        if (t0 > t1) std::swap(t0, t1);
        enter = std::fmax(enter, t0);
        leave = std::fmin(leave, t1);
        if (enter > leave) return false;
    }
    return true;
}

// The child index is used directly as an index into parts, so parts has to keep the order of the
// compound's children. An index of -1 or past the end falls back to the first part, and a body
// without parts gives null.
Collider* PhysicsWorld::colliderOf(const btCollisionObject* obj, int child) const {
    auto* e = static_cast<const PhysicsEntry*>(obj->getUserPointer());
    if (!e) return nullptr;
    if (!e->isBody) return static_cast<const ColliderEntry*>(e)->collider.get();
    const auto& parts = static_cast<const BodyEntry*>(e)->parts;
    if (parts.empty()) return nullptr;
    return (child >= 0 && size_t(child) < parts.size() ? parts[size_t(child)] : parts.front())
        ->collider.get();
}

bool PhysicsWorld::raycast(Vec3 origin, Vec3 dir, float maxDistance, const QueryFilter& f, RaycastHit* hit) {
    Vec3 d = dir.normalized();
    // An infinite distance becomes kFar, since the end point and the fraction times len both need
    // a finite length. Zero or negative distances and a zero direction return false before the
    // world is touched.
    float len = std::fmin(maxDistance, kFar);
    if (d == Vec3::zero() || !(len > 0.0f)) return false;
    prepareQuery();
    struct Callback : btCollisionWorld::ClosestRayResultCallback {
        Callback(const btVector3& a, const btVector3& b, const PhysicsWorld& w, const QueryFilter& f)
            : ClosestRayResultCallback(a, b), world(w), filter(f) {}
        bool needsCollision(btBroadphaseProxy* p) const override {
            return world.accepts(objectOf(p), filter) &&
                   world.boundsMeetRay(objectOf(p), m_rayFromWorld, m_rayToWorld);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
            // Returning the current closest fraction unchanged drops this hit and lets the ray go
            // on, so a ray that starts inside a shape can still hit what lies beyond it.
            if (r.m_hitFraction <= 0.0f) return m_closestHitFraction; // began inside it
            // The base class keeps the hit object but not the child. Bullet reports only hits no
            // farther than the closest so far, so the last child stored belongs to the hit that is
            // kept.
            child = childIndex(r.m_localShapeInfo);
            return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
        }
        const PhysicsWorld& world;
        const QueryFilter& filter;
        int child = -1;
    };
    btVector3 from = bt(origin), to = bt(origin + d * len);
    Callback cb(from, to, *this, f);
    world_->rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    if (hit) {
        hit->point = fromBt(cb.m_hitPointWorld);
        // The fraction runs along the whole segment: 0.25 of a length of 40 is a distance of 10.
        hit->distance = float(cb.m_closestHitFraction) * len;
        hit->collider = colliderOf(cb.m_collisionObject, cb.child);
        hit->normal = surfaceNormal(hit->collider, hit->point, fromBt(cb.m_hitNormalWorld).normalized());
    }
    return true;
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(Vec3 origin, Vec3 dir, float maxDistance,
                                                 const QueryFilter& f) {
    std::vector<RaycastHit> out;
    Vec3 d = dir.normalized();
    float len = std::fmin(maxDistance, kFar);
    if (d == Vec3::zero() || !(len > 0.0f)) return out;
    prepareQuery();
    struct Callback : btCollisionWorld::AllHitsRayResultCallback {
        Callback(const btVector3& a, const btVector3& b, const PhysicsWorld& w, const QueryFilter& f)
            : AllHitsRayResultCallback(a, b), world(w), filter(f) {}
        bool needsCollision(btBroadphaseProxy* p) const override {
            return world.accepts(objectOf(p), filter) &&
                   world.boundsMeetRay(objectOf(p), m_rayFromWorld, m_rayToWorld);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
            if (r.m_hitFraction <= 0.0f) return m_closestHitFraction;
            // The base class appends to its own arrays in the call below. Push here exactly when
            // that call is made, or children[i] no longer belongs to hit i.
            children.push_back(childIndex(r.m_localShapeInfo));
            return AllHitsRayResultCallback::addSingleResult(r, normalInWorld);
        }
        const PhysicsWorld& world;
        const QueryFilter& filter;
        std::vector<int> children;
    };
    btVector3 from = bt(origin), to = bt(origin + d * len);
    Callback cb(from, to, *this, f);
    world_->rayTest(from, to, cb);
    std::vector<std::pair<uint64_t, RaycastHit>> hits;
    for (int i = 0; i < cb.m_collisionObjects.size(); ++i) {
        RaycastHit h;
        h.point = fromBt(cb.m_hitPointWorld[i]);
        h.distance = float(cb.m_hitFractions[i]) * len;
        h.collider = colliderOf(cb.m_collisionObjects[i], cb.children[size_t(i)]);
        // A hit whose collider is gone is left out, so the result can be shorter than Bullet's
        // list.
        if (!h.collider) continue;
        h.normal = surfaceNormal(h.collider, h.point, fromBt(cb.m_hitNormalWorld[i]).normalized());
        auto* e = static_cast<const PhysicsEntry*>(cb.m_collisionObjects[i]->getUserPointer());
        hits.emplace_back(e->seq, h);
    }
    // Equal distances are ordered by seq, which makes the result independent of the order in which
    // Bullet found the hits: two hits at distance 5 with seqs 9 and 4 come out as 4, 9.
    std::sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) {
        return a.second.distance != b.second.distance ? a.second.distance < b.second.distance
                                                      : a.first < b.first;
    });
    for (auto& [seq, h] : hits)
        out.push_back(h);
    return out;
}

// Moves a convex shape from one pose to the other and reports the first thing that blocks it. The
// callback drops hits by filter, by box, by starting overlap and by direction before Bullet's
// closest-hit logic sees them. hit may be null when only the answer matters.
bool PhysicsWorld::sweep(const btConvexShape& shape, const btTransform& from, const btTransform& to,
                         const QueryFilter& f, bool blockInitial, RaycastHit* hit) {
    if (from.getOrigin() == to.getOrigin()) return false;
    // A sweep for a self entry runs on the world as it stands, as penetration does; its caller has
    // to have the world up to date.
    if (!f.self) prepareQuery();
    struct Callback : btCollisionWorld::ClosestConvexResultCallback {
        Callback(const btVector3& a, const btVector3& b, const PhysicsWorld& w, const QueryFilter& f,
                 bool initial)
            : ClosestConvexResultCallback(a, b), world(w), filter(f), blockInitial(initial), dir(b - a) {}
        bool needsCollision(btBroadphaseProxy* p) const override {
            return world.accepts(objectOf(p), filter) && world.boundsMeet(objectOf(p), lo, hi);
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
            // The direction test below needs a world normal, so one given in the object's space is
            // rotated first.
            btVector3 n = normalInWorld
                              ? r.m_hitNormalLocal
                              : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            // With blockInitial off, whatever the shape overlaps at the start is passed over. On a
            // sweep of 10 units the limit of 1e-6 covers the first 0.00001 units.
            if (!blockInitial && r.m_hitFraction <= kInitialFraction) return m_closestHitFraction;
            // Only surfaces that face the motion block it. Sliding along (1, 0, 0) over a floor
            // with normal (0, 1, 0) gives a dot product of 0, so resting contact does not stop the
            // move. Only the sign counts, so dir need not be unit length.
            if (n.dot(dir) >= 0.0f) return m_closestHitFraction; // moving away from it or along it
            child = childIndex(r.m_localShapeInfo);
            return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
        }
        const PhysicsWorld& world;
        const QueryFilter& filter;
        bool blockInitial;
        btVector3 dir;
        btVector3 lo, hi; // around the whole sweep
        int child = -1;
    };
    Callback cb(from.getOrigin(), to.getOrigin(), *this, f, blockInitial);
    btVector3 lo1, hi1;
    // needsCollision reads lo and hi, and they have no value until these lines, so fill them
    // before the sweep test. They join the boxes at both ends: a box from -0.5 to 0.5 on x, moved
    // by 10, gives -0.5 to 10.5.
    shape.getAabb(from, cb.lo, cb.hi);
    shape.getAabb(to, lo1, hi1);
    cb.lo.setMin(lo1);
    cb.hi.setMax(hi1);
    world_->convexSweepTest(&shape, from, to, cb, 0.0f);
    if (!cb.hasHit()) return false;
    if (hit) {
        float len = float((to.getOrigin() - from.getOrigin()).length());
        hit->point = fromBt(cb.m_hitPointWorld);
        hit->distance = float(cb.m_closestHitFraction) * len;
        hit->collider = colliderOf(cb.m_hitCollisionObject, cb.child);
        hit->normal = surfaceNormal(hit->collider, hit->point, fromBt(cb.m_hitNormalWorld).normalized());
    }
    return true;
}

std::vector<Collider*> PhysicsWorld::overlap(const btCollisionShape& shape, const btTransform& pose,
                                             const QueryFilter& f, bool firstOnly) {
    prepareQuery();
    // The probe lives only for this call and is never added to the world. The const_cast is there
    // because setCollisionShape takes a non-const pointer.
    btCollisionObject probe;
    probe.setCollisionShape(const_cast<btCollisionShape*>(&shape));
    probe.setWorldTransform(pose);
    struct Callback : btCollisionWorld::ContactResultCallback {
        Callback(const PhysicsWorld& w, const QueryFilter& f, const btCollisionObject* p, bool first)
            : world(w), filter(f), probe(p), firstOnly(first) {}
        bool needsCollision(btBroadphaseProxy* p) const override {
            // After the first find, firstOnly turns away the remaining candidates. The candidate
            // in hand may still add several contacts, so found can hold more than one entry; use
            // the result as a yes or no.
            return !(firstOnly && !found.empty()) && world.accepts(objectOf(p), filter) &&
                   world.boundsMeet(objectOf(p), lo, hi);
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                                 const btCollisionObjectWrapper* w1, int, int i1) override {
            // Bullet's distance is negative when shapes overlap. At -0.01 the contact counts; at
            // -0.00005 it is within kTouch and is only touching. contactTest makes no use of the
            // returned value.
            if (cp.getDistance() >= -kTouch) return 0;
            // Bullet may hand over the two objects in either order, so find the probe first, then
            // take the object and child index of the other side.
            bool probeFirst = w0->getCollisionObject() == probe;
            const btCollisionObject* other = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
            Collider* c = world.colliderOf(other, probeFirst ? i1 : i0);
            auto* e = static_cast<const PhysicsEntry*>(other->getUserPointer());
            if (c && e) found.emplace_back(e->seq, c);
            return 0;
        }
        const PhysicsWorld& world;
        const QueryFilter& filter;
        const btCollisionObject* probe;
        bool firstOnly;
        btVector3 lo, hi; // the probe's box
        std::vector<std::pair<uint64_t, Collider*>> found;
    };
    Callback cb(*this, f, &probe, firstOnly);
    shape.getAabb(pose, cb.lo, cb.hi);
    world_->contactTest(&probe, cb);
    // Seq gives the order of joining. The parts of one body share the body's seq, so the pointer
    // is compared next to bring repeats of a collider together; the loop below removes only
    // neighbours. {4, A}, {4, B}, {4, A} sorts to A, A, B and comes out as A, B.
    std::sort(cb.found.begin(), cb.found.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second < b.second;
    });
    std::vector<Collider*> out;
    for (auto& [seq, c] : cb.found)
        if (out.empty() || out.back() != c) out.push_back(c);
    return out;
}

// Adds up how far the entry's object must move to get clear of what it overlaps. e.object must be
// set, and the world is used as it stands, without a prepareQuery call.
Vec3 PhysicsWorld::penetration(ColliderEntry& e) {
    struct Callback : btCollisionWorld::ContactResultCallback {
        Callback(const PhysicsWorld& w, const QueryFilter& f, const btCollisionObject* s)
            : world(w), filter(f), self(s) {}
        bool needsCollision(btBroadphaseProxy* p) const override {
            return world.accepts(objectOf(p), filter) && world.boundsMeet(objectOf(p), lo, hi);
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                                 const btCollisionObjectWrapper* w1, int, int) override {
            float depth = -float(cp.getDistance());
            if (depth <= 0.0f) return 0;
            // The normal points from object 1 toward object 0.
            Vec3 n = fromBt(cp.m_normalWorldOnB);
            bool selfFirst = w0->getCollisionObject() == self;
            const btCollisionObject* other = selfFirst ? w1->getCollisionObject() : w0->getCollisionObject();
            // The push has to move self out of the other object. The normal already points that
            // way when self is object 0 and is turned round when it is object 1. A distance of
            // -0.2 makes a push 0.2 long.
            Vec3 push = (selfFirst ? n : -n) * depth;
            // Only the deepest contact of each object is kept. A box on a floor can give four
            // contacts 0.1 deep; adding them would lift it by 0.4 instead of 0.1.
            for (auto& [o, p] : deepest)
                if (o == other) {
                    if (push.sqrMagnitude() > p.sqrMagnitude()) p = push;
                    return 0;
                }
            deepest.emplace_back(other, push);
            return 0;
        }
        const PhysicsWorld& world;
        const QueryFilter& filter;
        const btCollisionObject* self;
        btVector3 lo, hi;
        std::vector<std::pair<const btCollisionObject*, Vec3>> deepest;
    };
    QueryFilter f;
    // Unlike the game's queries, the mask comes from the layer table, so the entry is pushed only
    // by layers it collides with.
    f.mask = layers.collisionMask(e.layer);
    f.self = &e;
    Callback cb(*this, f, e.object.get());
    e.object->getCollisionShape()->getAabb(e.object->getWorldTransform(), cb.lo, cb.hi);
    world_->contactTest(e.object.get(), cb);
    Vec3 total;
    // Pushes from different objects are added: 0.1 along x from one wall and 0.2 along z from
    // another move the entry by (0.1, 0, 0.2).
    for (auto& [o, p] : cb.deepest)
        total += p;
    return total;
}

} // namespace brix
