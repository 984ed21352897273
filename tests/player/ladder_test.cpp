// Climbing the crane tower's ladder on the Warehouse map, as the player does it: walk into the
// ladder, push forward to climb, look down to climb down, let go with Space or over the top.
#include "ViewFixture.h"
#include "match/RoomMultiplayerMenu.h"
#include "player/Ladder.h"

namespace brix::test {
namespace {

struct WarehouseLadder : ::testing::Test {
    Harness h;
    FirstPerson p;
    Ladder* ladder = nullptr;
    void SetUp() override {
        ASSERT_TRUE(h.loadScene(0, "Warehouse"));
        // As when a body spawns: the room's camera goes, the body's view is the main camera.
        h.find(0, "RoomCamera")->setActive(false);
        ladder = h.component<Ladder>(0, "Level/Ladder");
        ASSERT_NE(ladder, nullptr);
        // In front of the tower's north face, facing it.
        p = addFirstPerson(h, 0, {8, 0, -11}, 180.0f);
        h.step(3);
    }
    void mouseY(float y) {
        h.input(0).setAxis("Mouse Y", y);
        h.step();
        h.input(0).setAxis("Mouse Y", 0.0f);
    }
    void unpause() {
        h.input(0).tapKey(RoomMultiplayerMenu::kMenuKey);
        h.step(2);
        ASSERT_FALSE(RoomMultiplayerMenu::instance(h.engine(0))->isPaused);
    }
    void walkOn() {
        h.input(0).setAxis("Vertical", 1.0f);
        ASSERT_TRUE(h.stepUntil([&] { return p.climber->latchedToLadder; }, 150));
        EXPECT_TRUE(p.motor->onLadder);
        EXPECT_EQ(p.climber->currentLadder.get(), ladder);
    }
};

TEST_F(WarehouseLadder, ForwardClimbsStraightUpLookingAheadAndDownLookingDown) {
    // The match starts paused: the look does not turn until the menu closes.
    mouseY(10.0f);
    EXPECT_FLOAT_EQ(p.pitchLook->rotationY, 0.0f);
    unpause();
    walkOn();
    EXPECT_EQ(ladder->ClimbDirection(), (Vec3{0, 15, 0}));

    const Vec3 start = p.feet();
    h.stepSeconds(1.0);
    Vec3 up = p.feet();
    EXPECT_NEAR(up.y - start.y, p.climber->climbSpeed * 1.0f, 0.15f);
    EXPECT_NEAR(up.x, start.x, 1e-3f);
    EXPECT_NEAR(up.z, start.z, 1e-3f);
    EXPECT_TRUE(p.climber->latchedToLadder);
    EXPECT_FLOAT_EQ(p.motor->fallTime, 0.0f) << "no fall is counted on a ladder";

    mouseY(-100.0f); // look far down, below the threshold
    ASSERT_LT(p.view->transform().forward().y, p.climber->climbDownThreshold);
    h.stepSeconds(0.5);
    Vec3 down = p.feet();
    EXPECT_NEAR(down.y - up.y, -p.climber->climbSpeed * 0.5f, 0.2f);
    EXPECT_NEAR(down.x, start.x, 1e-3f);
    EXPECT_NEAR(down.z, start.z, 1e-3f);

    // Level again and on up: over the top the ladder lets go and the player steps onto the roof.
    mouseY(30.0f);
    ASSERT_GT(p.view->transform().forward().y, p.climber->climbDownThreshold);
    ASSERT_TRUE(h.stepUntil([&] { return !p.climber->latchedToLadder; }, 300));
    EXPECT_FALSE(p.motor->onLadder);
    EXPECT_GT(p.feet().y, 14.0f);
    ASSERT_TRUE(h.stepUntil([&] { return p.motor->grounded; }, 100));
    EXPECT_NEAR(p.feet().y, 14.0f, 0.05f) << "on the tower's roof";
    EXPECT_LT(p.feet().z, -14.5f);
}

TEST_F(WarehouseLadder, SpaceLetsGoAndTheBodyFalls) {
    unpause();
    walkOn();
    h.stepSeconds(0.3);
    const float high = p.feet().y;
    ASSERT_GT(high, 1.5f);
    h.input(0).setKey(Key::Space, true);
    h.step(2);
    h.input(0).setKey(Key::Space, false);
    EXPECT_FALSE(p.climber->latchedToLadder);
    EXPECT_FALSE(p.motor->onLadder);
    h.input(0).setAxis("Vertical", 0.0f);
    ASSERT_TRUE(h.stepUntil([&] { return p.motor->grounded && p.feet().y < 0.05f; }, 200));
}

TEST_F(WarehouseLadder, SidewaysOnlyAlongTheFaceAndOnlyTheLocalPlayerLatches) {
    // A remote copy walking into the ladder does not latch: it is not tagged "Player". (Pushed
    // by hand: remote copies have no input of their own.)
    FirstPerson remote = addFirstPerson(h, 0, {8, 0, -12.5f}, 180.0f, "Remote");
    remote.root->setTag("Remote");
    h.engine(0).destroyImmediate(remote.input);
    remote.motor->inputMoveDirection = {0, 0, -1};
    h.stepSeconds(0.8);
    EXPECT_LT(remote.feet().z, -13.5f) << "it stands in the ladder's volume, against the face";
    EXPECT_FALSE(remote.climber->latchedToLadder);
    EXPECT_FALSE(remote.motor->onLadder);
    h.engine(0).destroyImmediate(remote.root);

    unpause();
    walkOn();
    h.input(0).setAxis("Vertical", 0.0f);
    h.input(0).setAxis("Horizontal", 1.0f);
    const Vec3 start = p.feet();
    h.step(5);
    // Facing -z, right is -x; nothing moves toward or away from the face.
    EXPECT_LT(p.feet().x, start.x - 0.5f);
    EXPECT_NEAR(p.feet().z, start.z, 1e-3f);
    EXPECT_NEAR(p.feet().y, start.y, 1e-3f);
}

TEST(MapLadders, EveryMapsLadderTakesAPlayerWhoWalksIntoItUpToTheTop) {
    for (const char* map : {"Warehouse", "Docks", "Foundry", "Royale"}) {
        Harness h;
        ASSERT_TRUE(h.loadScene(0, map));
        h.find(0, "RoomCamera")->setActive(false);
        Ladder* ladder = h.component<Ladder>(0, "Level/Ladder");
        ASSERT_NE(ladder, nullptr) << map;
        const Transform& l = ladder->transform();
        // Three metres out from the foot of the ladder, facing it.
        Vec3 foot = l.find("LadderBottom")->position();
        FirstPerson p = addFirstPerson(h, 0, foot - l.forward() * 3.0f, l.eulerAngles().y);
        h.step(3);
        h.input(0).setAxis("Vertical", 1.0f);
        ASSERT_TRUE(h.stepUntil([&] { return p.climber->latchedToLadder; }, 150)) << map;
        const Vec3 start = p.feet();
        h.stepSeconds(1.0);
        EXPECT_NEAR(p.feet().y - start.y, p.climber->climbSpeed, 0.15f) << map;
        EXPECT_LT(Vec3::distance(Vec3{p.feet().x, 0, p.feet().z}, Vec3{start.x, 0, start.z}), 1e-3f) << map;
        ASSERT_TRUE(h.stepUntil([&] { return !p.climber->latchedToLadder; }, 300)) << map;
        ASSERT_TRUE(h.stepUntil([&] { return p.motor->grounded; }, 100)) << map;
        EXPECT_NEAR(p.feet().y, l.find("LadderTop")->position().y - 1.0f, 0.05f) << map << ": on the roof";
    }
}

} // namespace
} // namespace brix::test
