// Bends bone chains of a body toward a target point: the spine and the head of a remote body
// turn toward where its player looks. Each BendingSegment is a chain from `firstTransform` down
// to `lastTransform`; it turns by a share of the angle between its rest look direction and the
// target, spread evenly over the chain's joints, within its limits. NonAffectedJoints (the arms
// hanging from a bent spine) keep the world rotation they had before the bend, by `effect`.
//
// It runs in lateUpdate, after the animation players have written this frame's pose (in their
// update), and works from that pose; a joint that nothing animated since the last frame is bent
// from its unbent rotation again, so the bend never adds up over frames.
//
// Bending rule, per segment, horizontally and vertically alike (angles in degrees, measured from
// the rest look direction in the frame of the chain's parent): with a the angle to the target,
//   bend = min(maxBendingAngle, max(bendingMultiplier × max(0, |a| − thresholdAngleDifference),
//                                   |a| − maxAngleDifference))
// in the direction of a: the segment takes a share of the angle beyond the dead zone, and at
// least enough that the target lies no more than maxAngleDifference off, but never bends more
// than maxBendingAngle. The angles move toward their goal at `responsiveness` per second.
// Segments are bent in order, so a later one (the head) works from where the earlier (the
// spine) left it.
#pragma once

#include "platform/core/ComponentType.h"

#include <vector>

namespace brix {

struct BendingSegment {
    ObjectRef firstTransform, lastTransform; // the chain, first joint to last
    float thresholdAngleDifference = 0;
    float bendingMultiplier = 0.6f;
    float maxAngleDifference = 30;
    float maxBendingAngle = 80;
    float responsiveness = 5;
    // Working state.
    float angleH = 0, angleV = 0;    // the current bend
    Vec3 dirUp;                      // the chain's bent up direction (world)
    Vec3 referenceLookDir;           // rest look direction, in the frame of the chain's parent
    Vec3 referenceUpDir;             // rest up direction, likewise
    int chainLength = 0;             // joints from first to last; 0 for a broken chain
    std::vector<Quat> origRotations; // the joints' unbent local rotations this frame
    std::vector<ObjectRef> chain;    // the joints, first to last
    std::vector<Quat> written;       // what the bend wrote last frame
    bool hasWritten = false;

    static void describe(StructType<BendingSegment>& t) {
        t.field("firstTransform", &BendingSegment::firstTransform)
            .field("lastTransform", &BendingSegment::lastTransform)
            .field("thresholdAngleDifference", &BendingSegment::thresholdAngleDifference)
            .field("bendingMultiplier", &BendingSegment::bendingMultiplier)
            .field("maxAngleDifference", &BendingSegment::maxAngleDifference)
            .field("maxBendingAngle", &BendingSegment::maxBendingAngle)
            .field("responsiveness", &BendingSegment::responsiveness);
    }
};

struct NonAffectedJoints {
    ObjectRef joint;
    float effect = 1; // 1: keeps its world rotation wholly; 0: follows the bend
    // Working state.
    Quat origRotation, written, worldBefore;
    bool hasWritten = false;

    static void describe(StructType<NonAffectedJoints>& t) {
        t.field("joint", &NonAffectedJoints::joint).field("effect", &NonAffectedJoints::effect);
    }
};

class HeadLookController : public Component {
public:
    ObjectRef rootNode; // whose rotation gives the rest look direction; this object when unset
    std::vector<BendingSegment> segments;
    std::vector<NonAffectedJoints> nonAffectedJoints;
    Vec3 headLookVector = Vec3::forward(); // rest look direction, in the root's space
    Vec3 headUpVector = Vec3::up();
    Vec3 target;            // world point to look at
    ObjectRef targetObject; // when set, `target` follows its position
    float effect = 1;       // 0: no bending at all

    void start() override;
    void lateUpdate() override;

    static void describe(ComponentType<HeadLookController>& t);

private:
    void setUp(BendingSegment& s);
    void bend(BendingSegment& s, float dt);
    bool started_ = false;
};

} // namespace brix
