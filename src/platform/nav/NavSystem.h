// The navigation of one client program. When a scene loads it asks its geometry source for the
// scene's static geometry and builds the mesh from it, on a worker thread unless told not to;
// the finished mesh is taken over at the next frame start or at the first question asked of it,
// whichever comes first, so every result is the same as with a build done on the spot. The build
// time is logged; a mesh that cannot be built is an error in the log and leaves every agent
// idle. In each fixed step, after the components' fixedUpdate, it steps the enabled agents in
// the order they were enabled. It also answers mesh questions: the nearest point, paths, random
// points (drawn from the client's random source).
#pragma once

#include "platform/core/EngineSystem.h"
#include "platform/math/Vec3.h"
#include "platform/nav/NavGeometry.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavTypes.h"

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace brix {

class Engine;
class NavMeshAgent;
class NavQuery;

class NavSystem : public EngineSystem {
public:
    // Fills `out` with the running scene's static geometry; called on the main thread. The
    // client program's source adds every static box collider of the scene as a box (its world
    // centre, rotation and half extents).
    using GeometrySource = std::function<void(Engine&, NavGeometry& out)>;

    struct Options {
        NavMeshSettings settings;
        bool buildInBackground = true;
    };

    explicit NavSystem(Engine& engine);
    NavSystem(Engine& engine, Options options);
    ~NavSystem() override;
    NavSystem(const NavSystem&) = delete;
    NavSystem& operator=(const NavSystem&) = delete;

    // The source is asked on every scene load; without one a scene has no mesh.
    void setGeometrySource(GeometrySource source);
    // Drops the current mesh and builds one from the source's geometry now. A scene with no
    // static geometry (a menu) simply has no mesh; that is not an error.
    void rebuild();

    // The current mesh (nullptr when there is none); waits for a build in flight.
    std::shared_ptr<const NavMesh> mesh();
    bool hasMesh() { return mesh() != nullptr; }
    // Changes with every rebuild; agents placed on an older mesh place themselves again.
    uint32_t generation() const { return generation_; }
    const NavMeshSettings& settings() const { return options_.settings; }

    // All false (or an invalid path) without a mesh.
    bool samplePosition(Vec3 source, float maxDistance, NavMeshHit& hit);
    bool randomPoint(Vec3& out);
    bool randomPointAround(Vec3 center, float radius, Vec3& out);
    NavMeshPathStatus calculatePath(Vec3 from, Vec3 to, std::vector<Vec3>& corners);

    void beginFrame(Engine&) override;
    void physicsStep(Engine&, float dt) override;
    void sceneChanged(Engine&) override;

private:
    friend class NavMeshAgent;
    struct Built {
        std::shared_ptr<const NavMesh> mesh;
        std::string error;
        double milliseconds = 0.0;
    };

    static Built buildMesh(const NavGeometry& geometry, const NavMeshSettings& settings);
    void takeBuilt(Built built);
    void finishBuild();
    NavQuery* query();
    void addAgent(NavMeshAgent* a);
    void removeAgent(NavMeshAgent* a);

    Engine& engine_;
    Options options_;
    GeometrySource source_;
    std::future<Built> building_;
    std::string buildingScene_;
    std::shared_ptr<const NavMesh> mesh_;
    std::unique_ptr<NavQuery> query_;
    uint32_t generation_ = 0;
    std::vector<NavMeshAgent*> agents_; // enabled agents, in the order they were enabled
};

// Adds the navigation system to the engine unless it has one; returns it either way.
NavSystem& installNav(Engine& engine);
NavSystem& installNav(Engine& engine, NavSystem::Options options);

} // namespace brix
