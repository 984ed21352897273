#include "PhysicsFixture.h"

#include <cmath>
#include <functional>

namespace brix::test {
namespace {

// A character on a floor that settles onto it first.
struct Walk : PhysicsScene {
    CharacterController* cc;
    explicit Walk(Vec3 feet = {0, 0.05f, 0}) {
        floor();
        cc = character("Player", feet);
        step();
        cc->move({0, -0.1f, 0});
    }
    // Moves `per` each step for n steps, as a motor would, with a little gravity.
    uint8_t walk(Vec3 per, int n) {
        uint8_t f = 0;
        for (int i = 0; i < n; ++i) {
            f = cc->move(per + Vec3{0, -0.01f, 0});
            step();
        }
        return f;
    }
    Vec3 feet() const { return cc->transform().position(); }
};

TEST(CharacterControllerMoves, StandsOnTheFloorAndReportsItsVelocity) {
    Walk w;
    EXPECT_TRUE(w.cc->isGrounded());
    EXPECT_NEAR(w.feet().y, w.cc->skinWidth, 1e-3f);
    uint8_t f = w.cc->move({0.1f, -0.05f, 0});
    EXPECT_EQ(f, CollidedBelow);
    expectNear(w.cc->velocity(), {0.1f / kStep, 0, 0}, 1e-3f);
    expectNear(w.cc->bottom(), w.feet(), 1e-5f);
}

TEST(CharacterControllerMoves, SlidesAlongAWallItWalksInto) {
    Walk w;
    w.box("Wall", {0, 1.5f, 2.5f}, {20, 3, 1}); // face at z = 2
    uint8_t f = w.walk({0.1f, 0, 0.1f}, 30);
    EXPECT_EQ(f, CollidedSides | CollidedBelow);
    EXPECT_NEAR(w.feet().z, 2.0f - w.cc->radius - w.cc->skinWidth, 5e-3f);
    EXPECT_NEAR(w.feet().x, 3.0f, 0.05f) << "the part along the wall is kept";
    EXPECT_NEAR(w.feet().y, w.cc->skinWidth, 2e-3f);
}

TEST(CharacterControllerMoves, StepsUpLedgesUpToTheStepHeightAndClimbsGentleSlopesOnly) {
    struct Case {
        const char* what;
        float ledge;   // height of a box in the way; 0 = a ramp instead
        float degrees; // ramp slope
        bool over;     // ends up on top
    };
    const Case cases[] = {
        {"low ledge", 0.25f, 0, true},
        {"ledge above the step height", 0.45f, 0, false},
        {"30 degree ramp", 0, 30, true},
        {"60 degree slope", 0, 60, false},
    };
    for (const Case& c : cases) {
        Walk w;
        std::function<float(float)> top; // where the feet rest at a given z
        if (c.ledge > 0) {
            w.box("Ledge", {0, c.ledge / 2, 5}, {6, c.ledge, 6}); // from z = 2 to 8
            top = [&](float) { return c.ledge + w.cc->skinWidth; };
        } else {
            // A ramp rising along +z from the floor at z = 2, 0.2 thick and 10 long.
            float th = c.degrees * mathf::Deg2Rad, h = 0.2f, len = 10.0f;
            Vec3 centre{0, -h / 2 * std::cos(th) + len / 2 * std::sin(th),
                        2 + h / 2 * std::sin(th) + len / 2 * std::cos(th)};
            w.box("Ramp", centre, {6, h, len}, {-c.degrees, 0, 0});
            // The round bottom touches the slope ahead of the lowest point.
            top = [&, th](float z) {
                return (z - 2) * std::tan(th) + (w.cc->radius + w.cc->skinWidth) / std::cos(th) -
                       w.cc->radius;
            };
        }
        w.walk({0, 0, 0.1f}, 35); // 3.5 m if nothing stops it
        if (c.over) {
            EXPECT_GT(w.feet().z, 3.4f) << c.what;
            EXPECT_NEAR(w.feet().y, top(w.feet().z), 0.01f) << c.what;
            EXPECT_TRUE(w.cc->isGrounded()) << c.what;
        } else {
            EXPECT_LT(w.feet().z, 2.0f) << c.what;
            EXPECT_LT(w.feet().y, 0.35f) << c.what;
            EXPECT_TRUE(w.cc->isGrounded()) << c.what << ": still on the floor at the foot";
        }
    }
}

TEST(CharacterControllerMoves, FollowsStepsDownButFallsOffHighLedges) {
    Walk w({0, 2.05f, 0});
    w.box("Platform", {0, 1, 0}, {4, 2, 4});   // top at 2, edge at x = 2
    w.box("Step", {3, 1.6f, 0}, {2, 0.4f, 4}); // top at 1.8, from x = 2 to 4
    w.cc->move({0, -0.1f, 0});
    ASSERT_TRUE(w.cc->isGrounded());
    w.walk({0.1f, 0, 0}, 28); // onto the step
    EXPECT_TRUE(w.cc->isGrounded());
    EXPECT_NEAR(w.feet().y, 1.8f, 0.02f);
    w.walk({0.1f, 0, 0}, 18); // off the step's edge at x = 4: 1.8 m drop
    EXPECT_FALSE(w.cc->isGrounded());
    EXPECT_GT(w.feet().y, 1.0f) << "only the small pull of this test's gravity";
}

TEST(CharacterControllerMoves, ACeilingStopsItGoingUp) {
    Walk w;
    w.box("Ceiling", {0, 3, 0}, {4, 1, 4}); // underside at 2.5
    uint8_t f = w.cc->move({0, 1.0f, 0});
    EXPECT_EQ(f & CollidedAbove, CollidedAbove);
    EXPECT_NEAR(w.feet().y + 2.0f, 2.5f - w.cc->skinWidth, 2e-3f);
    EXPECT_FALSE(w.cc->fits(2.2f));
    EXPECT_TRUE(w.cc->fits(1.0f));
}

TEST(CharacterControllerMoves, IgnoresItsOwnPartsButNotOtherCharactersAndIsPushedOutOfOverlaps) {
    Walk w;
    // A hit box inside its own capsule goes along and never blocks.
    GameObject* head = w.object("Head", {0, 1.7f, 0.3f}, {}, &w.cc->gameObject());
    head->addComponent<BoxCollider>()->size = {0.4f, 0.4f, 0.4f};
    w.walk({0.1f, 0, 0}, 10);
    EXPECT_NEAR(w.feet().x, 1.0f, 1e-3f);
    // Another character stands in the way.
    CharacterController* other = w.character("Other", {3.0f, 0.05f, 0});
    w.walk({0.1f, 0, 0}, 20);
    EXPECT_NEAR(w.feet().x, 3.0f - 2 * w.cc->radius - w.cc->skinWidth, 0.01f);
    EXPECT_NEAR(other->transform().position().x, 3.0f, 1e-5f);
    // A crate dropped into its side pushes it out on the next move.
    w.box("Crate", {w.feet().x - 0.8f, 1, 0}, {1, 1, 1});
    w.cc->move({0, -0.01f, 0});
    EXPECT_GT(w.feet().x - 0.3f, w.cc->radius - 0.01f) << "the capsule is clear of the crate's face";
    // And rays see the capsule.
    RaycastHit hit;
    ASSERT_TRUE(w.physics.raycast({w.feet().x, 1, -5}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider, w.cc);
}

} // namespace
} // namespace brix::test
