/*
 * Checks the volume, place and lifetime of sounds played through Audio, then the small timed
 * components that hide, destroy or reveal objects or play a sound. Sounds are judged by the object
 * a play call returns and by the engine's AudioLog. The timing tests advance a Harness in
 * simulated time and look shortly before and shortly after the due moment, holding an ObjectRef
 * where the object may vanish in between.
 */
#include "platform/audio/AudioLog.h"
#include "platform/audio/AudioSource.h"
#include "support/Harness.h"
#include "util/Audio.h"
#include "util/DisableAfterXSeconds.h"
#include "util/TimedObjects.h"

#include <gtest/gtest.h>

namespace brix::test {
namespace {

AudioClipRef clip(const std::string& name, float length) {
    return std::make_shared<AudioClip>(AudioClip{name, length});
}

struct AudioTest : ::testing::Test {
    // Members initialise in declaration order: e needs h, and audio needs e, so the harness must
    // stay first.
    Harness h;
    Engine& e = h.engine(0);
    Audio* audio = e.createObject("Audio")->addComponent<Audio>();
    float volumeOf(GameObject* o) { return o->getComponent<AudioSource>()->volume; }
};

TEST_F(AudioTest, VolumeRules) {
    EXPECT_EQ(Audio::instance(e), audio);
    struct Case {
        float max;
        int form; // 0: PlaySound, 1: PlaySound ignoring the maximum, 2: PlaySoundLoop
        float volume, expected;
    };
    // Plain sounds are expected within 0 and max, so -1 gives 0. Loops have a further ceiling of
    // 0.5: 0.9 gives 0.5 under a max of 1, but 0.2 under a max of 0.2.
    const Case cases[] = {
        {0.5f, 0, 0.9f, 0.5f}, {0.5f, 0, 0.3f, 0.3f}, {0.5f, 0, -1.0f, 0.0f}, {1.0f, 2, 0.9f, 0.5f},
        {0.2f, 2, 0.9f, 0.2f}, {0.5f, 1, 0.9f, 0.9f}, {1.0f, 0, 0.9f, 0.9f},
    };
    for (const Case& c : cases) {
        audio->MaxAudioVolume = c.max;
        AudioClipRef a = clip("Shot", 1.0f);
        GameObject* o = c.form == 0   ? audio->PlaySound(a, c.volume, {1, 2, 3})
                        : c.form == 1 ? audio->PlaySound(a, c.volume, {1, 2, 3}, true)
                                      : audio->PlaySoundLoop(a, c.volume, {1, 2, 3});
        ASSERT_NE(o, nullptr);
        EXPECT_FLOAT_EQ(volumeOf(o), c.expected) << "form " << c.form << " max " << c.max;
        EXPECT_EQ(o->name(), "SOUND_Shot");
        EXPECT_EQ(o->transform().position(), (Vec3{1, 2, 3}));
        EXPECT_EQ(o->getComponent<AudioSource>()->loop, c.form == 2);
        EXPECT_TRUE(o->getComponent<AudioSource>()->isPlaying());
    }
}

TEST_F(AudioTest, MissingOrNamelessClipPlaysNothing) {
    // An unchanged root count shows that a refused clip leaves no silent sound object behind.
    size_t before = e.roots().size();
    EXPECT_EQ(audio->PlaySound(nullptr, 0.5f, {}), nullptr);
    EXPECT_EQ(audio->PlaySound(clip("", 1.0f), 0.5f, {}), nullptr);
    EXPECT_EQ(audio->PlaySoundLoop(nullptr, 0.5f, {}), nullptr);
    EXPECT_EQ(e.roots().size(), before);
    EXPECT_TRUE(e.local<AudioLog>().plays.empty());
}

TEST_F(AudioTest, OneShotObjectGoesATenthOfASecondAfterItsClipEnds) {
    // References are kept instead of pointers because the one-shot object is destroyed during the
    // test; its reference then tests false.
    ObjectRef shot = audio->PlaySound(clip("Shot", 1.0f), 0.5f, {})->ref();
    ObjectRef loop = audio->PlaySoundLoop(clip("Hum", 1.0f), 0.5f, {})->ref();
    // Its wait starts when it starts (the first frame's start step, at 0.02 s).
    h.stepSeconds(1.10);
    EXPECT_TRUE(shot);
    // The clip's 1.0 s plus 0.1 s, counted from 0.02 s, falls due at 1.12 s, between the checks at
    // 1.10 s and 1.14 s.
    h.stepSeconds(0.04);
    EXPECT_FALSE(shot);
    EXPECT_TRUE(loop) << "a looping sound lives until its scene ends";
    EXPECT_EQ(e.local<AudioLog>().count("Shot"), 1u);
}

TEST(TimedHelpers, DisableAfterSecondsCountsFromEachActivation) {
    Harness h;
    Engine& e = h.engine(0);
    GameObject* banner = e.createObject("Banner");
    auto* d = banner->addComponent<DisableAfterXSecondsV4>();
    EXPECT_FLOAT_EQ(d->lifeTime, 3.0f);
    EXPECT_FLOAT_EQ(DisableAfterXSecondsV1().lifeTime, 2.0f);
    EXPECT_FLOAT_EQ(DisableAfterXSecondsV3().lifeTime, 2.0f);
    d->lifeTime = 1.0f;
    h.stepSeconds(0.98);
    EXPECT_TRUE(banner->activeSelf());
    h.stepSeconds(0.06);
    EXPECT_FALSE(banner->activeSelf());
    h.stepSeconds(2.0);
    banner->setActive(true);
    h.stepSeconds(0.5);
    banner->setActive(false); // switched off early: the pending count is dropped
    banner->setActive(true);
    // By now 1.4 s have passed since the first of these activations, more than lifeTime, so
    // staying active proves the count restarted; the last check comes 1.1 s after the second one.
    h.stepSeconds(0.9);
    EXPECT_TRUE(banner->activeSelf()) << "a new activation starts the count again";
    h.stepSeconds(0.2);
    EXPECT_FALSE(banner->activeSelf());
}

TEST(TimedHelpers, ActivateDestroyAndWinSound) {
    Harness h;
    std::string err;
    ASSERT_TRUE(h.addSceneText(0, R"({"objects": [
        {"name": "Reveal", "components": [{"type": "activeGameObject", "timerobject": "Hidden", "time": 0.5}]},
        {"name": "Hidden", "active": false},
        {"name": "Temp", "components": [{"type": "DestroyAfterGD", "destroyAfter": 0.3}]},
        {"name": "Fanfare", "components": [{"type": "AudioSource"},
                                           {"type": "AudioWin", "audioWin": {"name": "Fanfare", "length": 1}}]}
    ]})",
                               &err))
        << err;
    Engine& e = h.engine(0);
    ObjectRef temp = h.find(0, "Temp")->ref();
    ObjectRef hidden;
    // Hidden starts inactive, so it is picked out by walking the objects; the dereferences below
    // rely on the walk reaching it.
    e.forEachObject([&](GameObject& o) {
        if (o.name() == "Hidden") hidden = o.ref();
    });
    EXPECT_FLOAT_EQ(DestroyAfterGD().destroyAfter, 15.0f);
    h.step();
    EXPECT_EQ(e.local<AudioLog>().count("Fanfare"), 1u);
    // Time is now 0.30 s. Temp's 0.3 s count from the first frame at 0.02 s, so it survives here
    // and is gone by 0.36 s; Hidden, with 0.5 s, is shown by 0.56 s.
    h.stepSeconds(0.28);
    EXPECT_TRUE(temp);
    EXPECT_FALSE(hidden->activeSelf());
    h.stepSeconds(0.06);
    EXPECT_FALSE(temp);
    h.stepSeconds(0.2);
    EXPECT_TRUE(hidden->activeSelf());
}

TEST(TimedHelpers, SoundOnAnimationStateAtTheMainCamera) {
    Harness h;
    Engine& e = h.engine(0);
    GameObject* cam = e.createObject("Camera");
    cam->setTag("MainCamera");
    cam->transform().setPosition({4, 5, 6});
    auto* s = e.createObject("Anim")->addComponent<PlaySoundScript>();
    s->soundClip = clip("Step", 0.2f);
    // No frame is stepped after the message, so the sound must be logged while the message is
    // handled. Anim is never positioned, which ties the logged 4, 5, 6 to the camera.
    s->gameObject().sendMessage("OnStateEnter");
    ASSERT_EQ(e.local<AudioLog>().plays.size(), 1u);
    EXPECT_EQ(e.local<AudioLog>().plays[0].position, (Vec3{4, 5, 6}));
}

} // namespace
} // namespace brix::test
