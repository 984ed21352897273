// The static walkable-or-blocking geometry a navigation mesh is built from: world-space
// triangles, filled box by box (the maps are blocky) or triangle by triangle. Boxes are also
// kept as solids, so that the mesh builder knows their insides are not hollow. The navigation
// system asks its geometry source for one of these when a scene loads; the source reads the
// scene's static colliders, so this type knows nothing of the scene.
#pragma once

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

#include <cstddef>
#include <vector>

namespace brix {

class NavGeometry {
public:
    struct Box {
        Vec3 center;
        Quat rotation;
        Vec3 halfExtents;
    };

    // A box of the given half extents, rotated and then moved to `center` (world space).
    void addBox(Vec3 center, Quat rotation, Vec3 halfExtents);
    // The side its normal (b - a) x (c - a) points to is the top: a floor's normal points up.
    void addTriangle(Vec3 a, Vec3 b, Vec3 c);
    void clear();

    bool empty() const { return indices_.empty(); }
    size_t triangleCount() const { return indices_.size() / 3; }
    const std::vector<Box>& boxes() const { return boxes_; }
    // Flat x, y, z triples and three vertex indices per triangle.
    const std::vector<float>& vertices() const { return vertices_; }
    const std::vector<int>& indices() const { return indices_; }
    // The bounds of every vertex; zero boxes when empty.
    Vec3 boundsMin() const { return min_; }
    Vec3 boundsMax() const { return max_; }

private:
    int addVertex(Vec3 v);

    std::vector<float> vertices_;
    std::vector<int> indices_;
    std::vector<Box> boxes_;
    Vec3 min_, max_;
};

} // namespace brix
