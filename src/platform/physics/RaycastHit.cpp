/*
 * Looks up the struck collider's object, transform or body on each call, giving null while the hit
 * holds no collider.
 */
#include "platform/physics/RaycastHit.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

namespace brix {

GameObject* RaycastHit::gameObject() const {
    // The null test can't detect a collider destroyed since the query.
    return collider ? &collider->gameObject() : nullptr;
}

Transform* RaycastHit::transform() const {
    return collider ? &collider->transform() : nullptr;
}

Rigidbody* RaycastHit::rigidbody() const {
    return collider ? collider->attachedRigidbody() : nullptr;
}

} // namespace brix
