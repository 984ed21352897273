// A built navigation mesh: immutable once made, so a worker thread may build it and hand it to
// the main thread, and any number of NavQuery objects may read it. Built from plain geometry
// (NavGeometry) with parameters fit for blocky maps walked by a standing capsule. The same
// geometry and settings always give the same mesh, however many threads build it.
#pragma once

#include "platform/math/Vec3.h"
#include "platform/nav/NavGeometry.h"

#include <memory>
#include <string>

namespace brix {

struct NavMeshSettings {
    // Voxel grid.
    float cellSize = 0.2f;
    float cellHeight = 0.1f;
    // The walking capsule.
    float agentRadius = 0.4f;
    float agentHeight = 1.8f;
    float agentClimb = 0.45f; // highest step walked up
    float maxSlope = 45.0f;   // degrees
    // Walkable patches smaller than this square (side in metres) are dropped: crate tops and
    // wall tops are not worth a bot's visit. Patches below mergeRegionSize join a neighbour.
    float minRegionSize = 1.6f;
    float mergeRegionSize = 4.0f;
    float maxEdgeLength = 12.0f;
    float maxEdgeError = 1.3f; // in cells
    float detailSampleDistance = 1.2f;
    float detailSampleMaxError = 0.1f;
    // The mesh is built in square tiles of this many cells a side, several at once: smaller
    // pieces build faster, and on more cores.
    int tileSize = 128;
    int buildThreads = 4;
    // A map wider than this many cells on a side is refused rather than eating the memory.
    int maxGridSide = 2048;
    // Half extents of the box searched for the mesh: around an agent being placed, and around a
    // destination (which may be a jumping player, so taller).
    Vec3 agentSearchExtents{1.0f, 2.0f, 1.0f};
    Vec3 destinationSearchExtents{2.0f, 4.0f, 2.0f};
};

class NavMesh {
public:
    struct Impl;

    // The mesh, or nullptr with `error` saying why it cannot be built. Thread-safe: touches
    // nothing but its arguments.
    static std::shared_ptr<const NavMesh> build(const NavGeometry& geometry, const NavMeshSettings& settings,
                                                std::string& error);

    explicit NavMesh(std::unique_ptr<Impl> impl);
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    int polygonCount() const;
    float walkableArea() const; // square metres, as seen from above
    const NavMeshSettings& settings() const;
    const Impl& impl() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace brix
