// Cost of one client frame in the match runner's main room: `brixmoor sim --mode TDM --clients
// 8`, run by the runner itself (the menus, the room, the team buttons), timed once the pilots
// have the controls and have fought for a while: every player roams, fights the nearest enemy
// it sees, fires, reloads and changes weapons, so each client runs its own body, seven remote
// ones, the menu's bots, the bullets and shells of every shot it draws, the ragdolls and the
// kill feed. Reported per client frame: the lockstep frame (eight client frames, the pilots'
// and the runner's look at the match included) divided by the eight clients. The whole command,
// set-up included, is timed with farm-bench (README).
#include "SimRunner.h"

#include <benchmark/benchmark.h>

#include <limits>
#include <memory>

namespace {

using namespace brix;
using namespace brix::app;

constexpr int kClients = 8;

void BM_SimClientFrame(benchmark::State& state) {
    SimOptions o;
    o.mode = "TDM";
    o.clients = kClients;
    o.seconds = std::numeric_limits<double>::infinity();
    o.json = true;
    SimRunner runner(o, nullptr);
    // Up to the play, then a while into it: the first fights and deaths are behind.
    auto playing = [&] {
        for (const std::string& l : runner.lines())
            if (l.find("playing") != std::string::npos) return true;
        return false;
    };
    for (int f = 0; f < 20000 && !playing(); ++f)
        if (!runner.advance()) break;
    if (!playing()) {
        state.SkipWithError(("the run did not reach its play: " + runner.problem()).c_str());
        return;
    }
    for (int f = 0; f < 1500; ++f)
        runner.advance();
    for (auto _ : state)
        runner.advance();
    state.counters["per_client_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kClients,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SimClientFrame)->Unit(benchmark::kMicrosecond);

} // namespace
