// The Detour side of NavMesh and NavQuery, shared by the navigation sources only. Nothing
// outside src/platform/nav includes this header.
#pragma once

#include "platform/math/Vec3.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavQuery.h"

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <memory>
#include <type_traits>
#include <vector>

namespace brix {

static_assert(sizeof(dtPolyRef) == sizeof(NavPolyRef), "polygon references must fit NavPolyRef");

// Every walkable polygon carries this flag; the query filter asks for it.
constexpr unsigned short kNavWalkFlag = 0x01;

struct NavMeshDeleter {
    void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
};
struct NavQueryDeleter {
    void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};

struct NavMesh::Impl {
    std::unique_ptr<dtNavMesh, NavMeshDeleter> mesh;
    NavMeshSettings settings;
    // Ground polygons with their running total of area seen from above, for drawing random
    // points evenly over the mesh.
    std::vector<dtPolyRef> polys;
    std::vector<float> cumulativeArea;
};

struct NavQuery::Impl {
    static constexpr int kMaxPath = 256;
    static constexpr int kMaxAround = 256;

    std::shared_ptr<const NavMesh> mesh;
    std::unique_ptr<dtNavMeshQuery, NavQueryDeleter> query;
    dtQueryFilter filter;
    // The polygons from startRef to endRef into `path`: straight along the surface when the
    // end is in plain sight, else the shortest search. `complete` says whether the corridor
    // reaches endRef; 0 polygons when there is none at all.
    int corridor(dtPolyRef startRef, const Vec3& start, dtPolyRef endRef, const Vec3& end, bool& complete);

    // Buffers kept between calls so that queries do not allocate.
    dtPolyRef path[kMaxPath];
    float straight[kMaxPath * 3];
    dtPolyRef around[kMaxAround];
};

// Detour reads and writes points as three floats in a row, which is what a Vec3 is.
static_assert(sizeof(Vec3) == 3 * sizeof(float) && std::is_standard_layout_v<Vec3>);
inline const float* navPtr(const Vec3& v) {
    return &v.x;
}
inline float* navPtr(Vec3& v) {
    return &v.x;
}
inline Vec3 navVec(const float* p) {
    return {p[0], p[1], p[2]};
}

} // namespace brix
