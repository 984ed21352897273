/*
 * Checks which layers and collider pairs meet, first in a LayerTable read from JSON, then in a
 * running scene. The table answers by name, index or bit mask. The scene tests set ignore rules at
 * run time, by layer or by a pair of colliders, and watch what falls through the floor, what a
 * controller walks through and which trigger entries arrive. The rules are set before the steps
 * they should affect.
 */
#include "PhysicsFixture.h"

namespace brix::test {
namespace {

TEST(PhysicsLayers, TheTableNamesLayersAndSaysWhichPairsPassThrough) {
    LayerTable t;
    std::string err;
    ASSERT_TRUE(t.parse(R"({"layers": ["Default", "Skip", "Player", "", "HitBox"],
                             "ignoreRaycast": "Skip",
                             "noCollision": [["HitBox", "Player"], ["HitBox", "HitBox"]]})",
                        err))
        << err;
    EXPECT_EQ(t.layer("Player"), 2);
    EXPECT_EQ(t.name(4), "HitBox");
    // An empty name keeps its slot, so HitBox stays at index 4, but it cannot be looked up.
    EXPECT_EQ(t.name(3), "");
    EXPECT_EQ(t.layer(""), -1);
    EXPECT_EQ(t.layer("Water"), -1);
    // The unknown name adds no bit: 4 | 16 = 20.
    EXPECT_EQ(t.mask({"Player", "HitBox", "Water"}), (1u << 2) | (1u << 4));
    EXPECT_EQ(t.ignoreRaycastLayer(), 1);
    EXPECT_EQ(t.defaultRaycastMask(), ~(1u << 1));
    // The table lists this pair once, as HitBox with Player, yet it holds in both orders. Pairs it
    // does not mention collide, even with the unnamed layer 31.
    EXPECT_FALSE(t.collides(4, 2));
    EXPECT_FALSE(t.collides(2, 4));
    EXPECT_FALSE(t.collides(4, 4));
    EXPECT_TRUE(t.collides(2, 2));
    EXPECT_TRUE(t.collides(0, 31));
    EXPECT_EQ(t.collisionMask(4), ~((1u << 2) | (1u << 4)));
}

TEST(PhysicsLayers, ABadTableIsRefusedWithItsReasonAndChangesNothing) {
    struct Case {
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {"[1, 2]", "must be a JSON object"},
        {"{\"layers\": []}", "1 to 32 names"},
        {"{\"layers\": [\"A\", 7]}", "layer 1 must be a name"},
        {"{\"layers\": [\"A\", \"A\"]}", "used twice"},
        {"{\"layers\": [\"A\"], \"ignoreRaycast\": \"B\"}", "'ignoreRaycast' must name a layer"},
        {"{\"layers\": [\"A\"], \"noCollision\": [[\"A\", \"C\"]]}", "must name two layers"},
        {"{\"layers\": [\"A\"], \"noCollision\": [\"A\"]}", "must name two layers"},
        {"{\"layers\": [\"A\"], \"colour\": 1}", "unknown key 'colour'"},
        {"{\"layers\": [\"A\"", "must be a JSON object"},
    };
    for (const Case& c : cases) {
        LayerTable t;
        std::string err;
        EXPECT_FALSE(t.parse(c.text, err)) << c.text;
        EXPECT_NE(err.find(c.reason), std::string::npos) << c.text << ": " << err;
        // Several cases hold a valid layer list and fail on a later key. Had the list been taken
        // over before the failure, layer 1 would have lost its built-in name.
        EXPECT_EQ(t.name(1), "IgnoreRaycast") << "unchanged";
    }
    std::string err;
    EXPECT_FALSE(LayerTable().load("/nonexistent/layers.json", err));
    EXPECT_NE(err.find("/nonexistent/layers.json"), std::string::npos);
}

TEST(PhysicsLayers, BodiesPassThroughLayersAndPairsThatIgnoreEachOther) {
    PhysicsScene s;
    BoxCollider* floor = s.floor();
    auto drop = [&](const char* name, float x, int layer) {
        BoxCollider* b = s.box(name, {x, 2, 0}, {1, 1, 1});
        b->gameObject().setLayer(layer);
        b->gameObject().addComponent<Rigidbody>();
        return b;
    };
    BoxCollider* lands = drop("Lands", 0, 0);
    BoxCollider* ghostLayer = drop("GhostLayer", 3, 6);
    BoxCollider* ghostPair = drop("GhostPair", 6, 0);
    // GhostLayer falls through by its layer; GhostPair, on the same layer as Lands, only by its
    // own pair rule.
    s.physics.ignoreLayerCollision(0, 6);
    s.physics.ignoreCollision(*ghostPair, *floor);
    EXPECT_TRUE(s.physics.isIgnoringCollision(*floor, *ghostPair));
    EXPECT_FALSE(s.physics.isIgnoringCollision(*floor, *lands));
    s.step(60);
    EXPECT_NEAR(lands->transform().position().y, 0.5f, 0.02f);
    EXPECT_LT(ghostLayer->transform().position().y, -3.0f);
    EXPECT_LT(ghostPair->transform().position().y, -3.0f);
    // Queries still see what bodies pass through.
    RaycastHit hit;
    // GhostPair is below the floor by now and cannot hide it from this ray at x = 6.
    ASSERT_TRUE(s.physics.raycast({6, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, floor);
    // The layers collide again: a new drop on layer 6 lands.
    s.physics.ignoreLayerCollision(0, 6, false);
    BoxCollider* later = drop("Later", 9, 6);
    s.step(60);
    EXPECT_NEAR(later->transform().position().y, 0.5f, 0.02f);
}

// Counts the trigger entries its object hears.
class EnterCount : public Component {
public:
    int enters = 0;
    void onTriggerEnter(Collider&) override { ++enters; }
};

TEST(PhysicsLayers, IgnoredPairsRaiseNoTriggerEventsAndControllersWalkThroughThem) {
    PhysicsScene s;
    s.floor();
    BoxCollider* zone = s.box("Zone", {0, 1, 3}, {4, 2, 1}, {}, true);
    auto* count = zone->gameObject().addComponent<EnterCount>();
    BoxCollider* barrier = s.box("Barrier", {0, 1, 5}, {4, 2, 0.5f});
    auto* seen = s.box("Seen", {0, 1, 6.5f}, {4, 2, 1}, {}, true)->gameObject().addComponent<EnterCount>();
    CharacterController* cc = s.character("Player", {0, 0, 0});
    s.physics.ignoreCollision(*cc, *zone);
    s.physics.ignoreCollision(*cc, *barrier);
    // Forty moves of 0.2 cover 8 m, past the end of Seen at z = 7. A step after each move lets the
    // zones be noticed on the way.
    for (int i = 0; i < 40; ++i) {
        cc->move({0, -0.01f, 0.2f});
        s.step();
    }
    EXPECT_EQ(count->enters, 0);
    // Has to be checked before the walk back, which enters this zone again.
    EXPECT_EQ(seen->enters, 1) << "a zone it does not ignore";
    EXPECT_GT(cc->transform().position().z, 7.0f) << "through the barrier";
    s.physics.ignoreCollision(*cc, *barrier, false);
    for (int i = 0; i < 40; ++i) {
        cc->move({0, -0.01f, -0.2f});
        s.step();
    }
    // The barrier's far face is at 5 + 0.25, and the capsule's radius of 0.5 comes on top.
    // Unstopped, the walk would end near z = 0.
    EXPECT_NEAR(cc->transform().position().z, 5.25f + 0.5f + cc->skinWidth, 0.01f) << "stopped by it";
}

} // namespace
} // namespace brix::test
