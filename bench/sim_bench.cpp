// The match runner's main room, `brixmoor sim --mode TDM --clients 8`: a whole match of 120
// simulated seconds, and the cost of one client frame in it.
// "Match": the runner from its first frame (menus, room, team buttons, spawns) through 120 s of
// play, reported as simulated seconds per wall second ("sim_per_wall", the whole run's simulated
// time; "play_per_wall", the 120 s of play alone). Target: at least 100 (times real time) on one
// core.
// "ClientFrame": the runner itself (the menus, the room, the team buttons), timed once the pilots
// have the controls and have fought for a while: every player roams, fights the nearest enemy
// it sees, fires, reloads and changes weapons, so each client runs its own body, seven remote
// ones, the menu's bots, the bullets of every shot it draws, the ragdolls and the kill feed (no
// client of the runner is drawn, so none makes the cosmetic shells and impact effects). Reported per client frame: the lockstep frame (eight client frames, the pilots'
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
constexpr double kPlaySeconds = 120.0;

SimOptions tdmOptions(double seconds) {
    SimOptions o;
    o.mode = "TDM";
    o.clients = kClients;
    o.seconds = seconds;
    o.json = true;
    return o;
}

void BM_SimMatch(benchmark::State& state) {
    double simulated = 0, played = 0;
    for (auto _ : state) {
        SimRunner runner(tdmOptions(kPlaySeconds), nullptr);
        if (runner.run() != 0) {
            state.SkipWithError(("the match did not run cleanly: " + runner.problem()).c_str());
            return;
        }
        simulated += runner.report().json()["sim_seconds"].get<double>();
        played += kPlaySeconds;
    }
    state.counters["sim_per_wall"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.counters["play_per_wall"] = benchmark::Counter(played, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SimMatch)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

void BM_SimClientFrame(benchmark::State& state) {
    SimRunner runner(tdmOptions(std::numeric_limits<double>::infinity()), nullptr);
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
