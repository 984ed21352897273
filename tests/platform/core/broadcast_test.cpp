// Broadcasts reach only the objects that receive the message; they must deliver exactly what a
// walk over the whole tree delivers, in the same order, also when handlers change the scene
// while the broadcast runs. Random scenes are broadcast to twice, once through the engine and
// once by the plain walk, and the two traces must agree.
#include "Recorder.h"

#include <gtest/gtest.h>

#include <random>

namespace brix::test {
namespace {

// The plain walk: every object of the tree as it stood at the start, in tree order, reached when
// still there and active.
int walkBroadcast(Engine& e, GameObject* scope, const std::string& name, const Value& arg) {
    // Handlers run by the sends below can destroy objects, so the list holds refs that can be
    // tested later. The raw pointers in `stack` are good enough for the collecting loop, as no
    // handler runs until it is done.
    std::vector<ObjectRef> all;
    std::vector<GameObject*> stack;
    if (scope) {
        stack.push_back(scope);
    } else {
        // Pushed last to first so that the first root is popped first. With roots a, b the stack
        // holds b, a and a comes off the top.
        for (auto it = e.roots().rbegin(); it != e.roots().rend(); ++it)
            stack.push_back(it->get());
    }
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        all.emplace_back(o);
        // Reversed for the same reason as the roots. A child goes on top of its parent's later
        // siblings, so an object's whole subtree is listed before its next sibling.
        for (auto it = o->children().rbegin(); it != o->children().rend(); ++it)
            stack.push_back(it->get());
    }
    int reached = 0;
    // The ref is tested at the object's own turn, so one destroyed by an earlier handler is
    // skipped. Objects made or moved meanwhile leave `all` as it is: a new one gets no turn, a
    // moved one keeps its place.
    for (ObjectRef& r : all)
        if (r && r->sendMessage(name, arg)) ++reached;
    return reached;
}

// Kept in the engine through `local`, so a walked run and an indexed run each have their own copy,
// starting from these defaults.
struct Mode {
    bool walk = false; // broadcast by the plain walk instead of the engine
    // Broadcasts now running inside one another: 1 while a top-level one runs, 2 inside one that a
    // handler started.
    int depth = 0;
    // Numbers the objects made by handlers, so the same step gives the same name, such as "new0",
    // in both runs.
    int made = 0;
};

// Handlers that broadcast must come through here rather than call the engine, or a walked run
// would mix both ways of delivery.
void broadcast(Engine& e, GameObject* scope, const std::string& name) {
    Mode& m = e.local<Mode>();
    ++m.depth;
    bool any;
    if (m.walk)
        any = walkBroadcast(e, scope, name, {}) > 0;
    else if (scope)
        any = scope->broadcastMessage(name);
    else
        any = (e.broadcastAll(name), true);
    // The result is traced for a scoped broadcast alone. For a whole-tree one through the engine
    // `any` is simply set to true, so a trace line there could differ from the walk's even when
    // the deliveries agree.
    if (scope) e.local<Trace>().add(name + (any ? " reached someone" : " reached no one"));
    --m.depth;
}

// Writes object, component and message into the trace, as in "o3.Hear.Ping", so a wrong order
// shows up among objects and among the components of one object.
class Hear : public Component {
public:
    void Ping() { t("Ping"); }
    void Pong() { t("Pong"); }
    void t(const char* what) { engine().local<Trace>().add(gameObject().name() + ".Hear." + what); }
    // Ties the message names to the methods; a broadcast finds its receivers by these strings.
    static void describe(ComponentType<Hear>& t) {
        t.message("Ping", &Hear::Ping).message("Pong", &Hear::Pong);
    }
};

// A second receiver type, so that one object can answer a Ping twice and the order of its
// components can be checked.
class HearToo : public Component {
public:
    void Ping() { engine().local<Trace>().add(gameObject().name() + ".HearToo.Ping"); }
    static void describe(ComponentType<HearToo>& t) { t.message("Ping", &HearToo::Ping); }
};

// Registers no message, so an object that has just this component must not count as reached.
class Mute : public Component {};

// On "Ping", changes the scene at random (the same way in both engines, as their random sources
// and scenes are alike).
class Meddler : public Component {
public:
    void Ping() {
        Engine& e = engine();
        // Traced before the change, because the object picked below may be this one and may be
        // destroyed.
        e.local<Trace>().add(gameObject().name() + ".Meddler.Ping");
        std::vector<GameObject*> all;
        e.forEachObject([&](GameObject& o) { all.push_back(&o); });
        // The upper bound of `range` is exclusive, so the result is a valid index. Both runs must
        // draw the same numbers in the same order; a draw that depended on the mode would make
        // their scenes drift apart.
        GameObject* o = all[size_t(e.random().range(0, int(all.size())))];
        // Draws 0 to 8: cases 0 to 7 have one chance in nine each, and the default takes the
        // remaining 8.
        switch (e.random().range(0, 9)) {
        case 0:
            o->setActive(!o->activeSelf());
            break;
        case 1:
            o->addComponent<Hear>();
            break;
        case 2:
            // May remove the object whose handler is running, so nothing after the switch touches
            // this component.
            e.destroyImmediate(o);
            break;
        case 3: {
            // The second draw is 0 or 1: the new object becomes a root or a child of `o` with
            // equal chance.
            GameObject* n = e.createObject("new" + std::to_string(e.local<Mode>().made++),
                                           e.random().range(0, 2) ? o : nullptr);
            n->addComponent<Hear>();
            break;
        }
        case 4:
            // The new parent is drawn freely, so it can be `o` itself or an object below it.
            o->setParent(all[size_t(e.random().range(0, int(all.size())))]);
            break;
        case 5:
            if (Hear* h = o->getComponent<Hear>()) h->setEnabled(false); // disabled still receive
            break;
        case 6:
            // Pong is heard by Hear, which just writes to the trace, so the nested broadcast
            // changes nothing in the scene.
            if (e.local<Mode>().depth < 3) broadcast(e, nullptr, "Pong");
            break;
        case 7:
            // Removes the one component; the object stays and its other receivers can still be
            // reached.
            if (Hear* h = o->getComponent<Hear>()) e.destroyImmediate(h);
            break;
        default:
            o->addComponent<Meddler>();
            break;
        }
    }
    static void describe(ComponentType<Meddler>& t) { t.message("Ping", &Meddler::Ping); }
};

// Builds the same random scene in `e` for the same seed.
void buildScene(Engine& e, uint32_t seed) {
    std::mt19937 rng(seed);
    // Gives 0 to n - 1. The plain remainder keeps scenes the same on every platform, which the
    // standard library's distributions do not promise.
    auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
    std::vector<GameObject*> made;
    const int count = 5 + pick(30);
    for (int i = 0; i < count; ++i) {
        // A parent is picked from the objects already made, so no cycle can arise. The first
        // object is a root, and later ones are roots one time in three.
        GameObject* parent = made.empty() || pick(3) == 0 ? nullptr : made[size_t(pick(int(made.size())))];
        GameObject* o = e.createObject("o" + std::to_string(i), parent);
        made.push_back(o);
        // Of seven values, 2 and 3 both give a Meddler and 5 and 6 leave the object without
        // components.
        switch (pick(7)) {
        case 0:
            o->addComponent<Hear>();
            break;
        case 1:
            o->addComponent<Hear>();
            o->addComponent<Mute>();
            o->addComponent<HearToo>();
            break;
        case 2:
        case 3:
            o->addComponent<Meddler>();
            break;
        case 4:
            o->addComponent<Mute>();
            break;
        default:
            break;
        }
        if (pick(8) == 0) o->setActive(false);
        if (pick(10) == 0)
            if (Hear* h = o->getComponent<Hear>()) h->setEnabled(false);
    }
}

// Plays one fixed sequence of broadcasts on a fresh engine and returns its trace. Apart from
// `walk`, everything has to depend on the seed alone, or the traces could not be compared.
std::vector<std::string> run(uint32_t seed, bool walk) {
    Engine e(Engine::Options{seed, "c"});
    e.local<Mode>().walk = walk;
    buildScene(e, seed);
    e.tick(0.02f);
    broadcast(e, nullptr, "Ping");
    broadcast(e, nullptr, "Pong");
    std::vector<GameObject*> all;
    e.forEachObject([&](GameObject& o) { all.push_back(&o); });
    // The list is gathered after the first broadcasts, as those may have destroyed objects.
    // Nothing may be left at all, and then there is no index to draw.
    if (!all.empty()) broadcast(e, all[size_t(e.random().range(0, int(all.size())))], "Ping");
    // No component registers this name, so it must add nothing to the trace.
    broadcast(e, nullptr, "Nobody");
    e.tick(0.02f);
    broadcast(e, nullptr, "Ping");
    return e.local<Trace>().events;
}

TEST(Broadcast, DeliversWhatTheWholeTreeWalkDelivers) {
    size_t delivered = 0;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        std::vector<std::string> walked = run(seed, true), indexed = run(seed, false);
        size_t i = 0;
        // Finds the first difference for the failure message. If one trace is just the start of
        // the other, `i` stops at the shorter one's end and the message prints "(end)" for it.
        while (i < walked.size() && i < indexed.size() && walked[i] == indexed[i])
            ++i;
        ASSERT_EQ(indexed, walked) << "seed " << seed << ", first difference at " << i << ": "
                                   << (i < indexed.size() ? indexed[i] : "(end)") << " instead of "
                                   << (i < walked.size() ? walked[i] : "(end)");
        delivered += walked.size();
    }
    // Two empty traces would agree as well. The bound asks for more than ten entries per seed on
    // average over the 300 seeds.
    EXPECT_GT(delivered, 3000u) << "the scenes are meant to deliver a lot";
}

// Runs a scripted change of the scene when it receives "Ping".
class Script : public Component {
public:
    // May be left empty; the component then just traces the Ping.
    std::function<void(Engine&)> action;
    void Ping() {
        engine().local<Trace>().add(gameObject().name() + ".Script.Ping");
        if (action) action(engine());
    }
    static void describe(ComponentType<Script>& t) { t.message("Ping", &Script::Ping); }
};

TEST(Broadcast, HandlersThatChangeTheSceneMidwayGetWhatTheWalkGives) {
    // Roots a (the script), b, x, e, c (with c1..c3 under it), d; d has a script too.
    struct Case {
        const char* what;
        std::function<void(Engine&)> action;
        // Both ways of delivery are held to this written-out list, so a mistake they share is
        // caught too.
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"a later object gains a receiver",
         [](Engine& e) { e.find("x")->addComponent<Hear>(); },
         {"a.Script.Ping", "b.Hear.Ping", "x.Hear.Ping", "e.Hear.Ping", "c1.Hear.Ping", "c2.Hear.Ping",
          "c3.Hear.Ping", "d.Script.Ping", "d.Hear.Ping"}},
        {"an earlier one gains a receiver",
         [](Engine& e) {
             // The action of a merely arms d. When d runs it, b has had its turn, so no
             // "b.HearToo.Ping" is expected, while d's own Hear still follows.
             e.find("d")->getComponent<Script>()->action = [](Engine& e) {
                 e.find("b")->addComponent<HearToo>();
             };
         },
         {"a.Script.Ping", "b.Hear.Ping", "e.Hear.Ping", "c1.Hear.Ping", "c2.Hear.Ping", "c3.Hear.Ping",
          "d.Script.Ping", "d.Hear.Ping"}},
        {"a later subtree destroyed, then an object before it gains a receiver",
         [](Engine& e) {
             // Takes c1 to c3 along, so they drop out of the list. x stands before c and still
             // gets its turn between b and e.
             e.destroyImmediate(e.find("c"));
             e.find("x")->addComponent<Hear>();
         },
         {"a.Script.Ping", "b.Hear.Ping", "x.Hear.Ping", "e.Hear.Ping", "d.Script.Ping", "d.Hear.Ping"}},
        {"objects moved first, then one gains a receiver",
         [](Engine& e) {
             // Turns follow the tree as it was at the start: b is still heard second though it now
             // sits under c, and a is not heard again under d.
             e.find("a")->setParent(e.find("d"));
             e.find("b")->setParent(e.find("c"));
             e.find("x")->addComponent<Hear>();
         },
         {"a.Script.Ping", "b.Hear.Ping", "x.Hear.Ping", "e.Hear.Ping", "c1.Hear.Ping", "c2.Hear.Ping",
          "c3.Hear.Ping", "d.Script.Ping", "d.Hear.Ping"}},
        {"a later receiver switched off, a new one made",
         [](Engine& e) {
             // c2 is inactive when its turn comes and is skipped. The new root has a receiver but
             // was not there at the start, so it is not heard.
             e.find("c2")->setActive(false);
             e.createObject("new")->addComponent<Hear>();
         },
         {"a.Script.Ping", "b.Hear.Ping", "e.Hear.Ping", "c1.Hear.Ping", "c3.Hear.Ping", "d.Script.Ping",
          "d.Hear.Ping"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool walk : {true, false}) {
            Engine e;
            e.local<Mode>().walk = walk;
            // Being the first root, a runs its action before any other object has its turn.
            e.createObject("a")->addComponent<Script>()->action = c.action;
            e.createObject("b")->addComponent<Hear>();
            e.createObject("x")->addComponent<Mute>();
            e.createObject("e")->addComponent<Hear>();
            // Carries no component itself, so it never appears in the expected lists, though its
            // children do.
            GameObject* cc = e.createObject("c");
            for (const char* n : {"c1", "c2", "c3"})
                e.createObject(n, cc)->addComponent<Hear>();
            GameObject* d = e.createObject("d");
            d->addComponent<Script>();
            d->addComponent<Hear>();
            broadcast(e, nullptr, "Ping");
            EXPECT_EQ(e.local<Trace>().events, c.expected) << (walk ? "walked" : "indexed");
        }
    }
}

TEST(Broadcast, ReachesOnlyActiveReceiversInTreeOrder) {
    Engine e;
    GameObject* a = e.createObject("a");
    GameObject* b = e.createObject("b", a);
    GameObject* c = e.createObject("c", a);
    GameObject* d = e.createObject("d", b);
    GameObject* z = e.createObject("z");
    // Added in an order unlike the tree's.
    z->addComponent<Hear>();
    c->addComponent<Hear>();
    // HearToo goes on before Hear, and the expected order within d follows that.
    d->addComponent<HearToo>();
    d->addComponent<Hear>();
    a->addComponent<Hear>();
    b->addComponent<Mute>();
    GameObject* off = e.createObject("off", c);
    off->addComponent<Hear>();
    off->setActive(false);
    e.createObject("disabled", z)->addComponent<Hear>()->setEnabled(false);
    Trace& t = e.local<Trace>();

    e.broadcastAll("Ping");
    EXPECT_EQ(t.events, (std::vector<std::string>{"a.Hear.Ping", "d.HearToo.Ping", "d.Hear.Ping",
                                                  "c.Hear.Ping", "z.Hear.Ping", "disabled.Hear.Ping"}));
    t.events.clear();
    // Scoped to b, which is mute itself: d below it answers, so the result is true, while a, c and
    // z stay silent.
    EXPECT_TRUE(b->broadcastMessage("Ping"));
    EXPECT_EQ(t.events, (std::vector<std::string>{"d.HearToo.Ping", "d.Hear.Ping"}));

    t.events.clear();
    GameObject* quiet = e.createObject("quiet", a);
    quiet->addComponent<Mute>();
    // With RequireReceiver an unheard broadcast logs an error. The count of one below also shows
    // that the broadcasts before it logged none.
    EXPECT_FALSE(quiet->broadcastMessage("Ping", {}, MessageOptions::RequireReceiver));
    EXPECT_TRUE(t.events.empty());
    EXPECT_EQ(e.log().errors().size(), 1u);

    // `destroy` is given a tick to take effect before the next broadcast. c must then be missing,
    // and d must answer through HearToo alone.
    e.destroy(c);
    e.destroyImmediate(d->getComponent<Hear>());
    e.tick(0.02f);
    e.broadcastAll("Ping");
    EXPECT_EQ(t.events, (std::vector<std::string>{"a.Hear.Ping", "d.HearToo.Ping", "z.Hear.Ping",
                                                  "disabled.Hear.Ping"}));
}

} // namespace
} // namespace brix::test
