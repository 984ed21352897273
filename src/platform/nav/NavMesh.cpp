// Builds a tiled Detour mesh from triangles with the Recast pipeline, tile by tile: rasterise,
// filter what the capsule cannot stand on, erode by its radius, split into regions, trace
// contours, make polygons and their height detail. Tiles are independent, so several threads
// build them; they join the mesh in a fixed order.
#include "platform/nav/NavMesh.h"

#include "platform/nav/NavDetour.h"

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <future>
#include <system_error>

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
struct DetourDataDeleter {
    void operator()(unsigned char* p) const { dtFree(p); }
};

// One tile's packed Detour data (none for a tile with nothing walkable), or why it failed.
struct Tile {
    std::unique_ptr<unsigned char, DetourDataDeleter> data;
    int size = 0;
    std::string error;
};

bool validSettings(const NavMeshSettings& s, std::string& error) {
    auto positive = [](float v) { return std::isfinite(v) && v > 0.0f; };
    if (!positive(s.cellSize) || !positive(s.cellHeight) || !positive(s.agentHeight) ||
        !std::isfinite(s.agentRadius) || s.agentRadius < 0.0f || !std::isfinite(s.agentClimb) ||
        s.agentClimb < 0.0f || !(s.maxSlope > 0.0f && s.maxSlope < 90.0f) || s.tileSize < 16) {
        error = "invalid mesh settings";
        return false;
    }
    return true;
}

std::string fail(BuildContext& ctx, const char* step) {
    return ctx.firstError.empty() ? std::string(step) : std::string(step) + ": " + ctx.firstError;
}

// The triangles that reach into the box [bmin, bmax] seen from above.
std::vector<int> trianglesIn(const NavGeometry& g, const float* bmin, const float* bmax) {
    const std::vector<float>& v = g.vertices();
    const std::vector<int>& idx = g.indices();
    std::vector<int> out;
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        float minX = v[idx[t] * 3], maxX = minX, minZ = v[idx[t] * 3 + 2], maxZ = minZ;
        for (size_t k = 1; k < 3; ++k) {
            minX = std::min(minX, v[idx[t + k] * 3]);
            maxX = std::max(maxX, v[idx[t + k] * 3]);
            minZ = std::min(minZ, v[idx[t + k] * 3 + 2]);
            maxZ = std::max(maxZ, v[idx[t + k] * 3 + 2]);
        }
        if (maxX < bmin[0] || minX > bmax[0] || maxZ < bmin[2] || minZ > bmax[2]) continue;
        out.insert(out.end(), {idx[t], idx[t + 1], idx[t + 2]});
    }
    return out;
}

// Recast sees surfaces only: inside a closed box it finds a floor (the box's underside, or the
// ground beneath) with the box's height of room above, an unreachable island. Each box that is
// tall enough to hold the capsule is filled with one solid column per cell whose centre it
// covers, ending at its top; that top keeps the area its top face gave it.
void fillBoxes(rcContext* ctx, const NavGeometry& g, const rcConfig& cfg, rcHeightfield& hf) {
    const float ics = 1.0f / cfg.cs, ich = 1.0f / cfg.ch;
    for (const NavGeometry::Box& b : g.boxes()) {
        Quat inv = Quat::inverse(b.rotation);
        const Vec3 up = inv * Vec3::up(); // the vertical in the box's own frame
        // Half the box's extent along each world axis.
        const Vec3 axes[3] = {b.rotation * Vec3::right(), b.rotation * Vec3::up(),
                              b.rotation * Vec3::forward()};
        const float half[3] = {b.halfExtents.x, b.halfExtents.y, b.halfExtents.z};
        Vec3 reach;
        for (int i = 0; i < 3; ++i)
            reach += Vec3{std::fabs(axes[i].x), std::fabs(axes[i].y), std::fabs(axes[i].z)} * half[i];
        if (2.0f * reach.y < static_cast<float>(cfg.walkableHeight) * cfg.ch)
            continue; // too low to hold anyone
        int x0 = std::max(0, static_cast<int>(std::floor((b.center.x - reach.x - cfg.bmin[0]) * ics)));
        int x1 =
            std::min(cfg.width - 1, static_cast<int>(std::floor((b.center.x + reach.x - cfg.bmin[0]) * ics)));
        int z0 = std::max(0, static_cast<int>(std::floor((b.center.z - reach.z - cfg.bmin[2]) * ics)));
        int z1 = std::min(cfg.height - 1,
                          static_cast<int>(std::floor((b.center.z + reach.z - cfg.bmin[2]) * ics)));
        for (int iz = z0; iz <= z1; ++iz)
            for (int ix = x0; ix <= x1; ++ix) {
                // The vertical line through the cell's centre, in the box's frame: o + t * up.
                Vec3 o = inv * (Vec3{cfg.bmin[0] + (static_cast<float>(ix) + 0.5f) * cfg.cs, b.center.y,
                                     cfg.bmin[2] + (static_cast<float>(iz) + 0.5f) * cfg.cs} -
                                b.center);
                float tmin = -1e30f, tmax = 1e30f;
                const float oc[3] = {o.x, o.y, o.z}, dc[3] = {up.x, up.y, up.z};
                for (int k = 0; k < 3 && tmin <= tmax; ++k) {
                    if (std::fabs(dc[k]) < 1e-6f) { // parallel to this pair of faces: between them or not
                        if (std::fabs(oc[k]) > half[k]) tmin = 1, tmax = 0;
                        continue;
                    }
                    float ta = (-half[k] - oc[k]) / dc[k], tb = (half[k] - oc[k]) / dc[k];
                    tmin = std::max(tmin, std::min(ta, tb));
                    tmax = std::min(tmax, std::max(ta, tb));
                }
                if (tmin > tmax) continue;
                float bottom = b.center.y + tmin, top = b.center.y + tmax;
                int smin = std::clamp(static_cast<int>(std::floor((bottom - cfg.bmin[1]) * ich)), 0,
                                      RC_SPAN_MAX_HEIGHT);
                int smax =
                    std::clamp(static_cast<int>(std::ceil((top - cfg.bmin[1]) * ich)), 0, RC_SPAN_MAX_HEIGHT);
                if (smax <= smin) continue;
                rcAddSpan(ctx, hf, ix, iz, static_cast<unsigned short>(smin),
                          static_cast<unsigned short>(smax), RC_NULL_AREA, cfg.walkableClimb);
            }
    }
}

void buildTile(const NavGeometry& g, const NavMeshSettings& s, const rcConfig& base, int tx, int tz,
               Tile& out) {
    rcConfig cfg = base;
    cfg.tileSize = s.tileSize;
    cfg.borderSize = cfg.walkableRadius + 3; // room for erosion and ledges to see past the edge
    cfg.width = cfg.height = cfg.tileSize + 2 * cfg.borderSize;
    const float tileWorld = static_cast<float>(cfg.tileSize) * cfg.cs;
    const float pad = static_cast<float>(cfg.borderSize) * cfg.cs;
    cfg.bmin[0] = base.bmin[0] + static_cast<float>(tx) * tileWorld - pad;
    cfg.bmin[2] = base.bmin[2] + static_cast<float>(tz) * tileWorld - pad;
    cfg.bmax[0] = base.bmin[0] + static_cast<float>(tx + 1) * tileWorld + pad;
    cfg.bmax[2] = base.bmin[2] + static_cast<float>(tz + 1) * tileWorld + pad;

    std::vector<int> tris = trianglesIn(g, cfg.bmin, cfg.bmax);
    if (tris.empty()) return;
    const float* verts = g.vertices().data();
    const int nverts = static_cast<int>(g.vertices().size() / 3);
    const int ntris = static_cast<int>(tris.size() / 3);

    BuildContext ctx;
    std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
    if (!solid ||
        !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        out.error = fail(ctx, "out of memory for the height field");
        return;
    }
    std::vector<unsigned char> areas(static_cast<size_t>(ntris), RC_NULL_AREA);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nverts, tris.data(), ntris, areas.data());
    if (!rcRasterizeTriangles(&ctx, verts, nverts, tris.data(), areas.data(), ntris, *solid,
                              cfg.walkableClimb)) {
        out.error = fail(ctx, "could not rasterise the geometry");
        return;
    }
    fillBoxes(&ctx, g, cfg, *solid);
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
        out.error = fail(ctx, "could not build the compact height field");
        return;
    }
    solid.reset();
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) {
        out.error = fail(ctx, "could not build the walkable regions");
        return;
    }
    std::unique_ptr<rcContourSet, ContourDeleter> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
        out.error = fail(ctx, "could not trace the contours");
        return;
    }
    if (cset->nconts == 0) return;
    std::unique_ptr<rcPolyMesh, PolyMeshDeleter> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) {
        out.error = fail(ctx, "could not build the polygons");
        return;
    }
    std::unique_ptr<rcPolyMeshDetail, DetailDeleter> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
        out.error = fail(ctx, "could not build the height detail");
        return;
    }
    if (pmesh->npolys == 0) return;
    if (pmesh->nverts >= 0xffff) {
        out.error = "too many vertices in one tile";
        return;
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
    params.tileX = tx;
    params.tileY = tz;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    if (!dtCreateNavMeshData(&params, &data, &out.size)) {
        out.error = "could not pack a tile";
        return;
    }
    out.data.reset(data);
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

int bitsFor(int n) {
    int bits = 0;
    while ((1 << bits) < n)
        ++bits;
    return bits;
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

    const int tilesX = (cfg.width + s.tileSize - 1) / s.tileSize;
    const int tilesZ = (cfg.height + s.tileSize - 1) / s.tileSize;
    const int ntiles = tilesX * tilesZ;
    if (bitsFor(ntiles) > 12) {
        error = "too many tiles (" + std::to_string(ntiles) + ")";
        return nullptr;
    }
    // Workers take the next tile left until none are; each tile lands in its own slot, so the
    // result does not depend on who built what.
    std::vector<Tile> tiles(static_cast<size_t>(ntiles));
    std::atomic<int> next{0};
    auto work = [&] {
        for (int i = next++; i < ntiles; i = next++) {
            Tile& t = tiles[static_cast<size_t>(i)];
            try {
                buildTile(geometry, s, cfg, i % tilesX, i / tilesX, t);
            } catch (const std::exception& e) { // out of memory: a failed build, not a crash
                t.data.reset();
                t.error = e.what();
            }
        }
    };
    std::vector<std::future<void>> helpers;
    for (int w = 1; w < std::min(s.buildThreads, ntiles); ++w) {
        try {
            helpers.push_back(std::async(std::launch::async, work));
        } catch (const std::system_error&) { // no thread to be had: fewer hands, same tiles
            break;
        }
    }
    work();
    for (auto& h : helpers)
        h.get();
    for (const Tile& t : tiles)
        if (!t.error.empty()) {
            error = t.error;
            return nullptr;
        }

    auto impl = std::make_unique<Impl>();
    impl->settings = s;
    impl->mesh.reset(dtAllocNavMesh());
    dtNavMeshParams params{};
    rcVcopy(params.orig, cfg.bmin);
    params.tileWidth = params.tileHeight = static_cast<float>(s.tileSize) * cfg.cs;
    params.maxTiles = ntiles;
    // A polygon reference holds 32 bits: the tile, the polygon, and at least 10 for Detour's salt.
    params.maxPolys = 1 << (22 - bitsFor(ntiles));
    if (!impl->mesh || dtStatusFailed(impl->mesh->init(&params))) {
        error = "could not make the mesh";
        return nullptr;
    }
    int added = 0;
    for (Tile& t : tiles) {
        if (!t.data) continue;
        if (dtStatusFailed(impl->mesh->addTile(t.data.get(), t.size, DT_TILE_FREE_DATA, 0, nullptr))) {
            error = "could not add a tile to the mesh";
            return nullptr;
        }
        t.data.release(); // the mesh frees it now
        ++added;
    }
    if (added == 0) {
        error = "no walkable area";
        return nullptr;
    }
    indexPolygons(*impl);
    return std::make_shared<const NavMesh>(std::move(impl));
}

} // namespace brix
