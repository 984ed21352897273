#include "platform/anim/HeadLookController.h"

#include "platform/core/Engine.h"
#include "platform/math/Mathf.h"

#include <cmath>

namespace brix {

namespace {

// The bend of one axis for the angle `a` to the target.
float bendAngle(const BendingSegment& s, float a) {
    float size = std::fabs(a);
    float share = std::fabs(s.bendingMultiplier) * std::max(0.0f, size - s.thresholdAngleDifference);
    float b = std::min(s.maxBendingAngle, std::max({0.0f, share, size - s.maxAngleDifference}));
    return std::copysign(b, a) * mathf::sign(s.bendingMultiplier);
}

// Puts back the unbent rotation of a joint nothing animated since the bend wrote it; otherwise
// takes the fresh pose as the unbent one.
void takePose(Transform& t, Quat& orig, const Quat& written, bool hasWritten) {
    if (hasWritten && t.localRotation() == written)
        t.setLocalRotation(orig);
    else
        orig = t.localRotation();
}

} // namespace

void HeadLookController::describe(ComponentType<HeadLookController>& t) {
    t.field("rootNode", &HeadLookController::rootNode)
        .field("segments", &HeadLookController::segments)
        .field("nonAffectedJoints", &HeadLookController::nonAffectedJoints)
        .field("headLookVector", &HeadLookController::headLookVector)
        .field("headUpVector", &HeadLookController::headUpVector)
        .field("target", &HeadLookController::target)
        .field("targetObject", &HeadLookController::targetObject)
        .field("effect", &HeadLookController::effect);
}

void HeadLookController::start() {
    for (BendingSegment& s : segments)
        setUp(s);
    started_ = true;
}

void HeadLookController::setUp(BendingSegment& s) {
    s.chain.clear();
    s.chainLength = 0;
    GameObject* first = s.firstTransform.get();
    GameObject* last = s.lastTransform.get();
    if (!first || !last) {
        log().error("HeadLookController on '" + gameObject().name() +
                    "': a segment lacks its first or last transform");
        return;
    }
    std::vector<ObjectRef> up;
    for (Transform* t = &last->transform(); t; t = t->parent()) {
        up.emplace_back(&t->gameObject());
        if (t == &first->transform()) break;
    }
    if (up.back() != first) {
        log().error("HeadLookController on '" + gameObject().name() + "': '" + last->name() +
                    "' is not under '" + first->name() + "'");
        return;
    }
    s.chain.assign(up.rbegin(), up.rend());
    s.chainLength = static_cast<int>(s.chain.size());
    s.origRotations.assign(s.chain.size(), Quat::identity());
    s.written.assign(s.chain.size(), Quat::identity());
    GameObject* root = rootNode ? rootNode.get() : &gameObject();
    Transform* parent = first->transform().parent();
    Quat toParent = Quat::inverse(parent ? parent->rotation() : Quat::identity());
    s.referenceLookDir = (toParent * (root->transform().rotation() * headLookVector)).normalized();
    s.referenceUpDir = (toParent * (root->transform().rotation() * headUpVector)).normalized();
    s.angleH = s.angleV = 0;
}

void HeadLookController::lateUpdate() {
    if (!started_) return;
    if (targetObject) target = targetObject->transform().position();

    // This frame's unbent pose, and where the unaffected joints point before the bend.
    for (BendingSegment& s : segments)
        for (size_t i = 0; i < s.chain.size(); ++i)
            if (GameObject* j = s.chain[i].get())
                takePose(j->transform(), s.origRotations[i], s.written[i], s.hasWritten);
    for (NonAffectedJoints& n : nonAffectedJoints)
        if (GameObject* j = n.joint.get()) {
            takePose(j->transform(), n.origRotation, n.written, n.hasWritten);
            n.worldBefore = j->transform().rotation();
        }

    const float dt = time().deltaTime;
    for (BendingSegment& s : segments)
        if (s.chainLength > 0) bend(s, dt);

    for (NonAffectedJoints& n : nonAffectedJoints)
        if (GameObject* j = n.joint.get()) {
            Transform& t = j->transform();
            t.setRotation(n.effect >= 1.0f ? n.worldBefore
                                           : Quat::slerp(t.rotation(), n.worldBefore, n.effect));
            n.written = t.localRotation();
            n.hasWritten = true;
        }
    for (BendingSegment& s : segments) {
        for (size_t i = 0; i < s.chain.size(); ++i)
            if (GameObject* j = s.chain[i].get()) s.written[i] = j->transform().localRotation();
        s.hasWritten = s.chainLength > 0;
    }
}

void HeadLookController::bend(BendingSegment& s, float dt) {
    GameObject* first = s.chain.front().get();
    GameObject* last = s.chain.back().get();
    if (!first || !last) return;
    Transform* parent = first->transform().parent();
    Quat parentRot = parent ? parent->rotation() : Quat::identity();
    Vec3 refLook = parentRot * s.referenceLookDir;
    Vec3 refUp = parentRot * s.referenceUpDir;
    Quat frame = Quat::lookRotation(refLook, refUp);

    Vec3 dir = target - last->transform().position();
    if (dir.sqrMagnitude() > 1e-10f) {
        Vec3 local = Quat::inverse(frame) * dir;
        float h = std::atan2(local.x, local.z) * mathf::Rad2Deg;
        float v = std::atan2(-local.y, std::sqrt(local.x * local.x + local.z * local.z)) * mathf::Rad2Deg;
        float k = mathf::clamp01(dt * s.responsiveness);
        s.angleH = mathf::lerp(s.angleH, bendAngle(s, h), k);
        s.angleV = mathf::lerp(s.angleV, bendAngle(s, v), k);
    }
    // The bend in world space: a turn about the chain's up axis after a pitch about its right axis.
    float e = mathf::clamp01(effect);
    Vec3 up = frame * Vec3::up(), right = frame * Vec3::right();
    Quat d = Quat::angleAxis(s.angleH * e, up) * Quat::angleAxis(s.angleV * e, right);
    s.dirUp = d * up;
    // An equal share per joint, turned in world space: each joint carries the rest of the chain
    // with it, so the last one turns by the whole bend. In a joint's local space the world share
    // is the share seen from its (unbent) parent.
    Quat share =
        s.chainLength == 1 ? d : Quat::slerp(Quat::identity(), d, 1.0f / static_cast<float>(s.chainLength));
    Quat above = parentRot;
    for (const ObjectRef& j : s.chain) {
        if (!j) return;
        Transform& t = j->transform();
        Quat local = t.localRotation();
        t.setLocalRotation(Quat::inverse(above) * share * above * local);
        above = above * local;
    }
}

} // namespace brix
