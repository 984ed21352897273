// The navigation mesh's source in a client program: every enabled, solid, static box collider of
// the running scene (the map's floors, walls, crates and ramps) as a box. Triggers and colliders
// that belong to a rigid body are left out: nothing walks on a ladder volume or a crate that moves.
#pragma once

namespace brix {

class Engine;
class NavGeometry;

void collectStaticBoxes(Engine& engine, NavGeometry& out);

} // namespace brix
