/*
 * Adds the concrete physics component types to the registry in one chained call. A new component
 * type needs its own link in the chain; Collider is left out because it is abstract.
 */
#include "platform/physics/PhysicsComponents.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/CharacterMotor.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace brix {

void registerPhysicsComponents(ComponentRegistry& registry) {
    registry.add<BoxCollider>()
        .add<SphereCollider>()
        .add<CapsuleCollider>()
        .add<Rigidbody>()
        .add<CharacterController>()
        .add<CharacterMotor>();
}

} // namespace brix
