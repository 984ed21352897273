/*
 * Holds the current mesh and its query, and steps the agents on them. A scene change runs rebuild,
 * which drops both and starts a build; finishBuild collects the result and takeBuilt installs it.
 * Access to the mesh or query goes through finishBuild first, so it can block until the worker is
 * done. The agent list holds plain pointers, so an agent must remove itself before it goes away.
 */
#include "platform/nav/NavSystem.h"

#include "platform/core/Engine.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavQuery.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <system_error>

namespace brix {

NavSystem::NavSystem(Engine& engine) : NavSystem(engine, Options{}) {}

NavSystem::NavSystem(Engine& engine, Options options) : engine_(engine), options_(std::move(options)) {}

NavSystem::~NavSystem() {
    if (building_.valid()) building_.wait();
}

void NavSystem::setGeometrySource(GeometrySource source) {
    source_ = std::move(source);
}

// Static, so the worker touches no member of the system. A standard exception becomes an error
// text here instead of being thrown again when the future is read.
NavSystem::Built NavSystem::buildMesh(const NavGeometry& geometry, const NavMeshSettings& settings) {
    Built b;
    auto t0 = std::chrono::steady_clock::now();
    try {
        b.mesh = NavMesh::build(geometry, settings, b.error);
    } catch (const std::exception& e) { // out of memory on a huge map: a failed build, not a crash
        b.mesh = nullptr;
        b.error = e.what();
    }
    b.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    return b;
}

void NavSystem::rebuild() {
    finishBuild(); // a build still in flight belongs to the scene being replaced
    // Raised before the early returns, so it changes even when the scene gets no mesh.
    ++generation_;
    mesh_.reset();
    // The query also holds a reference to the mesh, so both must go for the system to release it.
    query_.reset();
    // Kept for the log, which may be written frames later.
    buildingScene_ = engine_.sceneName();
    if (!source_) return;
    NavGeometry geometry;
    source_(engine_, geometry);
    if (geometry.empty()) return;
    if (options_.buildInBackground) {
        try {
            // The worker gets its own copies, as the local geometry ends with this call. Copying
            // also leaves the geometry intact for the build on the spot if no thread can start.
            building_ = std::async(std::launch::async,
                                   [g = geometry, s = options_.settings] { return buildMesh(g, s); });
            return;
        } catch (const std::system_error&) { // no thread to be had: build on the spot
        }
    }
    takeBuilt(buildMesh(geometry, options_.settings));
}

void NavSystem::takeBuilt(Built built) {
    if (!built.mesh) {
        engine_.log().error("Navigation mesh for '" + buildingScene_ + "' couldn't be built: " + built.error);
        return;
    }
    mesh_ = std::move(built.mesh);
    query_ = std::make_unique<NavQuery>(mesh_);
    char ms[32];
    std::snprintf(ms, sizeof ms, "%.1f", built.milliseconds);
    engine_.log().info("Navigation mesh for '" + buildingScene_ + "' built in " + ms + " ms (" +
                       std::to_string(mesh_->polygonCount()) + " polygons)");
}

void NavSystem::finishBuild() {
    // Reading the future makes it invalid, so each result is taken once and later calls do
    // nothing.
    if (building_.valid()) takeBuilt(building_.get());
}

std::shared_ptr<const NavMesh> NavSystem::mesh() {
    finishBuild();
    return mesh_;
}

// The pointer is good only until the next rebuild; ask again rather than keep it.
NavQuery* NavSystem::query() {
    finishBuild();
    return query_.get();
}

void NavSystem::beginFrame(Engine&) {
    finishBuild();
}

void NavSystem::sceneChanged(Engine&) {
    rebuild();
}

void NavSystem::physicsStep(Engine&, float dt) {
    // By index: the list does not change during the walk (stepping calls no game code), and an
    // index stays valid even if it did.
    for (size_t i = 0; i < agents_.size(); ++i)
        agents_[i]->fixedStep(dt);
}

void NavSystem::addAgent(NavMeshAgent* a) {
    // An agent listed twice would be stepped twice in each fixed step.
    if (std::find(agents_.begin(), agents_.end(), a) == agents_.end()) agents_.push_back(a);
}

void NavSystem::removeAgent(NavMeshAgent* a) {
    // Keeps the order of the remaining agents, on which repeatable motion depends.
    agents_.erase(std::remove(agents_.begin(), agents_.end(), a), agents_.end());
}

bool NavSystem::samplePosition(Vec3 source, float maxDistance, NavMeshHit& hit) {
    NavQuery* q = query();
    if (!q) {
        hit = NavMeshHit{};
        hit.position = source;
        return false;
    }
    return q->samplePosition(source, maxDistance, hit);
}

bool NavSystem::randomPoint(Vec3& out) {
    NavQuery* q = query();
    // Without a mesh no random number is drawn and the output is left alone.
    return q && q->randomPoint(engine_.random(), out);
}

bool NavSystem::randomPointAround(Vec3 center, float radius, Vec3& out) {
    NavQuery* q = query();
    return q && q->randomPointAround(engine_.random(), center, radius, out);
}

NavMeshPathStatus NavSystem::calculatePath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) {
    NavQuery* q = query();
    if (!q) {
        corners.clear();
        return NavMeshPathStatus::PathInvalid;
    }
    return q->findPath(from, to, corners);
}

NavSystem& installNav(Engine& engine) {
    return installNav(engine, NavSystem::Options{});
}

NavSystem& installNav(Engine& engine, NavSystem::Options options) {
    // The options are ignored when the engine already has a navigation system.
    if (NavSystem* s = engine.system<NavSystem>()) return *s;
    return engine.addSystem(std::make_unique<NavSystem>(engine, std::move(options)));
}

} // namespace brix
