// One physics step on a real map: the Warehouse's static boxes and 16 character capsules.
//   BM_WalkersStep: a fixed step of 16 players walking under their motors (16 controller
//     moves, the world step, the trigger and contact pass), as one client simulating everyone.
//   BM_StreamedCapsulesStep: the world step alone with 16 capsules moved by their transforms
//     each step, as remote bodies follow their state streams.
//   BM_AnimatedHitBoxesFrame: one client's frame of physics in a match: 7 remote bodies whose
//     7 hit boxes follow swinging limbs, 4 frozen ragdolls, shells falling, 24 shots' rays and an
//     explosion's overlap, then the step.
#include "game/ClientProgram.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/CharacterMotor.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "support/MapGeometry.h"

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
        bench::loadGeometryOnly(e, kStep);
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

constexpr int kHitBox = 4, kRagdoll = 7, kDebris = 8;

// A blocky body: a root that walks, limbs on it that swing, a hit box on every limb.
struct Body {
    GameObject* root;
    std::vector<GameObject*> limbs;
};

BoxCollider* addBox(GameObject* o, Vec3 size, int layer) {
    o->setLayer(layer);
    auto* b = o->addComponent<BoxCollider>();
    b->size = size;
    return b;
}

struct Match {
    ClientProgram client{ClientOptions{}};
    Engine& e = client.engine();
    std::vector<Body> bodies;
    std::vector<Rigidbody*> shells;

    Match() {
        bench::loadGeometryOnly(e, kStep);
        const Vec3 limbAt[7] = {{0, 1, 0},         {0, 1.45f, 0},     {0, 1.9f, 0},    {-0.35f, 1.45f, 0},
                                {0.35f, 1.45f, 0}, {-0.15f, 0.5f, 0}, {0.15f, 0.5f, 0}};
        const Vec3 limbSize[7] = {{0.4f, 0.3f, 0.25f}, {0.45f, 0.6f, 0.25f}, {0.35f, 0.35f, 0.35f},
                                  {0.2f, 0.6f, 0.2f},  {0.2f, 0.6f, 0.2f},   {0.2f, 0.8f, 0.2f},
                                  {0.2f, 0.8f, 0.2f}};
        for (int i = 0; i < 7; ++i) {
            Body b;
            b.root = e.createObject("Remote" + std::to_string(i));
            b.root->transform().setPosition({-12.0f + 4.0f * float(i), 0, 0});
            for (int k = 0; k < 7; ++k) {
                GameObject* limb = e.createObject("Limb", b.root);
                limb->transform().setLocalPosition(limbAt[k]);
                addBox(limb, limbSize[k], kHitBox);
                b.limbs.push_back(limb);
            }
            bodies.push_back(b);
        }
        // Ragdolls that came to rest and were frozen where they fell.
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 7; ++k) {
                GameObject* part = e.createObject("RagdollPart");
                part->transform().setPosition({-10.0f + 6.0f * float(r) + 0.3f * float(k), 0.15f, 8.0f});
                addBox(part, {0.25f, 0.25f, 0.5f}, kRagdoll);
                part->addComponent<Rigidbody>()->isKinematic = true;
            }
        for (int k = 0; k < 12; ++k) {
            GameObject* shell = e.createObject("Shell");
            addBox(shell, {0.02f, 0.02f, 0.06f}, kDebris);
            shells.push_back(shell->addComponent<Rigidbody>());
        }
        for (int i = 0; i < 10; ++i)
            e.tick(kStep);
    }

    void animate(int n) {
        const float t = float(n) * kStep;
        for (size_t i = 0; i < bodies.size(); ++i) {
            Body& b = bodies[i];
            const float phase = t * 2.0f + float(i);
            b.root->transform().setPosition(
                {-12.0f + 4.0f * float(i) + std::sin(phase * 0.3f) * 2.0f, 0, std::cos(phase * 0.3f) * 2.0f});
            b.root->transform().setRotation(Quat::euler({0, phase * 20.0f, 0}));
            for (size_t k = 3; k < b.limbs.size(); ++k)
                b.limbs[k]->transform().setLocalRotation(
                    Quat::euler({std::sin(phase * 4.0f + float(k)) * 40.0f, 0, 0}));
        }
        // A shell leaves a gun every other frame and drops onto the floor.
        if (n % 2 == 0) {
            Rigidbody* shell = shells[size_t(n / 2) % shells.size()];
            const Body& b = bodies[size_t(n / 2) % bodies.size()];
            shell->transform().setPosition(b.root->transform().position() + Vec3{0.4f, 1.4f, 0});
            shell->setVelocity({1.5f, 1.0f, 0.3f});
        }
    }
};

void BM_AnimatedHitBoxesFrame(benchmark::State& state) {
    Match m;
    PhysicsSystem& physics = *m.e.system<PhysicsSystem>();
    int n = 0, hits = 0;
    for (auto _ : state) {
        m.animate(n);
        // Shots and sight lines from 8 m away at the bodies, some wide of them, each as long as
        // the way to its target.
        for (int s = 0; s < 24; ++s) {
            const Body& target = m.bodies[size_t(s) % m.bodies.size()];
            const Vec3 aim = target.root->transform().position() + Vec3{0.3f * float(s % 5 - 2), 1.4f, 0};
            const float turn = 0.7f * float(s);
            const Vec3 from = aim + Vec3{std::sin(turn) * 8.0f, 0.2f, std::cos(turn) * 8.0f};
            RaycastHit hit;
            hits += physics.raycast(from, aim - from, hit, (aim - from).magnitude() + 0.5f) ? 1 : 0;
        }
        benchmark::DoNotOptimize(
            physics.overlapSphere(m.bodies[size_t(n) % m.bodies.size()].root->transform().position(), 3.0f));
        physics.physicsStep(m.e, kStep);
        ++n;
    }
    state.counters["hits_per_frame"] = double(hits) / double(std::max(n, 1));
}
BENCHMARK(BM_AnimatedHitBoxesFrame)->Unit(benchmark::kMicrosecond);

} // namespace
