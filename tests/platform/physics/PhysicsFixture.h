// A bare engine with a physics world and helpers that place colliders by hand, for the physics
// tests. One tick of kStep runs exactly one fixed step.
#pragma once

#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

#include <gtest/gtest.h>

namespace brix::test {

constexpr float kStep = 0.02f;

inline void expectNear(Vec3 a, Vec3 b, float tol, const char* what = "") {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

struct PhysicsScene {
    Engine engine;
    PhysicsSystem& physics;

    explicit PhysicsScene(uint64_t seed = 1)
        : engine(Engine::Options{seed, "physics"}), physics(PhysicsSystem::of(engine)) {}

    GameObject* object(const std::string& name, Vec3 position, Vec3 euler = {},
                       GameObject* parent = nullptr) {
        GameObject* o = engine.createObject(name, parent);
        o->transform().setLocalPosition(position);
        o->transform().setLocalEulerAngles(euler);
        return o;
    }
    BoxCollider* box(const std::string& name, Vec3 position, Vec3 size, Vec3 euler = {},
                     bool trigger = false) {
        GameObject* o = object(name, position, euler);
        auto* b = o->addComponent<BoxCollider>();
        b->size = size;
        b->isTrigger = trigger;
        return b;
    }
    SphereCollider* sphere(const std::string& name, Vec3 position, float radius, bool trigger = false) {
        GameObject* o = object(name, position);
        auto* s = o->addComponent<SphereCollider>();
        s->radius = radius;
        s->isTrigger = trigger;
        return s;
    }
    // A 40 × 40 floor whose top is at y = 0.
    BoxCollider* floor() { return box("Floor", {0, -0.5f, 0}, {40, 1, 40}); }
    // A character capsule (radius 0.5, height 2) standing with its bottom at `feet`.
    CharacterController* character(const std::string& name, Vec3 feet) {
        GameObject* o = object(name, feet);
        auto* cc = o->addComponent<CharacterController>();
        cc->center = {0, 1, 0};
        return cc;
    }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i)
            engine.tick(kStep);
    }
};

} // namespace brix::test
