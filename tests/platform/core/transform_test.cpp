// The cached world values of transforms: after any change anywhere in a tree, every object reads
// exactly what a fresh walk up its parents gives, and the world version says who may have moved.
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace brix::test {
namespace {

struct World {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
};

// World values from the local ones, walking up the parents on every call.
World walk(const Transform& t) {
    // Without a parent the local values are already the world values, so a top object gets them
    // back unchanged.
    World w{t.localPosition(), t.localRotation(), t.localScale()};
    for (const Transform* p = t.parent(); p; p = p->parent()) {
        // A point in the parent's space is scaled first, then turned, then shifted. The arm's
        // local (0, 1, 0.5) under the root at (1, 2, 3), turned 30 degrees about y, gets a world y
        // of 2 + 1 = 3.
        w.position = p->localPosition() + p->localRotation() * Vec3::scale(p->localScale(), w.position);
        // The product grows from the bottom up, nearest parent first. Rounding makes float
        // products depend on their grouping, so a cached value that must match these bits has to
        // be grouped in the same way.
        w.rotation = p->localRotation() * w.rotation;
        // Scales are multiplied part by part and the rotations between them are ignored: arm (2,
        // 1, 0.5), hand (1, 3, 1) and finger 0.5 give the finger (1, 1.5, 0.25).
        w.scale = Vec3::scale(p->localScale(), w.scale);
    }
    return w;
}

// Stricter than a comparison of values, with no tolerance: 0.0 and -0.0 count as different.
// Padding would be compared as well, so T must be plain data without any.
template <class T> bool sameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// root ─ arm ─ hand ─ finger, and root ─ other ─ leaf; every object moved off the identity.
struct Tree {
    Engine e;
    // Plain pointers to objects made by the engine above; the map deletes none of them.
    std::map<std::string, GameObject*> o;

    Tree() {
        // A parent has to be made before its children, since at() throws for a name not yet in the
        // map. The values are set once the object has its parent, so they are local to it.
        auto make = [&](const char* name, const char* parent, Vec3 p, Vec3 euler, Vec3 s) {
            GameObject* g = e.createObject(name, parent ? o.at(parent) : nullptr);
            g->transform().setLocalPosition(p);
            g->transform().setLocalEulerAngles(euler);
            g->transform().setLocalScale(s);
            o[name] = g;
        };
        make("root", nullptr, {1, 2, 3}, {0, 30, 0}, {1, 1, 1});
        make("arm", "root", {0, 1, 0.5f}, {10, 0, 20}, {2, 1, 0.5f});
        make("hand", "arm", {0.3f, 0, 1}, {0, -45, 5}, {1, 3, 1});
        make("finger", "hand", {0, 0.2f, 0.1f}, {15, 15, 0}, {0.5f, 0.5f, 0.5f});
        make("other", "root", {-2, 0, 0}, {0, 90, 0}, {1, 2, 1});
        make("leaf", "other", {0, 0, 1}, {5, 0, 0}, {1, 1, 1});
    }
    // at() throws for a misspelt name, where [] would add a null entry and hand it out.
    Transform& t(const std::string& name) { return o.at(name)->transform(); }
};

TEST(TransformCache, EveryObjectReadsAFreshWalkAfterEachChange) {
    struct Step {
        const char* what;
        std::function<void(Tree&)> apply;
    };
    // Each step works on the tree the earlier ones left, so the order counts. The hand goes under
    // the leaf, then other goes under the arm, which makes one chain of root, arm, other, leaf,
    // hand, finger until the hand goes to the top.
    const Step steps[] = {
        {"the root moves", [](Tree& t) { t.t("root").setLocalPosition({5, 0, -1}); }},
        {"a middle object turns", [](Tree& t) { t.t("arm").setLocalRotation(Quat::euler(0, 0, 70)); }},
        {"a parent scales unevenly", [](Tree& t) { t.t("hand").setLocalScale({0.2f, 4, 1}); }},
        {"the root turns in world space", [](Tree& t) { t.t("root").rotate({0, 15, 0}, Space::World); }},
        {"a leaf is placed in world space", [](Tree& t) { t.t("finger").setPosition({0, 10, 0}); }},
        {"a middle object turns in world space",
         [](Tree& t) { t.t("hand").setRotation(Quat::euler(30, 0, 0)); }},
        {"a subtree moves under another parent, keeping its place",
         [](Tree& t) { t.o.at("hand")->setParent(t.o.at("leaf")); }},
        {"the new parent moves", [](Tree& t) { t.t("other").setLocalPosition({0, -3, 2}); }},
        {"the old parent moves (no longer above)", [](Tree& t) { t.t("arm").setLocalPosition({9, 9, 9}); }},
        {"a subtree moves, keeping its local values",
         [](Tree& t) { t.o.at("other")->setParent(t.o.at("arm"), false); }},
        {"a subtree goes to the top", [](Tree& t) { t.o.at("hand")->setParent(nullptr); }},
        {"the root scales", [](Tree& t) { t.t("root").setLocalScale({3, 3, 3}); }},
        {"an object looks at a point", [](Tree& t) { t.t("leaf").lookAt({4, 4, 4}); }},
        {"an object steps along its own axes", [](Tree& t) { t.t("other").translate({0, 0, 2}); }},
    };
    auto check = [](Tree& tree, const std::string& name, int what, const char* when) {
        const Transform& t = tree.t(name);
        const World w = walk(t);
        // Only the getter asked for is called, so the object's other two values stay unread. The
        // second pass below depends on this.
        const bool same = what == 0   ? sameBits(t.position(), w.position)
                          : what == 1 ? sameBits(t.rotation(), w.rotation)
                                      : sameBits(t.lossyScale(), w.scale);
        const char* kinds[] = {"position", "rotation", "scale"};
        EXPECT_TRUE(same) << when << ": " << name << " " << kinds[what];
    };
    auto checkAll = [&](Tree& tree, const char* when) {
        // The map is ordered by name, so the finger is read before the hand and the root comes
        // last: a child's read can't count on its parents having been read first.
        for (const auto& entry : tree.o)
            for (int what = 0; what < 3; ++what)
                check(tree, entry.first, what, when);
    };
    {
        SCOPED_TRACE("everything read after each change");
        Tree tree;
        checkAll(tree, "built");
        for (const Step& s : steps) {
            s.apply(tree);
            checkAll(tree, s.what);
        }
    }
    {
        // Some values of some objects fresh, the rest out of date, when the next change comes.
        SCOPED_TRACE("one value of one object read after each change");
        Tree tree;
        const char* names[] = {"finger", "arm", "leaf", "hand", "root", "other"};
        int i = 0;
        for (const Step& s : steps) {
            s.apply(tree);
            // Since 3 divides 6, an object is asked for the same value whenever its turn comes:
            // finger position, arm rotation, leaf scale, hand position, root rotation, other
            // scale.
            check(tree, names[i % 6], i % 3, s.what);
            ++i;
        }
        checkAll(tree, "at the end");
    }
}

TEST(TransformCache, TheWorldVersionRisesForWhatMayHaveMovedOnly) {
    struct Case {
        const char* what;
        std::function<void(Tree&)> apply;
        std::vector<std::string> moved; // every other object keeps its version
    };
    const Case cases[] = {
        {"the root moves", [](Tree& t) { t.t("root").setLocalPosition({0, 0, 0}); },
         {"root", "arm", "hand", "finger", "other", "leaf"}},
        {"a parent scales", [](Tree& t) { t.t("hand").setLocalScale({2, 2, 2}); }, {"hand", "finger"}},
        {"a leaf turns", [](Tree& t) { t.t("leaf").setLocalEulerAngles({0, 0, 45}); }, {"leaf"}},
        {"a subtree moves under another parent",
         [](Tree& t) { t.o.at("hand")->setParent(t.o.at("other")); }, {"hand", "finger"}},
        {"every local position and scale written again as it is",
         [](Tree& t) {
             for (auto& [name, obj] : t.o) {
                 Transform& x = obj->transform();
                 x.setLocalPosition(x.localPosition());
                 x.setLocalScale(x.localScale());
             }
         },
         {}},
        {"the same move twice before a read", [](Tree& t) {
             t.t("arm").setLocalPosition({4, 4, 4});
             t.t("arm").setLocalPosition({5, 5, 5});
         },
         {"arm", "hand", "finger"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree tree;
        std::map<std::string, uint64_t> before;
        for (const auto& [name, obj] : tree.o)
            before[name] = obj->transform().worldVersion();
        c.apply(tree);
        for (const auto& [name, obj] : tree.o) {
            // Checked both ways: an object in the list must have a new version and one outside it
            // must keep the old one. An empty list thus demands that no version changes.
            const bool expected = std::find(c.moved.begin(), c.moved.end(), name) != c.moved.end();
            EXPECT_EQ(obj->transform().worldVersion() != before[name], expected) << name;
        }
    }
}

TEST(TransformCache, AMoveAfterAReadIsSeenByTheNextRead) {
    // A parent stale while its child is read, then moved again: the child must see both moves.
    Tree tree;
    Transform& finger = tree.t("finger");
    const uint64_t v0 = finger.worldVersion();
    tree.t("arm").setLocalPosition({0, 5, 0});
    const Vec3 first = finger.position();
    // Taken after the position was read, so that read must not hide the arm's move from the
    // version.
    const uint64_t v1 = finger.worldVersion();
    tree.t("root").setLocalPosition({0, 0, 7});
    EXPECT_NE(v1, v0);
    EXPECT_NE(finger.worldVersion(), v1);
    // The root goes from (1, 2, 3) to (0, 0, 7) with its turn and scale unchanged, which shifts
    // everything below it by (-1, -2, 4). The finger's z must rise by 4, with room for rounding.
    EXPECT_NEAR(finger.position().z - first.z, 7.0f - 3.0f, 1e-4f);
    EXPECT_TRUE(sameBits(finger.position(), walk(finger).position));
}

// A change marks only the values it can touch; whichever value was read in between, a later change
// of any kind above reaches the object again: every pair of (value read, kind of change above).
TEST(TransformCache, EachKindOfChangeAboveIsSeenWhateverWasReadBefore) {
    // Each change starts from the present value and gives a different one, because a position or
    // scale written back as it is leaves the version alone. An arm scale of (2, 1, 0.5) becomes
    // (4, 0.5, 0.5).
    const std::function<void(Transform&)> changes[] = {
        [](Transform& t) { t.setLocalPosition(t.localPosition() + Vec3{0, 1, 0}); },
        [](Transform& t) { t.setLocalRotation(Quat::euler(0, 40, 10) * t.localRotation()); },
        [](Transform& t) { t.setLocalScale(Vec3::scale(t.localScale(), {2, 0.5f, 1})); },
    };
    const char* changeNames[] = {"moves", "turns", "scales"};
    const char* readNames[] = {"position", "rotation", "scale", "version"};
    // 4 x 3 x 3 = 36 runs, each on a new tree. With read == 3 none of the three getters is called
    // before the second change.
    for (int read = 0; read < 4; ++read)
        for (int first = 0; first < 3; ++first)
            for (int then = 0; then < 3; ++then) {
                SCOPED_TRACE(std::string("hand ") + changeNames[first] + ", finger's " + readNames[read] +
                             " read, arm " + changeNames[then]);
                Tree tree;
                Transform& finger = tree.t("finger");
                changes[first](tree.t("hand"));
                // Taken after the hand's change, so that change can't account for the new version
                // expected after the arm's.
                const uint64_t before = finger.worldVersion();
                if (read == 0) (void)finger.position();
                if (read == 1) (void)finger.rotation();
                if (read == 2) (void)finger.lossyScale();
                // The arm is two levels above the finger, and the test has read nothing from the
                // hand between them since it changed, so the news has to get past an object that
                // may still be stale.
                changes[then](tree.t("arm"));
                EXPECT_NE(finger.worldVersion(), before);
                const World w = walk(finger);
                EXPECT_TRUE(sameBits(finger.position(), w.position));
                EXPECT_TRUE(sameBits(finger.rotation(), w.rotation));
                EXPECT_TRUE(sameBits(finger.lossyScale(), w.scale));
            }
}

} // namespace
} // namespace brix::test
