// The loading countdown and the timed dialogue that outlives scene loads, one per client
// program.
#include "match/CountDown.h"
#include "match/TimeShow.h"
#include "support/Harness.h"
#include "support/TempDataDir.h"

#include <gtest/gtest.h>

namespace brix::test {
namespace {

TEST(LoadingCountdown, CountsDownBySecondsOfGameTimeFromWhenItStarts) {
    Harness h;
    // CountDown has to put the scale back to 1 when it starts, or its seconds would pass at half
    // speed.
    h.engine(0).time().timeScale = 0.5f; // left slowed by the scene before
    ASSERT_TRUE(h.addSceneText(0, R"({"objects": [{"name": "Label", "components": [
        {"type": "Text"}, {"type": "CountDown", "timeLeft": 3, "countdown": "Label"}]}]})"));
    const Text* label = h.component<Text>(0, "Label");
    h.step();
    EXPECT_FLOAT_EQ(h.engine(0).time().timeScale, 1.0f);
    EXPECT_EQ(label->text, "Please wait few seconds :) Assets is loading ... 3");
    // Whole seconds are shown: after 2.5 s two have gone from 3, leaving 1; after 4.5 s four have
    // gone, leaving -1.
    h.stepSeconds(2.5);
    EXPECT_EQ(label->text, "Please wait few seconds :) Assets is loading ... 1");
    h.stepSeconds(2.0);
    EXPECT_EQ(label->text, "Please wait few seconds :) Assets is loading ... -1") << "it goes on below zero";
}

// Two scenes that each bring a timed dialogue.
struct TimedDialogue : ::testing::Test {
    // Declared before the harness so that it is destroyed after it, and the files outlive the
    // engines that load from them.
    TempDataDir data{"brix-timeshow"};
    std::unique_ptr<Harness> h;
    void SetUp() override {
        // Both scenes hold the same Timer, so each also gets an object named after itself; finding
        // that object is how a test knows which scene is in.
        for (const char* scene : {"First", "Second"})
            data.write(std::string("scenes/") + scene + ".json",
                       std::string(R"({"objects": [{"name": "Timer", "components": [
                 {"type": "TimeShow", "Dialogue": "Timer/Dialogue"}],
                 "children": [{"name": "Dialogue", "active": false}]},
               {"name": ")") +
                           scene + R"("}]})");
        // The harness is pointed at this directory, so the layer table has to be written here as
        // well.
        data.write("physics/layers.json",
                   R"({"layers": ["Default", "IgnoreRaycast"], "ignoreRaycast": "IgnoreRaycast"})");
        Harness::Options o;
        o.clients = 2;
        o.dataDir = data.path();
        h = std::make_unique<Harness>(o);
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(h->loadScene(i, "First"));
        // Lets each TimeShow start, since the tests look at the running instance straight away.
        h->step();
    }
    // Looks the instance up afresh at each call and gives null when there is none, so a test can
    // call it inside a waiting loop.
    GameObject* dialogue(int i) {
        TimeShow* t = TimeShow::instance(h->engine(i));
        return t ? t->Dialogue.get() : nullptr;
    }
};

TEST_F(TimedDialogue, ASecondOneInALaterSceneRemovesItselfAndTheFirstKeepsCounting) {
    TimeShow* first = TimeShow::instance(h->engine(0));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->started);
    EXPECT_NE(TimeShow::instance(h->engine(1)), first) << "one for each client program";
    h->stepSeconds(10.0);
    const float seconds = first->Seconds;
    ASSERT_TRUE(h->loadScene(0, "Second"));
    // In these steps the second scene's TimeShow finds one already there and removes itself.
    // Client 0 logs that once; client 1 loaded no second scene and logs nothing.
    h->step(2);
    EXPECT_NE(h->find(0, "Second"), nullptr) << "the new scene is in";
    EXPECT_EQ(TimeShow::instance(h->engine(0)), first) << "the first outlived the load";
    EXPECT_EQ(h->engine(0).findObjectsOfType<TimeShow>(true).size(), 1u);
    EXPECT_EQ(h->log(0).count("Desotyr Me"), 1u);
    EXPECT_EQ(h->log(1).count("Desotyr Me"), 0u);
    h->stepSeconds(5.0);
    // The wide tolerance takes in the steps spent on the load, between reading the seconds and the
    // five-second run.
    EXPECT_NEAR(first->Seconds, seconds - 5.0f, 1.0f) << "still counting";
}

TEST_F(TimedDialogue, TheDialogueShowsAboutAMinuteAfterStartAndAgainAMinuteAfterItIsHidden) {
    TimeShow* t = TimeShow::instance(h->engine(0));
    const double start = h->engine(0).time().time;
    ASSERT_TRUE(h->stepUntil([&] { return dialogue(0)->activeSelf(); }, 4000));
    // The first wait is a second shorter than the later ones, which run from the reset made by
    // HideDialogue.
    EXPECT_NEAR(h->engine(0).time().time - start, 59.0, 0.1);
    EXPECT_TRUE(t->Show);
    // The clock stands while it is shown.
    const float ms = t->MiliSeconds;
    // The later comparison is exact on purpose: a single tick in these three seconds would change
    // the value.
    h->stepSeconds(3.0);
    EXPECT_EQ(t->MiliSeconds, ms);
    // Hiding does three things together: it switches the object off, clears Show so the clock runs
    // again, and puts Minutes back to its default for the next round.
    t->HideDialogue();
    EXPECT_FALSE(dialogue(0)->activeSelf());
    EXPECT_FALSE(t->Show);
    EXPECT_EQ(t->Minutes, t->DefaultMinutes);
    const double hidden = h->engine(0).time().time;
    ASSERT_TRUE(h->stepUntil([&] { return dialogue(0)->activeSelf(); }, 4000));
    EXPECT_NEAR(h->engine(0).time().time - hidden, 60.0, 0.1);
}

} // namespace
} // namespace brix::test
