/*
 * Finds the object and the enabled body behind a contact through its collider, or nullptr while no
 * collider is set.
 */
#include "platform/physics/Collision.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

namespace brix {

GameObject* Collision::gameObject() const {
    return collider ? &collider->gameObject() : nullptr;
}

Rigidbody* Collision::rigidbody() const {
    return collider ? collider->attachedRigidbody() : nullptr;
}

} // namespace brix
