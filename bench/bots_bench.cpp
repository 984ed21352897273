// The master client's cost per frame with the room's bots, on each map: two client programs in
// a "DM" room, both players with bodies, the match manager keeping N bots (melee and armed, from
// the map's pool) that wander, scan the living players, chase, strike and check their line of
// fire with rays, and shoot. Only the master's frame is timed (the other client is stepped
// untimed), once with no bots and once with 10: the difference is what the bots cost the client
// that runs them. Target on the reference machine: at most 0.3 ms per frame for 10 bots.
#include "match/RoomMultiplayerMenu.h"
#include "support/BenchRoom.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

using namespace brix;

const char* const kMaps[] = {"Warehouse", "Docks", "Foundry", "Royale"};

class BotRoom {
public:
    BotRoom() : room_(2) {}

    // Both clients connect, client 1 makes the room on `map` with `bots` bots, client 2 joins,
    // and both players take a body. Empty on success, else what went wrong.
    std::string enter(const std::string& map, int bots) {
        std::string problem = room_.connectAll();
        if (problem.empty())
            problem = room_.createAndJoin(
                {.mode = lobby::GameModes::DM, .map = map, .killLimit = 100000, .bots = bots});
        if (problem.empty()) problem = room_.joinTeams([](int) { return lobby::TeamTitles::Team1; });
        if (!problem.empty()) return problem;
        // The bots are placed, have found the players and are at work.
        room_.group().step(300);
        RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(room_.engine(0));
        if (!rmm || static_cast<int>(rmm->aliveList().size()) != bots)
            return "the room does not hold its bots";
        now_ = room_.group().now();
        return {};
    }

    // One lockstep frame; returns the seconds the master's own frame took.
    double frame() {
        ClientGroup& g = room_.group();
        g.network().step(now_);
        now_ += g.dt();
        auto t0 = std::chrono::steady_clock::now();
        room_.engine(0).tick(g.dt());
        auto t1 = std::chrono::steady_clock::now();
        room_.engine(1).tick(g.dt());
        return std::chrono::duration<double>(t1 - t0).count();
    }

private:
    bench::BenchRoom room_;
    double now_ = 0.0;
};

// Arguments: the map's index, the number of bots.
void BM_MasterFrame(benchmark::State& state) {
    const std::string map = kMaps[state.range(0)];
    const int bots = static_cast<int>(state.range(1));
    BotRoom room;
    if (std::string problem = room.enter(map, bots); !problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    for (auto _ : state)
        state.SetIterationTime(room.frame());
    state.SetLabel(map + ", " + std::to_string(bots) + " bots");
}
BENCHMARK(BM_MasterFrame)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 10}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(3000);

} // namespace
