// The window's frame at 1920 x 1080 on a map with 16 players (the person's client and 15
// pilots, all spawned, the scoreboard open) and 10 more bodies where the bots will stand: the
// CPU cost of gathering a frame (the scene walk, the widget layout, the 2D draw lists) and the
// frames per second of the whole frame drawn by Mesa's software renderer on a virtual display.
#include "PlaySession.h"

#include "match/HudPilot.h"
#include "platform/core/Engine.h"
#include "platform/window/VirtualDisplay.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace brix {
namespace {

struct World {
    std::unique_ptr<window::VirtualDisplay> display;
    std::unique_ptr<app::PlaySession> session;
    std::filesystem::path profile;
    std::string problem;

    World() {
        display = std::make_unique<window::VirtualDisplay>(1920, 1080);
        if (!display->ok()) {
            problem = display->problem();
            return;
        }
        profile = std::filesystem::temp_directory_path() / "brixmoor-play-bench";
        std::filesystem::remove_all(profile);
        std::string error;
        auto o =
            app::parsePlayOptions({"--autopilot", "--pilots", "15", "--mode", "TDM", "--map", "Foundry",
                                   "--size", "1920x1080", "--frames", "1", "--profile-dir", profile.string()},
                                  error);
        if (!o) {
            problem = error;
            return;
        }
        session = app::PlaySession::open(*o, nullptr, error);
        if (!session) {
            problem = error;
            return;
        }
        app::SimRunner& r = session->runner();
        auto playing = [&] {
            const auto& lines = r.lines();
            return !lines.empty() && lines.back().find("playing") != std::string::npos;
        };
        while (!playing() && r.advance()) {
        }
        if (!playing()) {
            problem = "the sixteen players did not all get into the match";
            return;
        }
        Engine& e = session->person();
        for (int i = 0; i < 10; ++i)
            e.instantiate("Characters/Team3/Zombie", {-9.0f + 2.0f * static_cast<float>(i), 0, 4},
                          Quat::identity());
        HudPilot(e).toggleMenu();
        for (int i = 0; i < 10; ++i)
            r.group().step();
    }
    ~World() {
        session.reset();
        std::error_code ec;
        if (!profile.empty()) std::filesystem::remove_all(profile, ec);
    }
};

World& world() {
    static World w;
    return w;
}

void BM_GatherFrame(benchmark::State& state) {
    World& w = world();
    if (!w.session) {
        state.SkipWithError(w.problem.c_str());
        return;
    }
    for (auto _ : state)
        w.session->gather();
    state.counters["boxes"] = static_cast<double>(w.session->scene().boxes.size());
    state.counters["paints"] = static_cast<double>(w.session->layout().paints().size());
}
BENCHMARK(BM_GatherFrame)->Unit(benchmark::kMicrosecond);

void BM_DrawnFrame(benchmark::State& state) {
    World& w = world();
    if (!w.session) {
        state.SkipWithError(w.problem.c_str());
        return;
    }
    for (auto _ : state) {
        w.session->gather();
        w.session->submit();
        w.session->window().swap();
        w.session->window().finish();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawnFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace brix
