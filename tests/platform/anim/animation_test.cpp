#include "AnimRig.h"

#include <gtest/gtest.h>

namespace brix::test {
namespace {

// Body / Spine / ShoulderL, ShoulderR; Body / LegL. The body carries the player.
struct Body {
    Engine engine;
    GameObject* body = engine.createObject("Body");
    GameObject* spine = engine.createObject("Spine", body);
    GameObject* shoulderL = engine.createObject("ShoulderL", spine);
    GameObject* shoulderR = engine.createObject("ShoulderR", spine);
    GameObject* leg = engine.createObject("LegL", body);
    Animation* anim = body->addComponent<Animation>();

    float yaw(GameObject* o) const { return yawOf(o->transform().localRotation()); }
    void tick(float dt, int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine.tick(dt);
    }
};

TEST(Animation, CrossFadeMovesTheWeightsEvenlyOverTheFade) {
    Body b;
    b.anim->addClip(holdClip("A", {{"LegL", 0}}));
    b.anim->addClip(holdClip("B", {{"LegL", 90}}));
    ASSERT_TRUE(b.anim->play("A"));
    b.tick(0.05f);
    EXPECT_NEAR(b.yaw(b.leg), 0, 1e-3);

    ASSERT_TRUE(b.anim->crossFade("B", 0.2f));
    AnimationState* a = b.anim->state("A");
    AnimationState* s = b.anim->state("B");
    b.tick(0.05f);
    EXPECT_NEAR(a->weight, 0.75f, 1e-5);
    EXPECT_NEAR(s->weight, 0.25f, 1e-5);
    b.tick(0.05f);
    EXPECT_NEAR(a->weight, 0.5f, 1e-5);
    EXPECT_NEAR(s->weight, 0.5f, 1e-5);
    EXPECT_NEAR(b.yaw(b.leg), 45, 1e-2) << "an even blend of 0 and 90 degrees";
    b.tick(0.05f, 2);
    EXPECT_FALSE(b.anim->isPlaying("A")) << "faded out, so stopped";
    EXPECT_FLOAT_EQ(a->weight, 0);
    EXPECT_FLOAT_EQ(s->weight, 1);
    EXPECT_NEAR(b.yaw(b.leg), 90, 1e-3);
    EXPECT_NEAR(s->time, 0.2f, 1e-5) << "the faded-in state started at 0 and ran through the fade";
    EXPECT_EQ(b.anim->currentState(), s);

    // Cross-fading to a state that plays keeps its time.
    b.anim->crossFade("B", 0.2f);
    b.tick(0.05f);
    EXPECT_NEAR(s->time, 0.25f, 1e-5);

    // Asked again every frame (as a remote body does), a fade still ends on time.
    for (int i = 0; i < 4; ++i) {
        b.anim->crossFade("A", 0.2f);
        b.tick(0.05f);
    }
    EXPECT_FLOAT_EQ(a->weight, 1);
    EXPECT_FALSE(b.anim->isPlaying("B"));
    EXPECT_NEAR(b.yaw(b.leg), 0, 1e-3);

    EXPECT_FALSE(b.anim->crossFade("Missing"));
    EXPECT_TRUE(b.anim->isPlaying("A")) << "an unknown clip changes nothing";
}

TEST(Animation, TimeFollowsTheScaledFrameTime) {
    Body b;
    b.anim->addClip(holdClip("A", {{"LegL", 0}}));
    b.anim->play("A");
    b.anim->state("A")->speed = 2;
    b.engine.time().timeScale = 0.5f;
    b.tick(0.1f, 3);
    EXPECT_NEAR(b.anim->state("A")->time, 0.3f, 1e-5);
    b.engine.time().timeScale = 0;
    b.tick(0.1f, 3);
    EXPECT_NEAR(b.anim->state("A")->time, 0.3f, 1e-5) << "a paused game holds the pose";
}

TEST(Animation, WrapModes) {
    struct Case {
        WrapMode stateMode, playerMode;
        float played;
        float sampledAt; // where in the one-second clip the pose comes from
        bool stillPlaying;
    };
    const Case cases[] = {
        {WrapMode::Once, WrapMode::Default, 0.5f, 0.5f, true},
        {WrapMode::Once, WrapMode::Default, 1.2f, 1.0f, false}, // the last frame shows the end
        {WrapMode::Loop, WrapMode::Default, 1.25f, 0.25f, true},
        {WrapMode::PingPong, WrapMode::Default, 1.25f, 0.75f, true},
        {WrapMode::PingPong, WrapMode::Default, 2.25f, 0.25f, true},
        {WrapMode::ClampForever, WrapMode::Default, 3.0f, 1.0f, true},
        {WrapMode::Default, WrapMode::Loop, 1.25f, 0.25f, true},   // the player's mode
        {WrapMode::Default, WrapMode::Default, 1.5f, 1.0f, false}, // else once
    };
    for (const Case& c : cases) {
        Body b;
        b.anim->addClip(yawClip("Turn", 1.0f, c.stateMode, {{"LegL", {{0, 0}, {1, 90}}}}));
        b.anim->wrapMode = c.playerMode;
        b.anim->play("Turn");
        b.anim->step(c.played);
        std::string what = std::string(wrapModeName(c.stateMode)) + " after " + std::to_string(c.played);
        EXPECT_NEAR(b.yaw(b.leg), 90 * c.sampledAt, 1e-2) << what;
        EXPECT_EQ(b.anim->isPlaying("Turn"), c.stillPlaying) << what;
    }

    // Setting the player's mode sets every state's.
    Body b;
    b.anim->addClip(yawClip("Turn", 1.0f, WrapMode::Loop, {{"LegL", {{0, 0}, {1, 90}}}}));
    b.anim->setWrapMode(WrapMode::Once);
    EXPECT_EQ(b.anim->state("Turn")->wrapMode, WrapMode::Once);
}

TEST(Animation, QueuedCrossFadeStartsWhenTheClipIsAboutToEnd) {
    Body b;
    b.anim->addClip(yawClip("Draw", 1.0f, WrapMode::Once, {{"LegL", {{0, 0}}}}));
    b.anim->addClip(yawClip("Aim", 0.5f, WrapMode::Once, {{"LegL", {{0, 90}}}}));
    b.anim->play("Draw");
    AnimationState* q = b.anim->crossFadeQueued("Aim", 0.25f);
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(q->isQueued());
    EXPECT_NE(q, b.anim->state("Aim")) << "the queue plays a copy";
    AnimationState* draw = b.anim->state("Draw");

    b.tick(0.05f, 14); // 0.70 s: 0.3 s of Draw left
    EXPECT_FALSE(b.anim->isPlaying("Aim"));
    EXPECT_FLOAT_EQ(draw->weight, 1);
    b.tick(0.05f, 2); // 0.80 s: the copy came in at 0.75 s
    EXPECT_TRUE(b.anim->isPlaying("Aim"));
    EXPECT_TRUE(b.anim->isPlaying("Draw"));
    EXPECT_NEAR(q->weight, 0.4f, 1e-4);
    EXPECT_NEAR(draw->weight, 0.6f, 1e-4);
    b.tick(0.05f, 4); // 1.00 s
    EXPECT_FALSE(b.anim->isPlaying("Draw"));
    EXPECT_TRUE(b.anim->isPlaying("Aim"));
    EXPECT_FALSE(b.anim->state("Aim")->enabled) << "the state itself never played";
    EXPECT_NEAR(b.yaw(b.leg), 90, 1e-3);
    b.tick(0.05f, 6); // 1.30 s: the copy's half second is over
    EXPECT_FALSE(b.anim->isPlaying());
    EXPECT_EQ(b.anim->clipCount(), 2u);

    // Behind a looping clip the queue waits until that clip is stopped.
    b.anim->addClip(holdClip("Idle", {{"LegL", 0}}));
    b.anim->play("Idle");
    b.anim->crossFadeQueued("Aim", 0.0f);
    b.tick(0.05f, 40);
    EXPECT_FALSE(b.anim->isPlaying("Aim"));
    b.anim->stop("Idle");
    b.tick(0.05f);
    EXPECT_TRUE(b.anim->isPlaying("Aim"));
}

// A staged reload: queued copies of one clip play one after another, each at its own speed.
TEST(Animation, QueuedCopiesPlayInOrderAtTheirOwnSpeeds) {
    Body b;
    for (const char* n : {"ReloadBegin", "ReloadEnd"})
        b.anim->addClip(yawClip(n, 0.5f, WrapMode::Once, {{"LegL", {{0, 0}}}}));
    b.anim->addClip(yawClip("ReloadMiddle", 0.4f, WrapMode::Once, {{"LegL", {{0, 0}}}}));
    b.anim->playQueued("ReloadBegin")->speed = 2;  // 0.25 s
    b.anim->playQueued("ReloadMiddle")->speed = 1; // 0.4 s, twice
    b.anim->playQueued("ReloadMiddle")->speed = 1;
    b.anim->playQueued("ReloadEnd")->speed = 2; // 0.25 s: 1.3 s in all
    EXPECT_TRUE(b.anim->isPlaying("ReloadBegin")) << "nothing else played, so the first starts at once";

    struct Sample {
        int frames; // of 0.05 s, from the start
        const char* playing;
    };
    const Sample samples[] = {{2, "ReloadBegin"},   {8, "ReloadMiddle"}, {16, "ReloadMiddle"},
                              {20, "ReloadMiddle"}, {23, "ReloadEnd"},   {28, ""}};
    int done = 0;
    for (const Sample& s : samples) {
        b.tick(0.05f, s.frames - done);
        done = s.frames;
        for (const char* n : {"ReloadBegin", "ReloadMiddle", "ReloadEnd"})
            EXPECT_EQ(b.anim->isPlaying(n), std::string(n) == s.playing) << n << " at frame " << s.frames;
    }
    EXPECT_EQ(b.anim->clipCount(), 3u) << "the copies are gone";
}

// A handle reaches its state as a name would, across queued copies coming and going in the list
// before it, and finds nothing once its clip is removed or replaced.
TEST(Animation, HandlesReachTheirStateUntilTheClipGoes) {
    Body b;
    b.anim->addClip(yawClip("Draw", 0.2f, WrapMode::Once, {{"LegL", {{0, 0}}}}));
    b.anim->addClip(holdClip("Walk", {{"LegL", 30}}));
    b.anim->addClip(holdClip("Aim", {{"LegL", 90}}));
    EXPECT_FALSE(b.anim->handle("Missing"));
    EXPECT_EQ(b.anim->state(AnimationHandle{}), nullptr);
    EXPECT_FALSE(b.anim->crossFade(AnimationHandle{}));
    EXPECT_FALSE(b.anim->play(AnimationHandle{}));

    AnimationHandle walk = b.anim->handle("Walk");
    AnimationHandle aim = b.anim->handle("Aim");
    ASSERT_TRUE(walk && aim);
    EXPECT_NE(walk, aim);
    EXPECT_EQ(b.anim->state(walk), b.anim->state("Walk"));

    ASSERT_TRUE(b.anim->play(walk));
    EXPECT_TRUE(b.anim->isPlaying("Walk"));
    ASSERT_TRUE(b.anim->crossFade(aim, 0.1f));
    b.tick(0.05f, 3);
    EXPECT_TRUE(b.anim->isPlaying("Aim"));
    EXPECT_FALSE(b.anim->isPlaying("Walk"));
    EXPECT_NEAR(b.yaw(b.leg), 90, 1e-3);

    // A queued copy of Draw sits in the list, then goes once it has played; the handles still
    // reach their own states, and a copy is never what a handle finds.
    b.anim->state("Draw")->layer = 2; // Aim plays on
    b.anim->crossFadeQueued("Draw", 0.0f, QueueMode::PlayNow);
    EXPECT_EQ(b.anim->state(walk), b.anim->state("Walk"));
    b.tick(0.05f, 8);
    EXPECT_EQ(b.anim->clipCount(), 3u);
    b.anim->removeClip("Draw"); // Walk and Aim move down the list
    EXPECT_EQ(b.anim->state(walk), b.anim->state("Walk"));
    EXPECT_EQ(b.anim->state(aim), b.anim->state("Aim"));

    b.anim->addClip(holdClip("Walk", {{"LegL", 45}})); // replaced: a new state
    EXPECT_EQ(b.anim->state(walk), nullptr);
    EXPECT_FALSE(b.anim->crossFade(walk));
    EXPECT_TRUE(b.anim->isPlaying("Aim")) << "a stale handle changes nothing";
    EXPECT_EQ(b.anim->state(b.anim->handle("Walk")), b.anim->state("Walk"));
    b.anim->removeClip("Aim");
    EXPECT_EQ(b.anim->state(aim), nullptr);
}

TEST(Animation, LayersAndMixingTransforms) {
    Body b;
    b.anim->addClip(
        holdClip("walk", {{"Spine", 10}, {"Spine/ShoulderL", 20}, {"Spine/ShoulderR", 20}, {"LegL", 30}}));
    b.anim->addClip(
        holdClip("idle", {{"Spine", 0}, {"Spine/ShoulderL", 0}, {"Spine/ShoulderR", 0}, {"LegL", 0}}));
    b.anim->addClip(holdClip("gunIdle", {{"Spine", 50}, {"Spine/ShoulderL", 60}, {"Spine/ShoulderR", 60}}));
    b.anim->state("walk")->layer = 1;
    b.anim->state("idle")->layer = 1;
    AnimationState* arms = b.anim->state("gunIdle");
    arms->layer = 4;
    arms->addMixingTransform(b.shoulderR->transform());
    arms->addMixingTransform(b.shoulderL->transform());

    b.anim->crossFade("walk", 0);
    b.anim->play("gunIdle");
    b.tick(0.05f);
    EXPECT_NEAR(b.yaw(b.spine), 10, 1e-3) << "the arm clip is kept off the spine";
    EXPECT_NEAR(b.yaw(b.shoulderL), 60, 1e-3) << "the higher layer takes the arms";
    EXPECT_NEAR(b.yaw(b.shoulderR), 60, 1e-3);
    EXPECT_NEAR(b.yaw(b.leg), 30, 1e-3);

    b.anim->crossFade("idle", 0);
    b.tick(0.05f);
    EXPECT_TRUE(b.anim->isPlaying("gunIdle")) << "a cross-fade on layer 1 leaves layer 4 playing";
    EXPECT_FALSE(b.anim->isPlaying("walk"));
    EXPECT_NEAR(b.yaw(b.leg), 0, 1e-3);
    EXPECT_NEAR(b.yaw(b.shoulderL), 60, 1e-3);

    // Half the weight on the upper layer leaves the other half to the lower one.
    b.anim->blend("gunIdle", 0.5f, 0);
    b.tick(0.05f);
    EXPECT_NEAR(b.yaw(b.shoulderL), 30, 1e-2);

    // A mixing transform that is not recursive lets only that bone through.
    b.anim->addClip(holdClip("lean", {{"Spine", 70}, {"Spine/ShoulderL", 80}}));
    AnimationState* lean = b.anim->state("lean");
    lean->layer = 5;
    lean->addMixingTransform(b.spine->transform(), false);
    b.anim->play("lean");
    b.tick(0.05f);
    EXPECT_NEAR(b.yaw(b.spine), 70, 1e-3);
    EXPECT_NEAR(b.yaw(b.shoulderL), 30, 1e-2);
    lean->removeMixingTransform(b.spine->transform());
    b.tick(0.05f);
    EXPECT_NEAR(b.yaw(b.shoulderL), 80, 1e-3) << "without mixing transforms every bone of the clip";
}

TEST(Animation, WeightBelowOneBlendsWithTheRestPoseAndStoppedBonesHold) {
    Body b;
    b.leg->transform().setLocalRotation(Quat::euler(0, 20, 0));
    b.leg->transform().setLocalPosition({0.2f, 0, 0});
    auto c = std::make_shared<AnimationClip>(*holdClip("kick", {{"LegL", 80}}));
    c->curves[0].position.push_back({0, Vec3{0.2f, 0.5f, 0}});
    b.anim->addClip(c);
    b.anim->blend("kick", 0.5f, 0);
    b.tick(0.05f);
    EXPECT_NEAR(b.yaw(b.leg), 50, 1e-2) << "half way from the rest pose";
    EXPECT_NEAR(b.leg->transform().localPosition().y, 0.25f, 1e-5);
    EXPECT_NEAR(b.yaw(b.spine), 0, 1e-5) << "a bone no clip names is left alone";

    b.anim->stop();
    b.leg->transform().setLocalRotation(Quat::euler(0, -40, 0));
    b.tick(0.05f);
    EXPECT_NEAR(b.yaw(b.leg), -40, 1e-3) << "with nothing playing the player writes nothing";
}

TEST(Animation, DefaultClipPlaysWhenEnabledAndNamesTheCurrentClip) {
    Engine engine;
    GameObject* bot = engine.createObject("Bot");
    bot->setActive(false);
    engine.createObject("LegL", bot);
    Animation* anim = bot->addComponent<Animation>();
    anim->clip = holdClip("Run", {{"LegL", 45}});
    anim->clips = {holdClip("Walk", {{"LegL", 10}}), anim->clip};
    bot->setActive(true);
    EXPECT_EQ(anim->clipCount(), 2u) << "the default clip is not held twice";
    EXPECT_TRUE(anim->isPlaying("Run"));
    engine.tick(0.05f);
    EXPECT_NEAR(yawOf(bot->transform().find("LegL")->localRotation()), 45, 1e-3);

    // Making another clip the default one and playing it.
    anim->clip = anim->getClip("Walk");
    ASSERT_TRUE(anim->play());
    EXPECT_TRUE(anim->isPlaying("Walk"));
    EXPECT_FALSE(anim->isPlaying("Run"));
    EXPECT_EQ(anim->getClip("Nope"), nullptr);
    EXPECT_FALSE(anim->play("Nope"));
}

} // namespace
} // namespace brix::test
