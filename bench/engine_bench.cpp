// Per-frame cost of the engine: update dispatch per component, routine resume per routine, a
// client-local slot or system lookup, and a service broadcast in a scene where few objects
// receive it. Targets on the reference machine: under 50 ns per component update, under 100 ns
// per resume.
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

// Client-local slots and systems are reached from many components every frame.
struct SlotA {
    int v = 0;
};
struct SlotB {
    int v = 0;
};
struct SlotC {
    int v = 0;
};
struct SysA : EngineSystem {};
struct SysB : EngineSystem {};

void BM_LocalLookup(benchmark::State& state) {
    Engine e;
    e.local<SlotA>();
    e.local<SlotB>();
    e.local<SlotC>();
    for (auto _ : state) {
        benchmark::DoNotOptimize(e.local<SlotB>().v);
        benchmark::DoNotOptimize(e.findLocal<SlotC>());
    }
    state.counters["ns_per_lookup"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 2,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LocalLookup);

void BM_SystemLookup(benchmark::State& state) {
    Engine e;
    e.addSystem(std::make_unique<SysA>());
    e.addSystem(std::make_unique<SysB>());
    for (auto _ : state)
        benchmark::DoNotOptimize(e.system<SysB>());
}
BENCHMARK(BM_SystemLookup);

class Receiver : public Component {
public:
    int n = 0;
    void OnJoinedRoom() { ++n; }
    static void describe(ComponentType<Receiver>& t) { t.message("OnJoinedRoom", &Receiver::OnJoinedRoom); }
};

class Bystander : public Component {
public:
    void Other() {}
    static void describe(ComponentType<Bystander>& t) { t.message("Other", &Bystander::Other); }
};

// A scene of range(0) objects in small trees (each with two components), range(1) of which
// handle the broadcast message: the cost of one service event.
void BM_BroadcastAll(benchmark::State& state) {
    Engine e;
    const int count = static_cast<int>(state.range(0));
    const int receivers = static_cast<int>(state.range(1));
    GameObject* parent = nullptr;
    for (int i = 0; i < count; ++i) {
        GameObject* o = e.createObject("o", i % 8 == 0 ? nullptr : parent);
        if (i % 8 == 0) parent = o;
        o->addComponent<Bystander>();
        o->addComponent<Idle>();
        if (i % (count / receivers) == 0) o->addComponent<Receiver>();
    }
    e.tick(0.016f);
    for (auto _ : state)
        e.broadcastAll("OnJoinedRoom");
}
BENCHMARK(BM_BroadcastAll)->Args({2000, 1})->Args({2000, 16})->Unit(benchmark::kMicrosecond);

} // namespace
