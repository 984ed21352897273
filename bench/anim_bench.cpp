// Per-frame cost of body animation: the shipped body clips played on blocky bodies the way a
// remote body plays them (the movement clip cross-faded by name every frame on layer 1, the arm
// clip on layer 4 over the shoulders) with the spine and head bent toward a look target.
// Figure of merit: the time per client frame for 16 bodies (a small share of the 200 us client
// frame), and per body.
#include "game/GameRegistry.h"
#include "platform/anim/Animation.h"
#include "platform/anim/HeadLookController.h"
#include "platform/content/ContentLoader.h"
#include "platform/core/Engine.h"

#include <benchmark/benchmark.h>

namespace {

using namespace brix;

const char* const kMoves[] = {"stayIdle",   "walkFront",  "walkBack",    "walkLeft",
                              "walkRight",  "runFront",   "crouchIdle",  "crouchFront",
                              "crouchBack", "crouchLeft", "crouchRight", "jumpPose"};
const char* const kArms[] = {"gunIdle", "pistolIdle", "knifeIdle"};

struct Remote {
    Animation* anim;
    HeadLookController* look;
    int move;
};

Remote makeBody(Engine& e, int i) {
    GameObject* model = e.createObject("Body" + std::to_string(i));
    model->transform().setPosition({static_cast<float>(i % 4) * 3, 0, static_cast<float>(i / 4) * 3});
    GameObject* hips = e.createObject("Hips", model);
    hips->transform().setLocalPosition({0, 0.9f, 0});
    GameObject* spine = e.createObject("Spine", hips);
    spine->transform().setLocalPosition({0, 0.3f, 0});
    GameObject* head = e.createObject("Head", spine);
    head->transform().setLocalPosition({0, 0.55f, 0});
    GameObject* sl = e.createObject("ShoulderL", spine);
    GameObject* sr = e.createObject("ShoulderR", spine);
    e.createObject("LegL", hips);
    e.createObject("LegR", hips);
    Animation* anim = model->addComponent<Animation>();
    for (const char* n : kMoves)
        anim->addClip(loadResource<AnimationClip>(e, std::string("Clips/Body/") + n));
    for (const char* n : kArms) {
        anim->addClip(loadResource<AnimationClip>(e, std::string("Clips/Body/") + n));
        AnimationState* s = anim->state(n);
        s->layer = 4;
        s->addMixingTransform(sl->transform());
        s->addMixingTransform(sr->transform());
    }
    for (const char* n : kMoves)
        anim->state(n)->layer = 1;
    HeadLookController* look = model->addComponent<HeadLookController>();
    look->segments.resize(2);
    look->segments[0].firstTransform = spine;
    look->segments[0].lastTransform = spine;
    look->segments[1].firstTransform = head;
    look->segments[1].lastTransform = head;
    look->segments[1].bendingMultiplier = 1;
    look->nonAffectedJoints.resize(2);
    look->nonAffectedJoints[0].joint = sl;
    look->nonAffectedJoints[1].joint = sr;
    look->target = model->transform().position() + Vec3{5, 1, 8};
    return {anim, look, i % 6};
}

void BM_RemoteBodies(benchmark::State& state) {
    Engine e;
    e.setResources(std::make_unique<ContentLoader>(BRIX_DATA_DIR, gameRegistry()));
    const int count = static_cast<int>(state.range(0));
    std::vector<Remote> bodies;
    for (int i = 0; i < count; ++i)
        bodies.push_back(makeBody(e, i));
    int frame = 0;
    auto play = [&] {
        for (Remote& b : bodies) {
            // A new movement every second or so, asked for by name every frame.
            if (frame % 60 == 0) b.move = (b.move + 1) % 12;
            b.anim->crossFade(kMoves[b.move], 0.3f);
            b.anim->play(kArms[b.move % 3]);
        }
        e.tick(1.0f / 60);
        ++frame;
    };
    for (int i = 0; i < 10; ++i)
        play();
    for (auto _ : state)
        play();
    state.counters["per_body"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RemoteBodies)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

} // namespace
