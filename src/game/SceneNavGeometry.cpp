/*
 * Appends the world pose and half extents of each box collider that passes the filter to the
 * caller's geometry, adding to it without clearing it first.
 */
#include "game/SceneNavGeometry.h"

#include "platform/core/Engine.h"
#include "platform/nav/NavGeometry.h"
#include "platform/physics/BoxCollider.h"

namespace brix {

void collectStaticBoxes(Engine& engine, NavGeometry& out) {
    for (BoxCollider* box : engine.findObjectsOfType<BoxCollider>()) {
        if (!box->enabled() || box->isTrigger || box->attachedRigidbody()) continue;
        Vec3 position;
        Quat rotation;
        box->worldPose(position, rotation);
        out.addBox(position, rotation, box->worldShape().halfExtents);
    }
}

} // namespace brix
