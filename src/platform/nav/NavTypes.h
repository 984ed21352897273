// Small value types of the navigation API: what a path query found and what a mesh sample hit.
#pragma once

#include "platform/math/Vec3.h"

#include <limits>

namespace brix {

// Complete: the path ends at the destination. Partial: the destination cannot be reached and
// the path ends at the reachable point nearest to it. Invalid: there is no path at all (no
// mesh, a start or destination off the mesh, or no destination yet).
enum class NavMeshPathStatus { PathComplete, PathPartial, PathInvalid };

struct NavMeshHit {
    bool hit = false;
    Vec3 position; // the point on the mesh; the queried point itself when nothing was found
    float distance = std::numeric_limits<float>::infinity();
};

} // namespace brix
