// Questions asked of one navigation mesh: the nearest point on it, a path between two points,
// random points on it. Keeps its own search buffers, so it is for one thread; the mesh it reads
// is shared and immutable. The navigation system owns the one its client program uses.
#pragma once

#include "platform/math/Vec3.h"
#include "platform/nav/NavTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace brix {

class NavMesh;
class Random;

using NavPolyRef = uint32_t;

class NavQuery {
public:
    struct Impl;

    explicit NavQuery(std::shared_ptr<const NavMesh> mesh);
    ~NavQuery();
    NavQuery(const NavQuery&) = delete;
    NavQuery& operator=(const NavQuery&) = delete;

    const NavMesh& mesh() const;

    // The mesh point nearest to `p` inside the box of the given half extents around it.
    bool nearest(Vec3 p, Vec3 halfExtents, Vec3& out, NavPolyRef* poly = nullptr);
    // The mesh point nearest to `source` no farther than maxDistance from it.
    bool samplePosition(Vec3 source, float maxDistance, NavMeshHit& hit);
    // The corners of the shortest path from `from` to `to`, both ends included; with a partial
    // path the last corner is the reachable point nearest to `to`. Empty when invalid.
    NavMeshPathStatus findPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners);
    // A point drawn evenly over the whole mesh.
    bool randomPoint(Random& random, Vec3& out);
    // A point drawn evenly over the part of the mesh reachable from the mesh point nearest to
    // `center` without leaving the circle of `radius` around it (seen from above); that
    // nearest point itself when a few draws find nothing.
    bool randomPointAround(Random& random, Vec3 center, float radius, Vec3& out);

    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace brix
