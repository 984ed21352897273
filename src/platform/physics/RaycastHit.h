// What a ray, line or shape cast struck. The pointers are valid until objects are next
// destroyed; keep a ComponentRef to hold on to the collider longer.
#pragma once

#include "platform/math/Vec3.h"

namespace brix {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct RaycastHit {
    Vec3 point;            // where the ray (or the cast shape) touched the collider
    Vec3 normal;           // surface normal there, pointing out of the collider
    float distance = 0.0f; // from the origin along the direction
    Collider* collider = nullptr;

    GameObject* gameObject() const;
    Transform* transform() const;
    Rigidbody* rigidbody() const;
};

enum class QueryTriggers : bool { Ignore, Collide };

} // namespace brix
