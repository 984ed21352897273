/*
 * Checks the engine's frame and object life from outside: the order of callbacks, the fixed and
 * frame clocks, activation, destruction, lookup, per-engine storage and the transform tree. Tests
 * build their own Engine, give it recorder or probe components, call tick with a chosen delta and
 * compare what was seen. Recorders and the counting system write to one Trace kept in the engine's
 * locals, so the order of its strings is the order of calls across objects. Creation already logs
 * awake and onEnable, so a test that looks at a later phase clears the trace first.
 */
#include "Recorder.h"

#include <gtest/gtest.h>

#include <utility>

namespace brix::test {
namespace {

// Logs to the same Trace as the components, so one list shows where the system hooks fall between
// the component callbacks.
struct CountingSystem : EngineSystem {
    void beginFrame(Engine& e) override { e.local<Trace>().add("sys.beginFrame"); }
    void physicsStep(Engine& e, float) override { e.local<Trace>().add("sys.physics"); }
    void beforeGui(Engine& e) override { e.local<Trace>().add("sys.beforeGui"); }
    void endFrame(Engine& e) override { e.local<Trace>().add("sys.endFrame"); }
};

// Recorder that also runs two routines and requests a destruction, so that a single frame passes
// through update, routine steps, the end-of-frame step and deferred destruction.
class Order : public Recorder {
public:
    void start() override {
        // The base call logs the start entry. Step then runs to its first co_await inside
        // startRoutine, which puts routineFirst directly behind it, while End logs nothing until
        // the frame's end.
        Recorder::start();
        startRoutine(Step());
        startRoutine(End());
    }
    void update() override {
        Recorder::update();
        // The flag limits the request to the first update. By the second one the victim is gone
        // and the pointer must not be used again.
        if (!destroyed) {
            destroyed = true;
            // Requested during update, carried out at step 9.
            engine().destroy(victim);
        }
    }
    Routine Step() {
        t().add(id + ".routineFirst");
        for (;;) {
            co_await nextFrame();
            t().add(id + ".routine");
        }
    }
    Routine End() {
        for (;;) {
            co_await endOfFrame();
            t().add(id + ".endOfFrame");
        }
    }
    // Not owned. The test sets it before the first tick, and it is valid until the end of the
    // frame that carries out the destruction.
    GameObject* victim = nullptr;
    bool destroyed = false;
};

TEST(FrameOrder, OneFrameRunsTheDocumentedSteps) {
    Engine e;
    e.addSystem(std::make_unique<CountingSystem>());
    // Built detached so that the id is in place before attach brings the object to life; the awake
    // entry would otherwise be logged without it.
    std::unique_ptr<GameObject> o = e.makeDetached("o");
    Order* c = o->addComponent<Order>();
    c->id = "o";
    e.attach(std::move(o));
    // The victim joins after o, so within each phase its entry follows o's.
    c->victim = addRecorder(e, "v")->gameObject().ref().get();
    Trace& t = e.local<Trace>();
    t.events.clear();

    e.tick(0.02f); // exactly one fixed step
    // Both starts come before the first update. The victim is condemned in o.update and still gets
    // update, lateUpdate and onGUI; its onDisable and onDestroy come after the end-of-frame
    // routines and before the system's endFrame.
    std::vector<std::string> expected = {
        "sys.beginFrame", "sys.physics", // no fixedUpdate yet: nothing has started
        "o.start",        "o.routineFirst", "v.start",       "o.update",    "v.update",
        "o.lateUpdate",   "v.lateUpdate",   "sys.beforeGui", "o.onGUI",     "v.onGUI",
        "o.endOfFrame",   "v.onDisable",    "v.onDestroy",   "sys.endFrame"};
    EXPECT_EQ(t.events, expected);

    t.events.clear();
    e.tick(0.02f);
    // Now o has started, so the fixed step reaches it, before the system's physics hook. Its
    // nextFrame routine resumes between update and lateUpdate, and no entry of the victim is left.
    expected = {"sys.beginFrame", "o.fixedUpdate", "sys.physics", "o.update",     "o.routine",
                "o.lateUpdate",   "sys.beforeGui", "o.onGUI",     "o.endOfFrame", "sys.endFrame"};
    EXPECT_EQ(t.events, expected);
}

TEST(FrameOrder, FixedStepsFollowScaledTime) {
    Engine e;
    addRecorder(e, "r");
    e.tick(0.01f); // start happens; no fixed step yet (0.01 < 0.02)
    // The trace is not cleared in this test, so the counts are running totals and an unchanged
    // number means no step ran.
    auto fixedCount = [&] { return e.local<Trace>().count("r.fixedUpdate"); };
    EXPECT_EQ(fixedCount(), 0u);
    e.tick(0.05f); // accumulator 0.06: three fixed steps
    EXPECT_EQ(fixedCount(), 3u);
    // A scale of zero adds nothing to the accumulator, so the 0.05 of this frame is not saved up
    // for later either.
    e.time().timeScale = 0.0f;
    e.tick(0.05f);
    EXPECT_EQ(fixedCount(), 3u) << "no fixed steps while time is stopped";
    // At double speed a frame of 0.02 brings 0.04 of game time, which is two steps: the total goes
    // from 3 to 5.
    e.time().timeScale = 2.0f;
    e.tick(0.02f);
    EXPECT_EQ(fixedCount(), 5u);
    e.time().timeScale = 1.0f;
    e.tick(10.0f); // a long frame catches up at most maximumDeltaTime
    // Sixteen steps of 0.02 use 0.32 seconds. Of the ten seconds asked for, the rest is dropped,
    // not carried into later frames.
    EXPECT_EQ(fixedCount(), 5u + 16u);
}

// Reads the same deltaTime field from both callbacks, to show that its value depends on who is
// asking.
class DeltaProbe : public Component {
public:
    // The start value of -1 is one that no tick gives, so a callback that never ran fails the
    // comparison.
    float fixedDelta = -1, frameDelta = -1;
    void fixedUpdate() override { fixedDelta = time().deltaTime; }
    void update() override { frameDelta = time().deltaTime; }
};

TEST(FrameOrder, DeltaTimeIsTheFixedStepInsideFixedUpdate) {
    Engine e;
    DeltaProbe* p = e.createObject("p")->addComponent<DeltaProbe>();
    // Two frames are needed: in the first, the fixed steps run before the component has started,
    // so fixedDelta would still be -1 after it.
    e.tick(0.05f);
    e.tick(0.05f);
    EXPECT_FLOAT_EQ(p->fixedDelta, 0.02f);
    EXPECT_FLOAT_EQ(p->frameDelta, 0.05f);
}

// Keeps the clock reading of each fixed step in order, but only the latest reading of the frame
// update.
class ClockProbe : public Component {
public:
    std::vector<double> fixedTimes;
    double frameTime = -1;
    void fixedUpdate() override { fixedTimes.push_back(time().time); }
    void update() override { frameTime = time().time; }
};

TEST(FrameOrder, TimeInsideFixedUpdateIsTheFixedClock) {
    Engine e;
    ClockProbe* p = e.createObject("p")->addComponent<ClockProbe>();
    e.tick(0.01f); // starts; no fixed step yet
    e.tick(0.05f); // three fixed steps, at 0.02, 0.04 and 0.06
    // Stops the test on a wrong count, because the loop below indexes three entries.
    ASSERT_EQ(p->fixedTimes.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(p->fixedTimes[i], 0.02 * double(i + 1), 1e-6) << "step " << i;
    // The frame time is the sum of both ticks, 0.01 + 0.05. The last fixed step left the same
    // number on the clock, so this comparison rests on the two meeting at 0.06.
    EXPECT_NEAR(p->frameTime, 0.06, 1e-6) << "the frame reads the frame's time again";
}

TEST(FrameOrder, MaximumDeltaTimeCapsTheFrameClockLikeTheFixedSteps) {
    Engine e;
    ClockProbe* p = e.createObject("p")->addComponent<ClockProbe>();
    e.tick(0.02f);
    // Read from the engine, so the expectations follow the setting instead of repeating its
    // number.
    const double cap = e.time().maximumDeltaTime;
    // Taken after the starting frame, so that the difference below covers the long frame alone.
    const double before = e.time().time;
    e.tick(10.0f);
    EXPECT_FLOAT_EQ(e.time().deltaTime, float(cap));
    EXPECT_NEAR(e.time().time - before, cap, 1e-6);
    EXPECT_FLOAT_EQ(e.time().unscaledDeltaTime, 10.0f) << "real time is not capped";
    // The cap applies after scaling: 0.25 real seconds at a scale of 4 make 1.0, which is over the
    // limit although the real delta is shorter than the limit.
    e.time().timeScale = 4.0f;
    e.tick(0.25f); // one second of game time asked for, a third of it given
    EXPECT_FLOAT_EQ(e.time().deltaTime, float(cap));
    e.time().timeScale = 1.0f;
    // One second of ordinary frames after the two capped ones. Time that one clock had dropped and
    // the other kept would still show as a gap here.
    for (int i = 0; i < 50; ++i)
        e.tick(0.02f);
    // The two clocks stay together: the fixed clock is at most one step behind the frame's.
    EXPECT_NEAR(e.time().time - e.time().fixedTime, 0.0, e.time().fixedDeltaTime + 1e-6);
    // Inside fixedUpdate the general time is the fixed clock, so the last recorded value has to
    // equal fixedTime.
    EXPECT_NEAR(p->fixedTimes.back(), e.time().fixedTime, 1e-9);
}

TEST(Lifecycle, AwakeAndOnEnableAtCreationStartBeforeFirstUpdate) {
    Engine e;
    Trace& t = e.local<Trace>();
    addRecorder(e, "a");
    // Checked with no tick in between: both callbacks run while the object is being added.
    EXPECT_EQ(t.events, (std::vector<std::string>{"a.awake", "a.onEnable"}));
    e.tick(0.01f);
    // The tick of 0.01 is shorter than a fixed step, which is why no fixedUpdate entry is
    // expected.
    EXPECT_EQ(t.with("a."), (std::vector<std::string>{"a.awake", "a.onEnable", "a.start", "a.update",
                                                      "a.lateUpdate", "a.onGUI"}));
}

// Creates another object in the middle of the update pass, the moment at which the list being
// walked grows.
class Spawner : public Recorder {
public:
    void update() override {
        Recorder::update();
        // The pointer doubles as the flag that keeps this to a single child.
        if (!spawned) spawned = addRecorder(engine(), "child");
    }
    Recorder* spawned = nullptr;
};

TEST(Lifecycle, ObjectMadeDuringUpdateStartsNextFrame) {
    Engine e;
    std::unique_ptr<GameObject> o = e.makeDetached("s");
    o->addComponent<Spawner>()->id = "s";
    e.attach(std::move(o));
    Trace& t = e.local<Trace>();
    e.tick(0.01f);
    // The child is awake and enabled at once, but this frame's start phase is already over, so it
    // gets neither start nor update until the next tick.
    EXPECT_EQ(t.with("child."), (std::vector<std::string>{"child.awake", "child.onEnable"}));
    e.tick(0.01f);
    auto c = t.with("child.");
    ASSERT_GE(c.size(), 4u);
    // The trace still holds awake and onEnable at indexes 0 and 1, so index 2 is the first thing
    // the second frame did to the child.
    EXPECT_EQ(c[2], "child.start");
    EXPECT_EQ(c[3], "child.update");
}

TEST(Lifecycle, DisabledComponentIsAwokenButNotEnabledOrStarted) {
    Engine e;
    std::unique_ptr<GameObject> o = e.makeDetached("d");
    Recorder* r = o->addComponent<Recorder>();
    r->id = "d";
    // Switched off while still detached, so attaching awakens the component without ever enabling
    // it.
    r->setEnabled(false);
    e.attach(std::move(o));
    Trace& t = e.local<Trace>();
    e.tick(0.01f);
    EXPECT_EQ(t.with("d."), (std::vector<std::string>{"d.awake"}));
    r->setEnabled(true);
    e.tick(0.01f);
    // Start was only put off: it comes in the first frame in which the component is enabled. Awake
    // is not repeated. A fixed step that falls due in this frame passes the component by, since it
    // comes before start.
    EXPECT_EQ(t.with("d."), (std::vector<std::string>{"d.awake", "d.onEnable", "d.start", "d.update",
                                                      "d.lateUpdate", "d.onGUI"}));
    // Off and on with no tick between them. The counts below show that setEnabled calls onDisable
    // and onEnable directly and that start stays at one.
    r->setEnabled(false);
    r->setEnabled(true);
    EXPECT_EQ(t.count("d.start"), 1u);
    EXPECT_EQ(t.count("d.onDisable"), 1u);
    EXPECT_EQ(t.count("d.onEnable"), 2u);
}

TEST(Activation, DeactivationStopsUpdatesAndActivationDoesNotAwakeTwice) {
    Engine e;
    Recorder* parent = addRecorder(e, "p");
    // The child hangs under the parent, so it is switched through the parent without being touched
    // itself.
    Recorder* child = addRecorder(e, "c", &parent->gameObject());
    e.tick(0.01f);
    Trace& t = e.local<Trace>();
    t.events.clear();

    parent->gameObject().setActive(false);
    // The child keeps its own switch on and is inactive only through its parent. That is why
    // activating the parent alone brings it back below.
    EXPECT_FALSE(child->gameObject().activeInHierarchy());
    EXPECT_TRUE(child->gameObject().activeSelf());
    // The parent's callback comes before the child's, both here and on reactivation.
    EXPECT_EQ(t.events, (std::vector<std::string>{"p.onDisable", "c.onDisable"}));
    t.events.clear();
    e.tick(0.01f);
    EXPECT_TRUE(t.events.empty());

    parent->gameObject().setActive(true);
    EXPECT_EQ(t.events, (std::vector<std::string>{"p.onEnable", "c.onEnable"}));
    e.tick(0.01f);
    // The trace was cleared after the first frame, so a count of zero means that neither awake nor
    // start ran a second time.
    EXPECT_EQ(t.count("p.awake") + t.count("p.start"), 0u);
    EXPECT_EQ(t.count("c.update"), 1u);
}

// Enables a component further down the update order from inside its own update.
class Waker : public Recorder {
public:
    void update() override {
        Recorder::update();
        // The exchange empties the pointer before activating, so the wake-up happens once and a
        // later deactivation of the same object is not undone by the next update.
        if (wake) std::exchange(wake, nullptr)->gameObject().setActive(true);
    }
    Recorder* wake = nullptr;
};

// The update order is the order of joining, whatever was disabled, enabled or destroyed since:
// a component switched off and on keeps its place, one enabled during a pass further down runs
// in that pass, and the survivors of a destruction keep their places and their switches.
TEST(Activation, UpdatesKeepTheJoiningOrderThroughEnablingAndDestruction) {
    Engine e;
    Trace& t = e.local<Trace>();
    std::unique_ptr<GameObject> first = e.makeDetached("a");
    Waker* a = first->addComponent<Waker>();
    a->id = "a";
    e.attach(std::move(first));
    Recorder* b = addRecorder(e, "b");
    Recorder* c = addRecorder(e, "c");
    Recorder* d = addRecorder(e, "d");
    // Gets the starts over with, so that the passes measured below contain settled components.
    e.tick(0.01f);
    // Runs one frame and returns the ids that updated, in order. The suffix ".update" has 7
    // characters, so "a.update" gives "a", while "a.lateUpdate" ends in "eUpdate" and is left out.
    // The size test comes first because the subtraction would wrap around on shorter entries.
    auto updates = [&] {
        t.events.clear();
        e.tick(0.01f);
        std::vector<std::string> u;
        for (const std::string& ev : t.events)
            if (ev.size() > 7 && ev.compare(ev.size() - 7, 7, ".update") == 0) u.push_back(ev.substr(0, ev.size() - 7));
        return u;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(updates(), (Names{"a", "b", "c", "d"}));

    // The two ways of leaving the pass, through the object and through the component, must both
    // keep the place reserved.
    b->gameObject().setActive(false);
    c->setEnabled(false);
    EXPECT_EQ(updates(), (Names{"a", "d"}));
    c->setEnabled(true);
    b->gameObject().setActive(true);
    EXPECT_EQ(updates(), (Names{"a", "b", "c", "d"})) << "back in their places, not at the end";

    // The object is inactive when the pass begins. The first component wakes it, and its place is
    // further down, so it still gets its turn in that pass.
    c->gameObject().setActive(false);
    a->wake = c;
    EXPECT_EQ(updates(), (Names{"a", "b", "c", "d"})) << "woken by a earlier in the same pass";

    // The condemned object updates once more and is gone from the following pass. The other one,
    // d, is merely inactive and comes back later.
    e.destroy(&b->gameObject());
    d->gameObject().setActive(false);
    EXPECT_EQ(updates(), (Names{"a", "b", "c"})) << "destruction waits for the frame's end";
    EXPECT_EQ(updates(), (Names{"a", "c"}));
    // Joins behind the survivors. The extra tick starts it before the next measurement.
    Recorder* f = addRecorder(e, "f");
    e.tick(0.01f);
    // With b gone, d may sit at a different position than the one it joined at. Its switch has to
    // act on d itself, not on whatever now stands at the old position.
    d->gameObject().setActive(true);
    c->gameObject().setActive(false);
    EXPECT_EQ(updates(), (Names{"a", "d", "f"})) << "switches after the list closed up reach the right ones";

    // One destruction among many leaves its place empty for a while; the others keep theirs.
    std::vector<Recorder*> more;
    // Eight more join behind f, so more[1] is h and more[4] is k.
    for (const char* id : {"g", "h", "i", "j", "k", "l", "m", "n"})
        more.push_back(addRecorder(e, id));
    e.tick(0.01f);
    e.destroy(&more[1]->gameObject());
    e.tick(0.01f);
    // k joined behind the removed h, so a switch that counted positions wrongly would hit a
    // neighbour such as j or l. The expected list lacks exactly h and k.
    more[4]->setEnabled(false);
    c->gameObject().setActive(true);
    EXPECT_EQ(updates(), (Names{"a", "c", "d", "f", "g", "i", "j", "l", "m", "n"}));
    (void)f;
}

TEST(Activation, InactiveAtCreationIsAwokenOnFirstActivation) {
    Engine e;
    Trace& t = e.local<Trace>();
    // The last argument creates the object inactive, and awake is held back along with onEnable.
    Recorder* r = addRecorder(e, "i", nullptr, false);
    e.tick(0.01f);
    EXPECT_TRUE(t.with("i.").empty());
    Recorder* under = addRecorder(e, "u", &r->gameObject());
    EXPECT_TRUE(t.with("u.").empty()) << "a child of an inactive parent waits too";
    r->gameObject().setActive(true);
    // One activation brings both to life. The parent finishes awake and onEnable before the child
    // gets either.
    EXPECT_EQ(t.events, (std::vector<std::string>{"i.awake", "i.onEnable", "u.awake", "u.onEnable"}));
    (void)under;
}

TEST(Destruction, DeferredToTheEndOfTheFrameWithHandlesEmptyAfter) {
    Engine e;
    Recorder* parent = addRecorder(e, "p");
    Recorder* child = addRecorder(e, "c", &parent->gameObject());
    // The raw pointers dangle once the frame has ended; the handles are what can still be asked
    // afterwards.
    ObjectRef pref = parent->gameObject().ref();
    ComponentRef<Recorder> cref(child);
    e.tick(0.01f);
    Trace& t = e.local<Trace>();
    t.events.clear();

    e.destroy(&parent->gameObject());
    EXPECT_TRUE(pref) << "still there until step 9";
    // The request calls nothing by itself: onDisable and onDestroy wait for the frame's end as
    // well.
    EXPECT_TRUE(t.events.empty());
    e.tick(0.01f);
    EXPECT_FALSE(pref);
    EXPECT_FALSE(cref);
    // The two ticks of 0.01 add up to one fixed step of 0.02, hence the fixedUpdate entry. The
    // condemned object goes through the whole frame before it is taken down.
    EXPECT_EQ(t.with("p."), (std::vector<std::string>{"p.fixedUpdate", "p.update", "p.lateUpdate", "p.onGUI",
                                                      "p.onDisable", "p.onDestroy"}));
    // The child goes with its parent, and its onDestroy runs once, not a second time for itself.
    EXPECT_EQ(t.count("c.onDestroy"), 1u);
    EXPECT_EQ(e.find("p"), nullptr);

    // A new object in the freed slot does not revive the old handle.
    addRecorder(e, "n");
    EXPECT_FALSE(pref);
}

TEST(Destruction, DelayedDestructionUsesScaledTime) {
    Engine e;
    Recorder* r = addRecorder(e, "d");
    ObjectRef ref = r->gameObject().ref();
    e.destroy(&r->gameObject(), 0.1f);
    // Four frames bring the clock to 0.08, short of the delay of 0.1. The fifth reaches it, and
    // the object goes in that same frame.
    for (int i = 0; i < 4; ++i)
        e.tick(0.02f);
    EXPECT_TRUE(ref);
    e.tick(0.02f);
    EXPECT_FALSE(ref);
}

TEST(Destruction, ComponentAloneAndImmediate) {
    Engine e;
    Recorder* r = addRecorder(e, "r");
    GameObject* o = &r->gameObject();
    // A second component of the same type, which shows below that the request takes one component
    // and not the object or the type.
    Recorder* second = o->addComponent<Recorder>();
    second->id = "r2";
    ComponentRef<Recorder> ref(r);
    e.destroy(r);
    e.tick(0.01f);
    EXPECT_FALSE(ref);
    // The lookup returned the first match before; with that one gone the second takes its place.
    EXPECT_EQ(o->getComponent<Recorder>(), second);
    e.destroyImmediate(o);
    // Checked before the next tick: the immediate form has called onDestroy by the time it
    // returns.
    EXPECT_EQ(e.local<Trace>().count("r2.onDestroy"), 1u);
    e.tick(0.01f); // nothing dangles in the frame lists
}

// Destroys its own object from inside its update, while the engine is still walking the update
// list.
class SelfDestroyer : public Component {
public:
    void update() override {
        engine().destroyImmediate(&gameObject());
        // Writes to a member after the destruction, so the component's memory has to last until
        // its update has returned.
        ++updates;
    }
    int updates = 0;
};

TEST(Destruction, ImmediateDestructionDuringUpdateIsSafe) {
    Engine e;
    e.createObject("a")->addComponent<SelfDestroyer>();
    // Gives the pass a second entry to go on to after the first has removed itself.
    e.createObject("b")->addComponent<SelfDestroyer>();
    e.tick(0.01f);
    // Walks the frame lists once more with both objects gone.
    e.tick(0.01f);
    EXPECT_TRUE(e.roots().empty());
}

TEST(Queries, ByTagNamePathAndType) {
    Engine e;
    GameObject* net = e.createObject("Network");
    net->setTag("Network");
    GameObject* hud = e.createObject("HUD");
    GameObject* panel = e.createObject("Panel", hud);
    Recorder* r = addRecorder(e, "Button", panel);
    // Shares its tag with one visible object and its component type with another but is inactive,
    // so each query below shows whether it passes over inactive objects.
    GameObject* hidden = e.createObject("Hidden");
    hidden->setTag("Network");
    hidden->addComponent<Recorder>();
    hidden->setActive(false);

    EXPECT_EQ(e.findWithTag("Network"), net);
    EXPECT_EQ(e.findObjectsWithTag("Network").size(), 1u) << "inactive objects are not found by tag";
    // A bare name is found at any depth, while a name with a slash is followed from a root.
    EXPECT_EQ(e.find("Button"), &r->gameObject());
    EXPECT_EQ(e.find("HUD/Panel/Button"), &r->gameObject());
    EXPECT_EQ(e.find("/HUD/Panel"), panel);
    EXPECT_EQ(e.find("Panel/Button"), nullptr) << "a path starts at a root";
    EXPECT_EQ(e.find("Hidden"), nullptr);
    EXPECT_EQ(e.findObjectsOfType<Recorder>().size(), 1u);
    // The flag includes inactive objects and so brings in the hidden one.
    EXPECT_EQ(e.findObjectsOfType<Recorder>(true).size(), 2u);
    EXPECT_EQ(hud->getComponentInChildren<Recorder>(), r);
    // The upward search begins at the object itself, not at its parent.
    EXPECT_EQ(r->gameObject().getComponentInParent<Recorder>(), r);
    // On a transform the path is relative and leaves out the starting object's own name.
    EXPECT_EQ(hud->transform().find("Panel/Button"), &r->transform());
}

struct Counter {
    int value = 0;
};

TEST(Locals, EachEngineHasItsOwn) {
    Engine a, b;
    a.local<Counter>().value = 5;
    EXPECT_EQ(b.local<Counter>().value, 0);
    EXPECT_EQ(a.local<Counter>().value, 5);
    // findLocal only looks, whereas local makes the value on first use. Nothing has asked this
    // engine for a Trace, so the answer is null.
    EXPECT_EQ(b.findLocal<Trace>(), nullptr);
}

// Each N is a type of its own, and the default value N tells which one was freshly made.
template <int N> struct Slot { int value = N; };
template <int N> struct NumberedSystem : EngineSystem {};

TEST(Locals, SlotsAndSystemsOfManyTypesStayApart) {
    Engine a, b;
    // The two engines first meet the types in different orders, so storage numbered by type must
    // not assume that an engine has used all the lower numbers.
    a.local<Slot<1>>().value = 10;
    b.local<Slot<2>>().value = 20;
    a.local<Slot<3>>().value = 30; // a slot number b has never used
    EXPECT_EQ(a.findLocal<Slot<2>>(), nullptr) << "asked for in another engine only";
    EXPECT_EQ(b.findLocal<Slot<3>>(), nullptr);
    EXPECT_EQ(b.local<Slot<1>>().value, 1) << "made fresh in each engine";
    EXPECT_EQ(a.local<Slot<1>>().value, 10);
    EXPECT_EQ(a.local<Slot<3>>().value, 30);
    ASSERT_NE(b.findLocal<Slot<2>>(), nullptr);
    EXPECT_EQ(b.findLocal<Slot<2>>()->value, 20);

    // The engine takes ownership, and the returned reference is the very object that system finds
    // later.
    auto& s1 = a.addSystem(std::make_unique<NumberedSystem<1>>());
    b.addSystem(std::make_unique<NumberedSystem<2>>());
    EXPECT_EQ(a.system<NumberedSystem<1>>(), &s1);
    EXPECT_EQ(a.system<NumberedSystem<2>>(), nullptr);
    EXPECT_EQ(b.system<NumberedSystem<1>>(), nullptr);
    EXPECT_EQ(a.system<NumberedSystem<3>>(), nullptr) << "a type never added anywhere";
}

TEST(TransformTree, WorldValuesDeriveThroughParents) {
    Engine e;
    GameObject* p = e.createObject("p");
    GameObject* c = e.createObject("c", p);
    p->transform().setLocalPosition({10, 0, 0});
    p->transform().setLocalRotation(Quat::euler(0, 90, 0));
    p->transform().setLocalScale({2, 2, 2});
    c->transform().setLocalPosition({0, 0, 1});
    // The local point (0, 0, 1) is scaled to (0, 0, 2), turned by the 90 degree yaw to (2, 0, 0),
    // then moved by the parent's 10 to (12, 0, 0).
    Vec3 w = c->transform().position();
    EXPECT_NEAR(w.x, 12.0f, 1e-5f);
    EXPECT_NEAR(w.z, 0.0f, 1e-5f);
    c->transform().setPosition({10, 5, 0});
    // Setting a world position works backwards through the parent: (10, 5, 0) less (10, 0, 0)
    // leaves a height of 5, and the scale of 2 halves it to 2.5.
    EXPECT_NEAR(c->transform().localPosition().y, 2.5f, 1e-5f);
    // Re-parenting keeps the world placement.
    c->setParent(nullptr);
    EXPECT_NEAR(c->transform().position().y, 5.0f, 1e-5f);
    EXPECT_EQ(e.roots().size(), 2u);
    // Never a cycle.
    p->setParent(c);
    c->setParent(p);
    EXPECT_EQ(c->parent(), nullptr);
}

TEST(TransformTree, ReparentingOutsideTheRunningSceneIsRefused) {
    // Each case builds its own pair, because the forbidden states differ in how the objects come
    // about.
    struct Case {
        const char* what;
        // Makes the object to move and the parent to move it under (`hold` keeps a detached tree).
        std::function<std::pair<GameObject*, GameObject*>(Engine&, std::unique_ptr<GameObject>&)> make;
    };
    const Case cases[] = {
        {"a detached object",
         [](Engine& e, std::unique_ptr<GameObject>& hold) {
             hold = e.makeDetached("loose");
             return std::pair{hold.get(), e.createObject("p")};
         }},
        {"a detached child, to the scene's top",
         [](Engine& e, std::unique_ptr<GameObject>& hold) {
             hold = e.makeDetached("loose");
             // The child belongs to the detached tree from here on, so the plain pointer is good
             // for as long as hold keeps that tree.
             GameObject* child = hold->adoptDetachedChild(e.makeDetached("child"));
             // A null parent asks for the top of the scene. The cast gives the pair the pointer
             // type that a bare nullptr would not.
             return std::pair{child, static_cast<GameObject*>(nullptr)};
         }},
        {"an object destroyed at once",
         [](Engine& e, std::unique_ptr<GameObject>&) {
             GameObject* o = e.createObject("gone", e.createObject("old"));
             e.destroyImmediate(o);
             // The destroyed object is handed back and still read by the loop, so its memory must
             // last beyond the call that destroyed it.
             return std::pair{o, e.createObject("p")};
         }},
        {"under a detached parent",
         [](Engine& e, std::unique_ptr<GameObject>& hold) {
             hold = e.makeDetached("loose");
             return std::pair{e.createObject("o"), hold.get()};
         }},
        {"under a parent destroyed at once",
         [](Engine& e, std::unique_ptr<GameObject>&) {
             GameObject* p = e.createObject("p");
             e.destroyImmediate(p);
             return std::pair{e.createObject("o"), p};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new engine for each case, so exactly one logged error belongs to the one refused move.
        Engine e;
        addRecorder(e, "r");
        // Declared after the engine and therefore destroyed before it, along with the detached
        // tree.
        std::unique_ptr<GameObject> hold;
        auto [obj, newParent] = c.make(e, hold);
        // Parent, root count and child count are taken after the setup and before the attempt, so
        // that any partial move shows as a difference.
        GameObject* oldParent = obj->parent();
        const size_t roots = e.roots().size();
        // The children are counted only for a parent that exists and is alive; the check after the
        // move has the same condition.
        const size_t children = newParent && !newParent->isDestroyed() ? newParent->childCount() : 0;
        obj->setParent(newParent);
        EXPECT_EQ(e.log().errors().size(), 1u);
        EXPECT_TRUE(e.log().contains("Cannot move '"));
        EXPECT_EQ(obj->parent(), oldParent);
        EXPECT_EQ(e.roots().size(), roots);
        if (newParent && !newParent->isDestroyed()) {
            EXPECT_EQ(newParent->childCount(), children);
        }
        // Two full frames after the refusal: the bystander updates in both, so the refused move
        // has not upset the frame loop.
        e.tick(0.02f);
        e.tick(0.02f);
        EXPECT_EQ(e.local<Trace>().count("r.update"), 2u);
    }
}

} // namespace
} // namespace brix::test
