/*
 * Answers point, path and random-point questions on one mesh through Detour. Path and circle
 * searches start from polygons, so they first snap their points with nearest. A path is found in
 * two stages: corridor yields a chain of polygons, which findPath then pulls tight into corners.
 * The buffers in Impl are overwritten by later calls, so results are copied out before returning.
 */
#include "platform/nav/NavQuery.h"

#include "platform/core/Random.h"
#include "platform/math/Mathf.h"
#include "platform/nav/NavDetour.h"

#include <recastnavigation/DetourCommon.h>

#include <algorithm>
#include <cmath>

namespace brix {

namespace {
constexpr int kMaxNodes = 2048;
constexpr int kAroundDraws = 32;
} // namespace

// Fills path with the polygons from start to end and returns their count, or 0 on failure. The
// flag is not written on failure, so the caller sets it first.
int NavQuery::Impl::corridor(dtPolyRef startRef, const Vec3& start, dtPolyRef endRef, const Vec3& end,
                             bool& complete) {
    // A clear line is both the shortest way and the cheapest to find. The search alone can
    // also bend needlessly where tiles meet, as it weighs polygon edges by their midpoints.
    float t = 0.0f;
    Vec3 normal;
    int n = 0;
    dtStatus st =
        query->raycast(startRef, navPtr(start), navPtr(end), &filter, &t, navPtr(normal), path, &n, kMaxPath);
    // Detour sets t to a huge value when the ray meets no wall. The ray is followed in plan view,
    // so it can end above or below the target; the last polygon must therefore match too.
    if (dtStatusSucceed(st) && t > 1.0f && n > 0 && path[n - 1] == endRef) {
        complete = true;
        return n;
    }
    n = 0;
    st = query->findPath(startRef, endRef, navPtr(start), navPtr(end), &filter, path, &n, kMaxPath);
    if (dtStatusFailed(st) || n == 0) return 0;
    // When the end can't be reached, Detour still succeeds with a chain to the nearest polygon it
    // found, so only the last polygon tells a full path from a partial one.
    complete = path[n - 1] == endRef;
    return n;
}

NavQuery::NavQuery(std::shared_ptr<const NavMesh> mesh) : impl_(std::make_unique<Impl>()) {
    // The Detour query keeps a plain pointer to the mesh, so this shared reference must live as
    // long as the query.
    impl_->mesh = std::move(mesh);
    impl_->query.reset(dtAllocNavMeshQuery());
    // The node limit bounds the search; a path that needs more nodes comes out partial.
    impl_->query->init(impl_->mesh->impl().mesh.get(), kMaxNodes);
    impl_->filter.setIncludeFlags(kNavWalkFlag);
    impl_->filter.setExcludeFlags(0);
}

NavQuery::~NavQuery() = default;

const NavMesh& NavQuery::mesh() const {
    return *impl_->mesh;
}

bool NavQuery::nearest(Vec3 p, Vec3 halfExtents, Vec3& out, NavPolyRef* poly) {
    dtPolyRef ref = 0;
    Vec3 pt;
    dtStatus st =
        impl_->query->findNearestPoly(navPtr(p), navPtr(halfExtents), &impl_->filter, &ref, navPtr(pt));
    // Finding nothing in the box is a success with a zero reference, so both are tested. The
    // outputs stay untouched on false.
    if (dtStatusFailed(st) || ref == 0) return false;
    out = pt;
    if (poly) *poly = ref;
    return true;
}

bool NavQuery::samplePosition(Vec3 source, float maxDistance, NavMeshHit& hit) {
    hit = NavMeshHit{};
    hit.position = source;
    if (!std::isfinite(maxDistance) || maxDistance <= 0.0f) return false;
    Vec3 pt;
    if (!nearest(source, {maxDistance, maxDistance, maxDistance}, pt)) return false;
    float d = Vec3::distance(source, pt);
    // The box reaches farther than the distance at its corners: with a limit of 2, a point offset
    // by 1.9 in x and z lies about 2.69 away and is refused.
    if (d > maxDistance) return false;
    hit.hit = true;
    hit.position = pt;
    hit.distance = d;
    return true;
}

NavMeshPathStatus NavQuery::findPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) {
    corners.clear();
    const NavMeshSettings& s = impl_->mesh->settings();
    dtPolyRef startRef = 0, endRef = 0;
    Vec3 start, end;
    if (!nearest(from, s.agentSearchExtents, start, &startRef) ||
        !nearest(to, s.destinationSearchExtents, end, &endRef))
        return NavMeshPathStatus::PathInvalid;
    Impl& scratch = *impl_;
    bool complete = false;
    int npath = scratch.corridor(startRef, start, endRef, end, complete);
    if (npath == 0) return NavMeshPathStatus::PathInvalid;
    // Moves the end to the point of the last reached polygon closest to the target, so the final
    // corner is one the path gets to.
    if (!complete)
        impl_->query->closestPointOnPoly(scratch.path[npath - 1], navPtr(to), navPtr(end), nullptr);
    int ncorners = 0;
    impl_->query->findStraightPath(navPtr(start), navPtr(end), scratch.path, npath, scratch.straight, nullptr,
                                   nullptr, &ncorners, NavQuery::Impl::kMaxPath);
    for (int i = 0; i < ncorners; ++i)
        corners.push_back(navVec(&scratch.straight[i * 3]));
    return complete ? NavMeshPathStatus::PathComplete : NavMeshPathStatus::PathPartial;
}

bool NavQuery::randomPoint(Random& random, Vec3& out) {
    const NavMesh::Impl& m = impl_->mesh->impl();
    if (m.polys.empty() || m.cumulativeArea.back() <= 0.0f) return false;
    float pick = random.value() * m.cumulativeArea.back();
    // Picks a polygon in proportion to its area. With running totals 2, 5, 6 and a draw of 0.7,
    // pick is 4.2 and the index is 1, the polygon of area 3.
    size_t i = static_cast<size_t>(std::upper_bound(m.cumulativeArea.begin(), m.cumulativeArea.end(), pick) -
                                   m.cumulativeArea.begin());
    // A pick equal to the total gives an index past the end, which becomes the last polygon.
    dtPolyRef ref = m.polys[std::min(i, m.polys.size() - 1)];
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    m.mesh->getTileAndPolyByRefUnsafe(ref, &tile, &poly);
    float verts[DT_VERTS_PER_POLYGON * 3];
    float areas[DT_VERTS_PER_POLYGON];
    for (int j = 0; j < poly->vertCount; ++j)
        dtVcopy(&verts[j * 3], &tile->verts[poly->verts[j] * 3]);
    float s = random.value(), t = random.value();
    Vec3 pt;
    dtRandomPointInConvexPoly(verts, poly->vertCount, areas, s, t, navPtr(pt));
    // Starts from the drawn height, which is kept if no detail height is found.
    float h = pt.y;
    impl_->query->getPolyHeight(ref, navPtr(pt), &h);
    pt.y = h;
    out = pt;
    return true;
}

bool NavQuery::randomPointAround(Random& random, Vec3 center, float radius, Vec3& out) {
    const NavMeshSettings& s = impl_->mesh->settings();
    dtPolyRef startRef = 0;
    Vec3 start;
    if (!nearest(center, s.destinationSearchExtents, start, &startRef)) return false;
    // Set first, so each later return of true leaves a valid point in the output.
    out = start;
    if (!std::isfinite(radius) || radius <= 0.0f) return true;
    Impl& scratch = *impl_;
    int n = 0;
    impl_->query->findPolysAroundCircle(startRef, navPtr(start), radius, &impl_->filter, scratch.around,
                                        nullptr, nullptr, &n, NavQuery::Impl::kMaxAround);
    // Sorted for the binary search on each draw below.
    std::sort(scratch.around, scratch.around + n);
    // Draw evenly over the part of the circle's square the reached polygons cover; keep the
    // first draw that lands inside the circle on one of them.
    const dtNavMesh& nav = *impl_->mesh->impl().mesh;
    // The bounds start inside out, so vertices can only widen them. With start.x 10 and radius 3
    // they begin at 13 and 7; vertices from 9 to 40 make them 9 and 40, clamped to 9 and 13.
    float minX = start.x + radius, maxX = start.x - radius, minZ = start.z + radius, maxZ = start.z - radius;
    for (int i = 0; i < n; ++i) {
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        nav.getTileAndPolyByRefUnsafe(scratch.around[i], &tile, &poly);
        for (int j = 0; j < poly->vertCount; ++j) {
            const float* v = &tile->verts[poly->verts[j] * 3];
            minX = std::min(minX, v[0]);
            maxX = std::max(maxX, v[0]);
            minZ = std::min(minZ, v[2]);
            maxZ = std::max(maxZ, v[2]);
        }
    }
    minX = std::max(minX, start.x - radius);
    maxX = std::min(maxX, start.x + radius);
    minZ = std::max(minZ, start.z - radius);
    maxZ = std::min(maxZ, start.z + radius);
    // Narrow, so the point found stays close to the drawn x and z, but tall enough to meet ground
    // that rises or falls within the circle.
    const Vec3 probe{s.cellSize, std::max(radius, s.agentHeight), s.cellSize};
    for (int k = 0; k < kAroundDraws; ++k) {
        float x = minX + random.value() * (maxX - minX);
        float z = minZ + random.value() * (maxZ - minZ);
        float dx = x - start.x, dz = z - start.z;
        if (dx * dx + dz * dz > radius * radius) continue;
        dtPolyRef ref = 0;
        Vec3 onMesh;
        if (!nearest({x, start.y, z}, probe, onMesh, &ref)) continue;
        // Drops points on polygons the circle search didn't reach, such as another floor or the
        // far side of a wall.
        if (!std::binary_search(scratch.around, scratch.around + n, ref)) continue;
        dx = onMesh.x - start.x;
        dz = onMesh.z - start.z;
        // Snapping to the mesh can shift the point sideways, so the circle is tested again.
        if (dx * dx + dz * dz > radius * radius) continue;
        out = onMesh;
        return true;
    }
    return true;
}

} // namespace brix
