// The capsule that carries a character: an upright capsule (`height` end to end, `radius`,
// `center` from the object's origin; rotation and scale do not turn or stretch it) that moves
// only when told to. move() sweeps it through the world at once: it slides along walls, walks up
// slopes up to `slopeLimit`, climbs ledges up to `stepOffset` while on the ground, follows steps
// down while on the ground, and reports where it touched. It is also the character's collider:
// rays hit it, triggers see it, and it pushes simulated bodies. It never collides with colliders
// on its own object or below it, nor with triggers. The character motor and the ladder climber
// move it; weapons read its velocity and height.
#pragma once

#include "platform/physics/Collider.h"

#include <cstdint>

namespace brix {

enum CollisionFlags : uint8_t {
    CollidedNone = 0,
    CollidedSides = 1,
    CollidedAbove = 2,
    CollidedBelow = 4,
};

class CharacterController final : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;
    float stepOffset = 0.3f;
    float slopeLimit = 45.0f; // degrees; steeper ground is a wall
    float skinWidth = 0.01f;  // gap kept to surfaces, so the next sweep starts free

    // Moves by `motion` (world units) and returns the CollisionFlags of the move.
    uint8_t move(Vec3 motion);
    bool isGrounded() const { return grounded_; }
    // The last move's actual displacement over the frame time it ran in.
    Vec3 velocity() const { return velocity_; }
    uint8_t collisionFlags() const { return flags_; }
    // Whether the capsule could be `newHeight` tall here with its bottom where it is.
    bool fits(float newHeight);
    // Changes the height, keeping the bottom of the capsule in place.
    void setHeightKeepingBottom(float newHeight);
    // The lowest point of the capsule.
    Vec3 bottom() const;

    ColliderShape worldShape() const override;
    void worldPose(Vec3& position, Quat& rotation) const override;

    static void describe(ComponentType<CharacterController>& t) {
        t.field("center", &CharacterController::center)
            .field("radius", &CharacterController::radius)
            .field("height", &CharacterController::height)
            .field("stepOffset", &CharacterController::stepOffset)
            .field("slopeLimit", &CharacterController::slopeLimit)
            .field("skinWidth", &CharacterController::skinWidth);
    }

private:
    bool grounded_ = false;
    uint8_t flags_ = CollidedNone;
    Vec3 velocity_;
};

} // namespace brix
