// Navigation costs: the mesh build per map (a generated blocky map of about 200 boxes, and the
// shipped maps), path queries with their 99th percentile, and one fixed step of 10 wandering
// agents. Targets: a mesh build of at most 50 ms per map, path queries at p99 of at most 50 us.
#include "game/ClientProgram.h"
#include "platform/core/Random.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavQuery.h"
#include "platform/nav/NavSystem.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>

namespace {

using namespace brix;

void box(NavGeometry& g, Vec3 center, Vec3 size, Quat rotation = Quat::identity()) {
    g.addBox(center, rotation, size * 0.5f);
}

// A 64 x 64 walled yard: crates, containers and stacks on a grid with gaps between them,
// pillars, and raised decks with ramps up to them. 200 boxes in all.
NavGeometry blockyMap() {
    NavGeometry g;
    Random r(2024);
    int boxes = 0;
    auto add = [&](Vec3 c, Vec3 s, Quat q = Quat::identity()) {
        box(g, c, s, q);
        ++boxes;
    };
    add({0, -0.5f, 0}, {64, 1, 64});
    add({0, 2, 32}, {64, 4, 1});
    add({0, 2, -32}, {64, 4, 1});
    add({32, 2, 0}, {1, 4, 64});
    add({-32, 2, 0}, {1, 4, 64});
    // Four decks 1.5 high, each with a ramp.
    for (int i = 0; i < 4; ++i) {
        float sx = (i & 1) ? 1.0f : -1.0f, sz = (i & 2) ? 1.0f : -1.0f;
        Vec3 deck{sx * 22, 0.75f, sz * 22};
        add(deck, {8, 1.5f, 8});
        Vec3 along = Vec3{-sx * 4, -1.5f, 0}.normalized();
        Vec3 foot{deck.x - sx * 8, 0, deck.z};
        Vec3 mid = (foot + Vec3{deck.x - sx * 4, 1.5f, deck.z}) * 0.5f;
        add(mid - Vec3{0, 0.1f, 0}, {4.6f, 0.2f, 2.5f}, Quat::fromToRotation(Vec3::right(), along));
    }
    // Crates and containers on a 4 m grid, skipping the decks and every other lane.
    for (int gx = -6; gx <= 6 && boxes < 184; ++gx)
        for (int gz = -6; gz <= 6 && boxes < 184; ++gz) {
            float x = gx * 4.0f, z = gz * 4.0f;
            if (std::max(std::fabs(x), std::fabs(z)) > 26.0f) continue;
            if (std::fabs(std::fabs(x) - 22) < 6 && std::fabs(std::fabs(z) - 22) < 6) continue;
            if (r.value() < 0.35f) continue;
            float w = r.range(1.0f, 2.5f), d = r.range(1.0f, 2.5f), h = r.range(0.8f, 3.0f);
            float yaw = r.value() < 0.3f ? r.range(0.0f, 90.0f) : 0.0f;
            add({x, h / 2, z}, {w, h, d}, Quat::euler(0, yaw, 0));
        }
    while (boxes < 200) // pillars along the walls
        add({r.range(-30.0f, 30.0f), 2, (boxes % 2 ? 1.0f : -1.0f) * 30.0f}, {1, 4, 1});
    return g;
}

const NavGeometry& generated() {
    static const NavGeometry g = blockyMap();
    return g;
}

// The shipped maps' level boxes (unit boxes scaled by their transforms), which are the maps'
// static colliders.
const std::map<std::string, NavGeometry>& shippedMaps() {
    static const std::map<std::string, NavGeometry> maps = [] {
        std::map<std::string, NavGeometry> out;
        for (const char* name : {"Warehouse", "Docks", "Foundry", "Royale"}) {
            ClientProgram client(ClientOptions{});
            Engine& e = client.engine();
            e.loadScene(name);
            e.tick(0.02f);
            NavGeometry g;
            if (GameObject* level = e.find("Level"))
                for (const auto& c : level->children()) {
                    const Transform& t = c->transform();
                    g.addBox(t.position(), t.rotation(), t.lossyScale() * 0.5f);
                }
            out.emplace(name, std::move(g));
        }
        return out;
    }();
    return maps;
}

// Wall time of whole builds, with the default number of build threads unless given.
void buildOnce(benchmark::State& state, const NavGeometry& g, int threads = NavMeshSettings{}.buildThreads) {
    std::string error;
    int polys = 0;
    NavMeshSettings settings;
    settings.buildThreads = threads;
    for (auto _ : state) {
        auto mesh = NavMesh::build(g, settings, error);
        if (!mesh) {
            state.SkipWithError(error.c_str());
            return;
        }
        polys = mesh->polygonCount();
        benchmark::DoNotOptimize(mesh);
    }
    state.counters["triangles"] = static_cast<double>(g.triangleCount());
    state.counters["polygons"] = polys;
}

void BM_MeshBuildGenerated(benchmark::State& state) {
    buildOnce(state, generated(), static_cast<int>(state.range(0)));
}
BENCHMARK(BM_MeshBuildGenerated)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_MeshBuildShipped(benchmark::State& state, const char* map) {
    buildOnce(state, shippedMaps().at(map));
}
BENCHMARK_CAPTURE(BM_MeshBuildShipped, Warehouse, "Warehouse")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_MeshBuildShipped, Docks, "Docks")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_MeshBuildShipped, Foundry, "Foundry")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_MeshBuildShipped, Royale, "Royale")->Unit(benchmark::kMillisecond)->UseRealTime();

// Paths between random points of the generated map, each timed on its own for the percentiles.
void BM_PathQuery(benchmark::State& state) {
    std::string error;
    auto mesh = NavMesh::build(generated(), NavMeshSettings{}, error);
    NavQuery q(mesh);
    Random r(5);
    std::vector<std::pair<Vec3, Vec3>> pairs(2000);
    for (auto& p : pairs) {
        q.randomPoint(r, p.first);
        q.randomPoint(r, p.second);
    }
    std::vector<Vec3> corners;
    std::vector<double> us;
    us.reserve(pairs.size() * 64);
    size_t i = 0;
    for (auto _ : state) {
        const auto& p = pairs[i++ % pairs.size()];
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(q.findPath(p.first, p.second, corners));
        us.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(us.begin(), us.end());
    state.counters["p50_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[us.size() * 99 / 100];
    state.counters["max_us"] = us.back();
}
BENCHMARK(BM_PathQuery)->Unit(benchmark::kMicrosecond);

// One fixed step of 10 agents wandering the generated map, new destinations drawn on arrival.
void BM_AgentsStep(benchmark::State& state) {
    Engine e;
    NavSystem::Options o;
    o.buildInBackground = false;
    NavSystem& nav = installNav(e, o);
    nav.setGeometrySource([](Engine&, NavGeometry& out) { out = generated(); });
    nav.rebuild();
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 10; ++i) {
        Vec3 p;
        nav.randomPoint(p);
        GameObject* obj = e.createObject("bot");
        obj->transform().setPosition(p);
        agents.push_back(obj->addComponent<NavMeshAgent>());
    }
    for (auto _ : state) {
        state.PauseTiming();
        for (NavMeshAgent* a : agents)
            if (!a->pathPending() && a->remainingDistance() <= a->stoppingDistance) {
                Vec3 next;
                nav.randomPoint(next);
                a->setDestination(next);
            }
        state.ResumeTiming();
        nav.physicsStep(e, e.time().fixedDeltaTime);
    }
}
BENCHMARK(BM_AgentsStep)->Unit(benchmark::kMicrosecond);

} // namespace
