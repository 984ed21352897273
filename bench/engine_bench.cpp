// Per-frame cost of the engine: update dispatch per component and routine resume per routine.
// Targets on the reference machine: under 50 ns per component update, under 100 ns per resume.
#include "platform/core/Engine.h"

#include <benchmark/benchmark.h>

namespace {

using namespace brix;

class Ticker : public Component {
public:
    int n = 0;
    void update() override { ++n; }
};

class Idle : public Component {}; // no per-frame hooks: never visited by the frame loop

class Waiter : public Component {
public:
    int n = 0;
    Routine Loop() {
        for (;;) {
            co_await nextFrame();
            ++n;
        }
    }
};

void BM_UpdateDispatch(benchmark::State& state) {
    Engine e;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        GameObject* o = e.createObject("o");
        o->addComponent<Ticker>();
        o->addComponent<Idle>();
    }
    e.tick(0.016f); // starts everything
    for (auto _ : state)
        e.tick(0.016f);
    state.counters["ns_per_component_update"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UpdateDispatch)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_RoutineResume(benchmark::State& state) {
    Engine e;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        Waiter* w = e.createObject("w")->addComponent<Waiter>();
        w->startRoutine(w->Loop());
    }
    e.tick(0.016f);
    for (auto _ : state)
        e.tick(0.016f);
    state.counters["ns_per_resume"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RoutineResume)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
