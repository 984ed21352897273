// One physics step on a real map: the Warehouse's static boxes and 16 character capsules.
//   BM_WalkersStep: a fixed step of 16 players walking under their motors (16 controller
//     moves, the world step, the trigger and contact pass), as one client simulating everyone.
//   BM_StreamedCapsulesStep: the world step alone with 16 capsules moved by their transforms
//     each step, as remote bodies follow their state streams.
#include "game/ClientProgram.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/CharacterMotor.h"
#include "platform/physics/PhysicsSystem.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace brix;

constexpr int kPlayers = 16;
constexpr float kStep = 0.02f;

// The map with only its geometry left, and 16 capsules standing on it in a grid.
struct Arena {
    ClientProgram client{ClientOptions{}};
    Engine& e = client.engine();
    std::vector<CharacterController*> players;
    std::vector<CharacterMotor*> motors;

    explicit Arena(bool withMotors) {
        e.loadScene("Warehouse");
        e.tick(kStep);
        std::vector<GameObject*> others;
        for (const auto& r : e.roots())
            if (r->name() != "Level") others.push_back(r.get());
        for (GameObject* o : others)
            e.destroyImmediate(o);
        for (int i = 0; i < kPlayers; ++i) {
            GameObject* p = e.createObject("Player" + std::to_string(i));
            p->transform().setPosition({-14.0f + 4.0f * float(i % 4), 0.02f, -14.0f + 8.0f * float(i / 4)});
            p->setLayer(2);
            auto* cc = p->addComponent<CharacterController>();
            cc->center = {0, 1, 0};
            players.push_back(cc);
            if (withMotors) motors.push_back(p->addComponent<CharacterMotor>());
        }
        for (int i = 0; i < 10; ++i)
            e.tick(kStep);
    }
};

void BM_WalkersStep(benchmark::State& state) {
    Arena a(true);
    int n = 0;
    for (auto _ : state) {
        // Each walker turns slowly, so some slide along walls and crates.
        for (size_t i = 0; i < a.motors.size(); ++i) {
            float yaw = 0.01f * float(n) + float(i);
            a.motors[i]->inputMoveDirection = {std::sin(yaw), 0, std::cos(yaw)};
        }
        a.e.tick(kStep);
        ++n;
    }
    state.counters["us_per_step"] = benchmark::Counter(
        double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WalkersStep)->Unit(benchmark::kMicrosecond);

void BM_StreamedCapsulesStep(benchmark::State& state) {
    Arena a(false);
    PhysicsSystem& physics = *a.e.system<PhysicsSystem>();
    int n = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < a.players.size(); ++i) {
            Transform& t = a.players[i]->transform();
            t.setPosition(t.position() + Vec3{0.02f * std::sin(0.05f * float(n) + float(i)), 0, 0.02f});
            if (t.position().z > 14) t.setPosition({t.position().x, 0.02f, -14});
        }
        physics.physicsStep(a.e, kStep);
        ++n;
    }
}
BENCHMARK(BM_StreamedCapsulesStep)->Unit(benchmark::kMicrosecond);

} // namespace
