// The animation frame allocates nothing once the player is set up: every client frame plays
// many bodies, so the step must stay free of heap traffic.
#include "AnimRig.h"
#include "platform/anim/HeadLookController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

namespace {
std::atomic<long> g_allocations{0};
}

void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace brix::test {
namespace {

TEST(AnimationFrame, PlayingBlendingAndBendingAllocateNothing) {
    Engine engine;
    GameObject* body = engine.createObject("Body");
    GameObject* spine = engine.createObject("Spine", body);
    GameObject* head = engine.createObject("Head", spine);
    head->transform().setLocalPosition({0, 0.5f, 0});
    GameObject* arm = engine.createObject("ArmR", spine);
    engine.createObject("LegL", body);
    Animation* anim = body->addComponent<Animation>();
    anim->addClip(yawClip("walk", 1.0f, WrapMode::Loop,
                          {{"LegL", {{0, 0}, {0.5f, 40}, {1, 0}}}, {"Spine", {{0, 0}, {1, 5}}}}));
    anim->addClip(yawClip("run", 0.6f, WrapMode::Loop, {{"LegL", {{0, 0}, {0.3f, 70}, {0.6f, 0}}}}));
    anim->addClip(holdClip("gunIdle", {{"Spine/ArmR", 60}}));
    anim->state("gunIdle")->layer = 4;
    anim->state("gunIdle")->addMixingTransform(arm->transform());
    HeadLookController* look = body->addComponent<HeadLookController>();
    look->segments.resize(1);
    look->segments[0].firstTransform = spine;
    look->segments[0].lastTransform = head;
    look->nonAffectedJoints.resize(1);
    look->nonAffectedJoints[0].joint = arm;
    look->target = {3, 1, 5};
    anim->play("gunIdle");
    for (int i = 0; i < 5; ++i) { // set-up frames may size their buffers
        anim->crossFade("walk", 0.2f);
        engine.tick(0.02f);
    }

    long probe = g_allocations.load();
    delete new std::string(64, 'x');
    ASSERT_GT(g_allocations.load(), probe) << "the counter sees this binary's allocations";

    long before = g_allocations.load();
    for (int i = 0; i < 200; ++i) {
        // What a remote body asks each frame: the movement clip by name, again and again.
        anim->crossFade(i < 100 ? "walk" : "run", 0.2f);
        anim->play("gunIdle");
        anim->step(0.02f);
        look->lateUpdate();
    }
    EXPECT_EQ(g_allocations.load() - before, 0);
    EXPECT_TRUE(anim->isPlaying("run"));
}

} // namespace
} // namespace brix::test
