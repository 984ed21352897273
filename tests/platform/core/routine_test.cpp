/*
 * Checks when routines resume, end and release their coroutine frames. A component starts routines
 * that log the frame number after each wait, while the fixture advances the engine by a fixed
 * delta, so every expected entry can be counted out by hand. Guards inside the coroutines set a
 * flag when a frame is destroyed, whether the routine finished, was stopped or lost its component.
 * The last part checks at compile time which predicates a wait accepts, and then that a captured
 * pointer is released.
 */
#include "Recorder.h"

#include <gtest/gtest.h>

namespace brix::test {
namespace {

// Sets a flag when the coroutine frame holding it is destroyed.
struct FrameGuard {
    // Must point to something that outlives the coroutine frame, since the destructor writes
    // through it.
    bool* released;
    ~FrameGuard() { *released = true; }
};

class Waiter : public Component {
public:
    std::vector<std::string> log;
    bool released = false;
    bool* releasedOut = &released; // points outside when the component itself goes away
    std::function<bool()> pred;
    RoutineHandle other;

    Routine Seconds(double s) {
        // A local of the coroutine, so it lives in its frame and goes with it, both at the normal
        // end and when the routine is stopped during the wait.
        FrameGuard g{&released};
        log.push_back("before");
        co_await wait(s);
        log.push_back("after@" + std::to_string(time().frameCount));
    }
    Routine Realtime(double s) {
        co_await waitRealtime(s);
        log.push_back("real@" + std::to_string(time().frameCount));
    }
    Routine Frames() {
        for (int i = 0; i < 3; ++i) {
            co_await nextFrame();
            log.push_back("frame@" + std::to_string(time().frameCount));
        }
    }
    Routine Until() {
        co_await waitUntil(pred);
        log.push_back("until@" + std::to_string(time().frameCount));
    }
    Routine After() {
        co_await waitFor(other);
        log.push_back("joined@" + std::to_string(time().frameCount));
    }
    Routine Forever() {
        FrameGuard g{releasedOut};
        for (;;)
            co_await nextFrame();
    }
    Routine SwitchOffSelf() {
        FrameGuard g{&released};
        co_await nextFrame();
        // Stops this routine, but it is running right now, so it carries on to the next co_await
        // and is not resumed from there.
        gameObject().setActive(false);
        log.push_back("ran on after switch-off");
        co_await nextFrame();
        log.push_back("never");
    }
};

struct RoutineTest : ::testing::Test {
    Engine e;
    Waiter* w = e.createObject("w")->addComponent<Waiter>();
    // The first tick is frame 1, so the number after the @ in a log entry is the count of ticks so
    // far.
    void frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i)
            e.tick(dt);
    }
};

TEST_F(RoutineTest, FirstStepRunsInsideStartRoutine) {
    w->startRoutine(w->Seconds(0.1));
    EXPECT_EQ(w->log, (std::vector<std::string>{"before"}));
}

TEST_F(RoutineTest, ScaledWaitEndsOnTheFrameTheTimeIsReached) {
    w->startRoutine(w->Seconds(0.1));
    // Four frames make 0.08 seconds; the fifth reaches 0.1.
    frames(4);
    EXPECT_EQ(w->log.size(), 1u);
    frames(1);
    EXPECT_EQ(w->log.back(), "after@5");
    EXPECT_TRUE(w->released) << "a finished routine's frame is destroyed";
}

TEST_F(RoutineTest, LongWaitAtFiftyFramesASecondEndsOnFrameFifty) {
    w->startRoutine(w->Seconds(1.0));
    // As a float, 0.02 is slightly below its decimal value, so fifty of them add up to just under
    // 1.0. The wait has to end on frame 50 all the same, not on 51.
    frames(49);
    EXPECT_EQ(w->log.size(), 1u);
    frames(1);
    EXPECT_EQ(w->log.back(), "after@50");
}

TEST_F(RoutineTest, ZeroWaitStillWaitsAFrame) {
    w->startRoutine(w->Seconds(0.0));
    EXPECT_EQ(w->log.size(), 1u);
    frames(1);
    EXPECT_EQ(w->log.back(), "after@1");
}

TEST_F(RoutineTest, TimeScaleStopsScaledWaitsButNotRealtimeOnes) {
    e.time().timeScale = 0.0f;
    w->startRoutine(w->Seconds(0.05));
    w->startRoutine(w->Realtime(0.05));
    frames(3);
    // Real time reaches 0.06 on the third frame and passes 0.05. Scaled time has not moved, and it
    // needs three more frames at normal speed, hence frame 6 below.
    EXPECT_EQ(w->log, (std::vector<std::string>{"before", "real@3"}));
    e.time().timeScale = 1.0f;
    frames(3);
    EXPECT_EQ(w->log.back(), "after@6");
}

TEST_F(RoutineTest, NextFrameAndPredicateAndJoin) {
    RoutineHandle frames3 = w->startRoutine(w->Frames());
    w->other = frames3;
    w->startRoutine(w->After());
    bool flag = false;
    w->pred = [&] { return flag; };
    w->startRoutine(w->Until());
    frames(2);
    // Set between frames 2 and 3, so the predicate is first found true on frame 3.
    flag = true;
    frames(2);
    // The join resumes in the same routine step in which the awaited routine ended.
    EXPECT_EQ(w->log, (std::vector<std::string>{"frame@1", "frame@2", "frame@3", "joined@3", "until@3"}));
    EXPECT_FALSE(w->isRoutineRunning(frames3));
}

TEST_F(RoutineTest, StopByHandleDestroysTheFrame) {
    RoutineHandle h = w->startRoutine(w->Forever());
    frames(2);
    EXPECT_TRUE(w->isRoutineRunning(h));
    // No tick follows: the frame is destroyed before the call returns.
    w->stopRoutine(h);
    EXPECT_TRUE(w->released);
    EXPECT_FALSE(w->isRoutineRunning(h));
    EXPECT_EQ(e.routines().count(), 0u);
}

TEST_F(RoutineTest, DestroyingTheComponentStopsItsRoutines) {
    // The component is gone after the tick, so its own flag could no longer be read.
    bool released = false;
    w->releasedOut = &released;
    w->startRoutine(w->Forever());
    e.destroy(w);
    frames(1);
    EXPECT_TRUE(released);
    EXPECT_EQ(e.routines().count(), 0u);
}

TEST_F(RoutineTest, SwitchingOffTheObjectFromInsideFinishesTheStepThenStops) {
    Engine& eng = e;
    bool* released = &w->released;
    w->startRoutine(w->SwitchOffSelf());
    frames(3);
    // The entry after the second co_await is missing although three frames have passed.
    EXPECT_EQ(w->log, (std::vector<std::string>{"ran on after switch-off"}));
    EXPECT_TRUE(*released);
    EXPECT_EQ(eng.routines().count(), 0u);
    // Reactivation does not resume it.
    w->gameObject().setActive(true);
    frames(2);
    EXPECT_EQ(w->log.size(), 1u);
}

TEST_F(RoutineTest, InactiveObjectCannotStartRoutines) {
    w->gameObject().setActive(false);
    RoutineHandle h = w->startRoutine(w->Forever());
    // The refusal shows as an empty handle and one logged error, with no routine left behind.
    EXPECT_FALSE(h);
    EXPECT_EQ(e.routines().count(), 0u);
    EXPECT_EQ(e.log().errors().size(), 1u);
}

TEST_F(RoutineTest, EndOfFrameRunsAfterTheGuiPass) {
    struct Gui : Component {
        std::vector<std::string>* out;
        void onGUI() override { out->push_back("gui"); }
        Routine Eof() {
            co_await endOfFrame();
            out->push_back("eof");
        }
    };
    Gui* g = e.createObject("g")->addComponent<Gui>();
    // Has to be set before the first tick, as both callbacks write through it.
    g->out = &w->log;
    g->startRoutine(g->Eof());
    frames(1);
    EXPECT_EQ(w->log, (std::vector<std::string>{"gui", "eof"}));
}

} // namespace
} // namespace brix::test

namespace brix::test {
namespace {

class Loader : public Component {
public:
    Routine WaitFor(std::shared_ptr<int> op) {
        // Captures the pointer by value, so the waiting routine shares ownership of the number.
        auto ready = [op] { return *op == 2; }; // named first: see Routine.h
        co_await waitUntil(ready);
    }
};

// A lambda written inside the co_await expression would have its captures destroyed twice when
// the routine dies while waiting; only a named predicate is taken.
template <class P>
concept WaitsOn = requires(P&& p) {
    // Forwarding keeps the kind of argument: with a reference type P the call gets a named object,
    // with a plain type a temporary.
    waitUntil(std::forward<P>(p));
};
inline auto namedPredicate = [] { return true; };
static_assert(WaitsOn<decltype(namedPredicate)&>);
static_assert(WaitsOn<const decltype(namedPredicate)&>);
static_assert(WaitsOn<std::function<bool()>&>);
static_assert(!WaitsOn<decltype(namedPredicate)>, "a temporary lambda must not compile");
static_assert(!WaitsOn<std::function<bool()>>, "a temporary function must not compile");
static_assert(!WaitsOn<int&>, "not a predicate");

TEST(RoutineCaptures, APredicateCaptureIsReleasedOnceWhenTheRoutineDies) {
    Engine e;
    // The predicate waits for 2, so it never comes true and the routine can only end by being
    // destroyed.
    auto op = std::make_shared<int>(1);
    Loader* l = e.createObject("l")->addComponent<Loader>();
    l->startRoutine(l->WaitFor(op));
    e.tick(0.02f);
    // The routine's copies are alive while it waits.
    EXPECT_GT(op.use_count(), 1);
    e.destroy(&l->gameObject());
    e.tick(0.02f);
    // Only the test's own pointer is left. A copy that was not released would keep the count
    // higher.
    EXPECT_EQ(op.use_count(), 1);
}

} // namespace
} // namespace brix::test
