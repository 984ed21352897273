// A simulated body: the colliders on the same object become its shape and the physics step
// moves the object. Kinematic bodies are moved only by game code (their transform) but still
// push dynamic bodies. Forces added between steps act during the next step; impulses and
// velocity changes act at once. The centre of mass is the object's origin.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/math/Vec3.h"

#include <cstdint>

namespace brix {

enum class ForceMode : uint8_t {
    Force,          // mass × distance / time², spread over the next step
    Acceleration,   // distance / time², over the next step, whatever the mass
    Impulse,        // mass × distance / time, at once
    VelocityChange, // distance / time, at once, whatever the mass
};

class Rigidbody final : public Component {
public:
    float mass = 1.0f;
    float drag = 0.0f;         // linear damping, 1 / s
    float angularDrag = 0.05f; // angular damping, 1 / s
    bool useGravity = true;
    bool isKinematic = false;
    bool freezeRotation = false;

    void onEnable() override;
    void onDisable() override;

    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    Vec3 angularVelocity() const; // radians per second about each world axis
    void setAngularVelocity(Vec3 w);

    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    // A push away from `position` that falls off linearly to nothing at `radius` (radius 0: no
    // fall-off), measured to the nearest point of the body's collider bounds. The push is aimed
    // from a point `upwardsModifier` below the explosion, so bodies are lifted as well as thrown.
    void addExplosionForce(float force, Vec3 position, float radius, float upwardsModifier = 0.0f,
                           ForceMode mode = ForceMode::Force);

    bool isSleeping() const;
    void wakeUp();

    static void describe(ComponentType<Rigidbody>& t) {
        t.field("mass", &Rigidbody::mass)
            .field("drag", &Rigidbody::drag)
            .field("angularDrag", &Rigidbody::angularDrag)
            .field("useGravity", &Rigidbody::useGravity)
            .field("isKinematic", &Rigidbody::isKinematic)
            .field("freezeRotation", &Rigidbody::freezeRotation);
    }

private:
    friend class PhysicsWorld;
    uint32_t slot_ = 0; // 1 + index of the body's entry in the physics world, 0 = none
    // Used while the body is not in the world; taken over when it joins.
    Vec3 velocity_, angularVelocity_;
    // Forces and torques for the next step.
    Vec3 force_, torque_;
};

} // namespace brix
