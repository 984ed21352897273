// A contact reported to onCollisionEnter: the other collider, the relative velocity and the
// contact points. Valid during the call only.
#pragma once

#include "platform/math/Vec3.h"

#include <vector>

namespace brix {

class Collider;
class GameObject;
class Rigidbody;

struct ContactPoint {
    Vec3 point;              // on the other collider's surface
    Vec3 normal;             // points from the other collider toward this one
    float separation = 0.0f; // negative while the shapes overlap
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

struct Collision {
    Collider* collider = nullptr; // the other object's collider
    Vec3 relativeVelocity;        // velocity of the other body relative to this one
    std::vector<ContactPoint> contacts;

    GameObject* gameObject() const;
    Rigidbody* rigidbody() const;
};

} // namespace brix
