#include "platform/physics/CharacterController.h"

#include "platform/core/Engine.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/PhysicsWorld.h"

#include <cmath>

namespace brix {

namespace {

constexpr int kSlideIterations = 4;
constexpr int kDepenetrationIterations = 4;

// The controller's capsule in its world, ready to sweep.
struct Capsule {
    PhysicsWorld& world;
    ColliderEntry& entry;
    QueryFilter filter;

    Capsule(PhysicsWorld& w, ColliderEntry& e) : world(w), entry(e) {
        filter.mask = w.layers.collisionMask(e.layer);
        filter.self = &e;
    }
    // Sweeps from centre c by delta; true with the hit when something is in the way.
    bool sweep(Vec3 c, Vec3 delta, RaycastHit& hit) {
        const auto& shape = static_cast<const btConvexShape&>(*entry.shape);
        return world.sweep(shape, bt(c, Quat::identity()), bt(c + delta, Quat::identity()), filter, true,
                           &hit);
    }
};

// One try at a move from centre c: up, the optional step lift, the slide, then down.
struct Moved {
    Vec3 c;
    uint8_t flags;
    bool below;
    float lifted;
};
struct MoveRules {
    bool grounded;
    float stepOffset, skin, minNormalY, height;
};

Moved sweepMove(Capsule& cap, Vec3 c, Vec3 motion, bool withStep, const MoveRules& m) {
    uint8_t flags = CollidedNone;
    const Vec3 horizontal{motion.x, 0.0f, motion.z};
    const float rise = std::fmax(motion.y, 0.0f);
    const float fall = std::fmax(-motion.y, 0.0f);
    RaycastHit hit;

    // 1. Upward motion; a ceiling stops it.
    if (rise > 0.0f) {
        if (cap.sweep(c, Vec3::up() * rise, hit)) {
            c.y += std::fmax(0.0f, hit.distance - m.skin);
            flags |= CollidedAbove;
        } else {
            c.y += rise;
        }
    }

    // 2. Walking on the ground lifts the capsule by the step height, so a ledge lower than that
    // is passed over and stepped onto in 4.
    float lifted = 0.0f;
    if (withStep && m.stepOffset > 0.0f && horizontal.sqrMagnitude() > 1e-12f) {
        lifted = cap.sweep(c, Vec3::up() * m.stepOffset, hit) ? std::fmax(0.0f, hit.distance - m.skin)
                                                              : m.stepOffset;
        c.y += lifted;
    }

    // 3. Horizontal motion, sliding along what it meets. Walls (steeper than the slope limit)
    // only turn the motion aside; walkable slopes turn it up or down the slope.
    Vec3 remaining = horizontal;
    for (int i = 0; i < kSlideIterations && remaining.sqrMagnitude() > 1e-12f; ++i) {
        float len = remaining.magnitude();
        Vec3 dir = remaining / len;
        if (!cap.sweep(c, remaining, hit)) {
            c += remaining;
            break;
        }
        float go = std::fmax(0.0f, hit.distance - m.skin);
        c += dir * go;
        Vec3 n = hit.normal;
        if (n.y < m.minNormalY) {
            flags |= CollidedSides;
            n = Vec3{n.x, 0.0f, n.z}.normalized();
            if (n == Vec3::zero()) break;
        }
        Vec3 left = dir * (len - go);
        remaining = left - n * Vec3::dot(left, n);
        if (Vec3::dot(remaining, horizontal) <= 0.0f) break; // pushed back the way it came: stop
    }

    // 4. Down by what was lifted plus the fall. On the ground it also follows a step down (up to
    // the step height); a short probe beyond says whether it stands on walkable ground.
    const float want = lifted + fall;
    const float snap = m.grounded && motion.y <= 0.0f ? m.stepOffset : 0.0f;
    const float reach = want + snap + 2.0f * m.skin;
    bool below = false;
    if (cap.sweep(c, Vec3::down() * reach, hit)) {
        float go = std::fmax(0.0f, hit.distance - m.skin);
        if (hit.normal.y >= m.minNormalY) {
            c.y -= std::fmin(go, want + snap);
            below = true;
        } else {
            // Too steep to stand on: down as far as it goes, then slide down along it.
            float down = std::fmin(go, want);
            c.y -= down;
            Vec3 left = Vec3::down() * (want - down);
            Vec3 along = left - hit.normal * Vec3::dot(left, hit.normal);
            if (along.sqrMagnitude() > 1e-12f) {
                RaycastHit slide;
                if (cap.sweep(c, along, slide))
                    c += along.normalized() * std::fmax(0.0f, slide.distance - m.skin);
                else
                    c += along;
            }
            flags |= CollidedSides;
            // At the foot of a steep face it may still stand on the ground right under it.
            RaycastHit ground;
            Vec3 lowest = c - Vec3::up() * (m.height * 0.5f - m.skin);
            below = cap.world.raycast(lowest, Vec3::down(), 3.0f * m.skin, cap.filter, &ground) &&
                    ground.normal.y >= m.minNormalY;
        }
    } else {
        c.y -= want;
    }
    if (below) flags |= CollidedBelow;
    return {c, flags, below, lifted};
}

} // namespace

ColliderShape CharacterController::worldShape() const {
    return capsuleShape(radius, height, 1, Vec3::one());
}

void CharacterController::worldPose(Vec3& position, Quat& rotation) const {
    position = transform().position() + center;
    rotation = Quat::identity();
}

Vec3 CharacterController::bottom() const {
    return transform().position() + center - Vec3::up() * (worldShape().height * 0.5f);
}

void CharacterController::setHeightKeepingBottom(float newHeight) {
    float bottomY = center.y - worldShape().height * 0.5f;
    height = newHeight;
    center.y = bottomY + worldShape().height * 0.5f;
}

bool CharacterController::fits(float newHeight) {
    float now = worldShape().height;
    float grow = capsuleShape(radius, newHeight, 1, Vec3::one()).height - now;
    if (grow <= 0.0f) return true;
    PhysicsWorld& w = PhysicsSystem::of(engine()).world();
    w.prepareQuery();
    ColliderEntry* e = w.controllerEntry(*this);
    if (!e) return true;
    Capsule cap(w, *e);
    RaycastHit hit;
    Vec3 c = transform().position() + center;
    return !cap.sweep(c, Vec3::up() * (grow + skinWidth), hit);
}

uint8_t CharacterController::move(Vec3 motion) {
    Transform& t = transform();
    const Vec3 start = t.position();
    const float dt = time().deltaTime;
    PhysicsWorld& w = PhysicsSystem::of(engine()).world();
    w.prepareQuery();
    ColliderEntry* e = w.controllerEntry(*this);
    if (e && e->desc != worldShape()) { // the height changed: rebuild the capsule first
        w.syncTransforms();
        e = w.controllerEntry(*this);
    }
    if (!e) { // not in a world (disabled): nothing to collide with
        t.setPosition(start + motion);
        velocity_ = dt > 0.0f ? motion / dt : Vec3::zero();
        grounded_ = false;
        flags_ = CollidedNone;
        return flags_;
    }
    Capsule cap(w, *e);
    Vec3 c = start + center;
    w.placeController(*e, c);

    // Out of anything that moved into us since the last move.
    for (int i = 0; i < kDepenetrationIterations; ++i) {
        Vec3 push = w.penetration(*e);
        if (push.sqrMagnitude() < 1e-10f) break;
        c += push;
        w.placeController(*e, c);
    }

    MoveRules rules{grounded_, stepOffset, skinWidth, std::cos(slopeLimit * mathf::Deg2Rad), e->desc.height};
    Moved r = sweepMove(cap, c, motion, grounded_, rules);
    // A lift that found nothing to stand on (a ledge too high, a steep face) is taken back.
    if (r.lifted > 0.0f && !r.below) r = sweepMove(cap, c, motion, false, rules);
    c = r.c;
    uint8_t flags = r.flags;
    bool below = r.below;

    t.setPosition(c - center);
    w.placeController(*e, t.position() + center);
    velocity_ = dt > 0.0f ? (t.position() - start) / dt : Vec3::zero();
    grounded_ = below;
    flags_ = flags;
    return flags;
}

} // namespace brix
