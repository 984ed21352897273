// Builds a single-tile Detour mesh from triangles with the Recast pipeline: rasterise, filter
// what the capsule cannot stand on, erode by its radius, split into regions, trace contours,
// make polygons and their height detail.
#include "platform/nav/NavMesh.h"

#include "platform/nav/NavDetour.h"

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/Recast.h>

#include <cmath>

namespace brix {

namespace {

// Keeps the first error Recast reports, to say why a build failed.
class BuildContext : public rcContext {
public:
    BuildContext() : rcContext(true) {}
    std::string firstError;

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_ERROR && firstError.empty()) firstError.assign(msg, static_cast<size_t>(len));
    }
};

struct HeightfieldDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDeleter {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDeleter {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

bool validSettings(const NavMeshSettings& s, std::string& error) {
    auto positive = [](float v) { return std::isfinite(v) && v > 0.0f; };
    if (!positive(s.cellSize) || !positive(s.cellHeight) || !positive(s.agentHeight) ||
        !std::isfinite(s.agentRadius) || s.agentRadius < 0.0f || !std::isfinite(s.agentClimb) ||
        s.agentClimb < 0.0f || !(s.maxSlope > 0.0f && s.maxSlope < 90.0f)) {
        error = "invalid mesh settings";
        return false;
    }
    return true;
}

std::string fail(BuildContext& ctx, const char* step) {
    return ctx.firstError.empty() ? std::string(step) : std::string(step) + ": " + ctx.firstError;
}

// Ground polygons and their running area total, for random points.
void indexPolygons(NavMesh::Impl& impl) {
    const dtNavMesh& nav = *impl.mesh;
    float total = 0.0f;
    for (int t = 0; t < nav.getMaxTiles(); ++t) {
        const dtMeshTile* tile = nav.getTile(t);
        if (!tile || !tile->header) continue;
        dtPolyRef base = nav.getPolyRefBase(tile);
        for (int i = 0; i < tile->header->polyCount; ++i) {
            const dtPoly& p = tile->polys[i];
            if (p.getType() != DT_POLYTYPE_GROUND) continue;
            float area = 0.0f;
            const float* v0 = &tile->verts[p.verts[0] * 3];
            for (int j = 2; j < p.vertCount; ++j)
                area += std::fabs(
                    dtTriArea2D(v0, &tile->verts[p.verts[j - 1] * 3], &tile->verts[p.verts[j] * 3]));
            total += area * 0.5f;
            impl.polys.push_back(base | static_cast<dtPolyRef>(i));
            impl.cumulativeArea.push_back(total);
        }
    }
}

} // namespace

NavMesh::NavMesh(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
NavMesh::~NavMesh() = default;

int NavMesh::polygonCount() const {
    return static_cast<int>(impl_->polys.size());
}

float NavMesh::walkableArea() const {
    return impl_->cumulativeArea.empty() ? 0.0f : impl_->cumulativeArea.back();
}

const NavMeshSettings& NavMesh::settings() const {
    return impl_->settings;
}

std::shared_ptr<const NavMesh> NavMesh::build(const NavGeometry& geometry, const NavMeshSettings& s,
                                              std::string& error) {
    error.clear();
    if (!validSettings(s, error)) return nullptr;
    if (geometry.empty()) {
        error = "no static geometry";
        return nullptr;
    }
    const float* verts = geometry.vertices().data();
    const int nverts = static_cast<int>(geometry.vertices().size() / 3);
    const int* tris = geometry.indices().data();
    const int ntris = static_cast<int>(geometry.triangleCount());
    for (float v : geometry.vertices())
        if (!std::isfinite(v)) {
            error = "geometry has a vertex that is not a finite number";
            return nullptr;
        }

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlope;
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / s.cellHeight));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    cfg.maxEdgeLen = static_cast<int>(s.maxEdgeLength / s.cellSize);
    cfg.maxSimplificationError = s.maxEdgeError;
    cfg.minRegionArea = static_cast<int>(rcSqr(s.minRegionSize / s.cellSize));
    cfg.mergeRegionArea = static_cast<int>(rcSqr(s.mergeRegionSize / s.cellSize));
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.detailSampleDist = s.detailSampleDistance < 0.9f * s.cellSize ? 0.0f : s.detailSampleDistance;
    cfg.detailSampleMaxError = s.detailSampleMaxError;
    Vec3 bmin = geometry.boundsMin(), bmax = geometry.boundsMax();
    // Voxel tops round up to the next cell boundary. Lay the boundaries a hair above every
    // multiple of the cell height, so that a floor at such a height (0, 1.5, 3 ...) comes out at
    // its own height and not a cell above it.
    bmin.y = std::floor(bmin.y / s.cellHeight) * s.cellHeight + s.cellHeight * 0.01f;
    // Room above the highest top for the capsule to stand on it.
    bmax.y += s.agentHeight;
    rcVcopy(cfg.bmin, navPtr(bmin));
    rcVcopy(cfg.bmax, navPtr(bmax));
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    if (cfg.width <= 0 || cfg.height <= 0) {
        error = "geometry has no extent";
        return nullptr;
    }
    if (cfg.width > s.maxGridSide || cfg.height > s.maxGridSide) {
        error = "map too large (" + std::to_string(cfg.width) + " x " + std::to_string(cfg.height) +
                " cells, at most " + std::to_string(s.maxGridSide) + " a side)";
        return nullptr;
    }

    BuildContext ctx;
    std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
    if (!solid ||
        !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        error = fail(ctx, "out of memory for the height field");
        return nullptr;
    }
    std::vector<unsigned char> areas(static_cast<size_t>(ntris), RC_NULL_AREA);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nverts, tris, ntris, areas.data());
    if (!rcRasterizeTriangles(&ctx, verts, nverts, tris, areas.data(), ntris, *solid, cfg.walkableClimb)) {
        error = fail(ctx, "could not rasterise the geometry");
        return nullptr;
    }
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
        error = fail(ctx, "could not build the compact height field");
        return nullptr;
    }
    solid.reset();
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        error = fail(ctx, "could not build the walkable regions");
        return nullptr;
    }
    std::unique_ptr<rcContourSet, ContourDeleter> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
        error = fail(ctx, "could not trace the contours");
        return nullptr;
    }
    if (cset->nconts == 0) {
        error = "no walkable area";
        return nullptr;
    }
    std::unique_ptr<rcPolyMesh, PolyMeshDeleter> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) {
        error = fail(ctx, "could not build the polygons");
        return nullptr;
    }
    std::unique_ptr<rcPolyMeshDetail, DetailDeleter> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
        error = fail(ctx, "could not build the height detail");
        return nullptr;
    }
    if (pmesh->npolys == 0) {
        error = "no walkable area";
        return nullptr;
    }
    if (pmesh->nverts >= 0xffff) {
        error = "too many vertices for one mesh";
        return nullptr;
    }
    for (int i = 0; i < pmesh->npolys; ++i) {
        if (pmesh->areas[i] == RC_WALKABLE_AREA) pmesh->areas[i] = 0;
        pmesh->flags[i] = kNavWalkFlag;
    }

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentClimb;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
        error = "could not pack the mesh";
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->settings = s;
    impl->mesh.reset(dtAllocNavMesh());
    if (!impl->mesh || dtStatusFailed(impl->mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data);
        error = "could not load the packed mesh";
        return nullptr;
    }
    indexPolygons(*impl);
    return std::make_shared<const NavMesh>(std::move(impl));
}

} // namespace brix
