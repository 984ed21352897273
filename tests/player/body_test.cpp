// The first-person helpers on the real player body of a match: where they run (the owner's copy
// only), the body moving under its player's input, the name tags over team-mates, and the
// spawn-protection barriers that let a team's own bodies through and stop the others'.
#include "ViewFixture.h"
#include "match/DrawPlayerName.h"
#include "match/RoomMultiplayerMenu.h"
#include "match/SpawnProtection.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/ui/Gui.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "player/DisableHitTexture.h"
#include "player/PlayerDamage.h"
#include "player/r_BloodyScreen.h"
#include "support/MatchWorld.h"

namespace brix::test {
namespace {

using lobby::TeamTitles;

// P1 and P3 in team 1, P2 in team 2, on the Warehouse map in "TDM".
struct Bodies : ::testing::Test {
    MatchWorld w{3};
    void SetUp() override {
        ASSERT_TRUE(w.connectAll());
        ASSERT_TRUE(w.create(0, RoomSpec{}));
        ASSERT_TRUE(w.join(1, "Arena"));
        ASSERT_TRUE(w.join(2, "Arena"));
        ASSERT_TRUE(w.pressJoin(0, TeamTitles::Team1));
        ASSERT_TRUE(w.pressJoin(1, TeamTitles::Team2));
        ASSERT_TRUE(w.pressJoin(2, TeamTitles::Team1));
        w.h().step(5);
        for (int i = 0; i < 3; ++i)
            ASSERT_NE(w.body(i), nullptr);
    }
    // Client i's body, put on the floor at `feet` facing `yaw` (its copies follow the stream).
    void place(int i, Vec3 feet, float yaw) {
        w.body(i)->transform().setPositionAndRotation(feet, Quat::euler(0, yaw, 0));
    }
    Collider* barrier(int i, const char* name) {
        GameObject* o = w.h().find(i, std::string("SpawnProtection/") + name);
        return o ? o->getComponent<Collider>() : nullptr;
    }
};

TEST_F(Bodies, TheHelpersRunOnTheOwnersCopyOnlyAndTheNameTagOnTheOthers) {
    GameObject* mine = w.body(0);
    GameObject* copy = w.copyOf(1, 0);
    ASSERT_NE(copy, nullptr);
    Transform* pivot = mine->transform().find("LookPivot");
    Transform* copyPivot = copy->transform().find("LookPivot");
    ASSERT_TRUE(pivot && copyPivot);
    EXPECT_NE(mine->getComponent<FPSinput>(), nullptr);
    EXPECT_NE(mine->getComponent<FPSMouseLook>(), nullptr);
    EXPECT_NE(mine->getComponent<LadderPlayer>(), nullptr);
    EXPECT_NE(mine->getComponent<FPSSoundController>(), nullptr);
    EXPECT_NE(pivot->gameObject().getComponent<FPSMouseLook>(), nullptr);
    EXPECT_NE(mine->getComponentInChildren<CameraBob>(), nullptr);
    EXPECT_NE(mine->getComponentInChildren<WalkSway>(), nullptr);
    EXPECT_NE(mine->getComponentInChildren<AimScript>(), nullptr);
    EXPECT_EQ(mine->getComponent<DrawPlayerName>(), nullptr) << "no tag over one's own head";

    EXPECT_EQ(copy->getComponent<FPSinput>(), nullptr);
    EXPECT_EQ(copy->getComponent<FPSMouseLook>(), nullptr);
    EXPECT_EQ(copy->getComponent<LadderPlayer>(), nullptr);
    EXPECT_EQ(copy->getComponent<FPSSoundController>(), nullptr);
    EXPECT_EQ(copyPivot->gameObject().getComponent<FPSMouseLook>(), nullptr);
    EXPECT_EQ(copy->getComponentInChildren<CameraBob>(true), nullptr);
    EXPECT_EQ(copy->getComponentInChildren<WalkSway>(true), nullptr);
    EXPECT_EQ(copy->getComponentInChildren<AimScript>(true), nullptr);
    EXPECT_NE(copy->getComponent<DrawPlayerName>(), nullptr);
    // The view the owner looks through is the main camera there, and only there.
    const Camera* view = Camera::main(w.h().engine(0));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->transform().parent(), pivot);
}

TEST_F(Bodies, APlayersInputMovesAndTurnsHisBodyAndNoOtherCopy) {
    place(0, {-10, 0, -15}, 90.0f);
    place(1, {10, 0, -15}, -90.0f);
    w.h().stepSeconds(2.0); // the copies settle where the stream puts them
    const Vec3 start = w.body(0)->transform().position();
    const Quat otherFacing = w.copyOf(0, 1)->transform().rotation();
    Input& in = w.h().input(0);
    in.setAxis("Vertical", 1.0f);
    in.setAxis("Mouse X", 0.0f);
    w.h().stepSeconds(1.0);
    in.setAxis("Vertical", 0.0f);
    Vec3 moved = w.body(0)->transform().position() - start;
    EXPECT_NEAR(moved.x, 4.0f, 0.3f) << "a second's walk along its facing";
    EXPECT_NEAR(moved.z, 0.0f, 1e-3f);
    in.setAxis("Mouse X", 10.0f);
    w.h().step();
    in.setAxis("Mouse X", 0.0f);
    EXPECT_NEAR(w.body(0)->transform().eulerAngles().y, 90.0f + 28.0f, 1e-2f);
    EXPECT_LT(Quat::angle(w.copyOf(0, 1)->transform().rotation(), otherFacing), 0.1f)
        << "the other body's copy does not turn";
    // The copies on the other clients follow the stream.
    w.h().stepSeconds(1.0);
    EXPECT_LT(Vec3::distance(w.copyOf(1, 0)->transform().position(), w.body(0)->transform().position()),
              0.1f);
}

TEST_F(Bodies, ATeamMatesTagShowsHisNameAndHealthAndAnOpponentHasNone) {
    // P3 and P2 stand in front of P1, who looks along +x.
    place(0, {-16, 0, 0}, 90.0f);
    place(2, {-8, 0, -1}, -90.0f);
    place(1, {-8, 0, 1}, -90.0f);
    w.h().stepSeconds(4.0); // the copies arrive and the feed's join lines are gone
    std::vector<const GuiEntry*> tags;
    for (const GuiEntry& e : Gui::of(w.h().engine(0)).drawList())
        if (e.depth == DrawPlayerName::kDepth) tags.push_back(&e);
    ASSERT_FALSE(tags.empty());
    EXPECT_EQ(tags[0]->kind, GuiKind::Label);
    EXPECT_EQ(tags[0]->text, "P3");
    for (const GuiEntry* e : tags)
        EXPECT_NE(e->text, "P2") << "no tag over an opponent";
    ASSERT_GE(tags.size(), 3u);
    EXPECT_EQ(tags[1]->kind, GuiKind::Box);
    EXPECT_EQ(tags[1]->color, Color::green()) << "full health";
    EXPECT_FLOAT_EQ(tags[1]->rect.width, 100.0f);
    EXPECT_EQ(tags[2]->kind, GuiKind::Texture);
    EXPECT_FLOAT_EQ(tags[2]->rect.width, 100.0f);
}

TEST_F(Bodies, ATeamsBarrierLetsItsOwnBodiesThroughAndStopsTheOthers) {
    PhysicsSystem& physics = PhysicsSystem::of(w.h().engine(0));
    Collider* own = barrier(0, "Team1Barrier");
    Collider* theirs = barrier(0, "Team2Barrier");
    ASSERT_TRUE(own && theirs);
    const Collider* mine = w.body(0)->getComponent<CharacterController>();
    EXPECT_TRUE(physics.isIgnoringCollision(*mine, *own));
    EXPECT_FALSE(physics.isIgnoringCollision(*mine, *theirs));

    // Both walk east into team 2's barrier (x = 13, 0.3 thick): only team 2's body gets through.
    place(0, {10, 0, 5}, 90.0f);
    place(1, {10, 0, -5}, 90.0f);
    w.h().step(2);
    w.h().input(0).setAxis("Vertical", 1.0f);
    w.h().input(1).setAxis("Vertical", 1.0f);
    w.h().stepSeconds(1.5);
    const float face = 13.0f - 0.15f;
    EXPECT_NEAR(w.body(0)->transform().position().x, face - 0.5f, 0.05f) << "stopped at the barrier";
    EXPECT_GT(w.body(1)->transform().position().x, face + 1.0f) << "through its own side's barrier";
}

TEST_F(Bodies, ThePlayersBodyClimbsTheCraneTowersLadder) {
    place(0, {8, 0, -11}, 180.0f); // in front of the ladder, facing the tower
    w.h().step(2);
    const LadderPlayer* climber = w.body(0)->getComponent<LadderPlayer>();
    w.h().input(0).setAxis("Vertical", 1.0f);
    ASSERT_TRUE(w.h().stepUntil([&] { return climber->latchedToLadder; }, 150));
    const Vec3 start = w.body(0)->transform().position();
    w.h().stepSeconds(1.0);
    const Vec3 up = w.body(0)->transform().position();
    EXPECT_NEAR(up.y - start.y, climber->climbSpeed, 0.15f);
    EXPECT_NEAR(up.z, start.z, 1e-3f);
    ASSERT_TRUE(w.h().stepUntil([&] { return !climber->latchedToLadder; }, 300));
    ASSERT_TRUE(w.h().stepUntil([&] { return w.body(0)->getComponent<CharacterMotor>()->grounded; }, 100));
    EXPECT_NEAR(w.body(0)->transform().position().y, 14.0f, 0.05f) << "on the tower's roof";
}

TEST_F(Bodies, AFallFlashesTheBloodOverlayOnTheFallersClientOnly) {
    const RawImage* overlay[2];
    for (int i = 0; i < 2; ++i) {
        r_BloodyScreen* blood = r_BloodyScreen::instance(w.h().engine(i));
        ASSERT_NE(blood, nullptr) << "the match HUD carries it";
        overlay[i] = blood->m_BloodyScreen.get();
        ASSERT_NE(overlay[i], nullptr);
    }
    // The bot hit marker is the match manager's, hidden until a bot is hit.
    const Image* marker = w.rmm(0)->HitMarker.get();
    ASSERT_NE(marker, nullptr);
    EXPECT_NE(marker->getComponent<DisableHitTexture>(), nullptr);
    EXPECT_FALSE(marker->gameObject().activeSelf());

    w.h().stepSeconds(5.5);          // past the spawn protection, which takes no damage
    place(0, {-10, 10, -15}, 90.0f); // ten metres over the floor
    const PlayerDamage* health = w.body(0)->getComponent<PlayerDamage>();
    ASSERT_TRUE(w.h().stepUntil([&] { return health->currentHp < health->hp; }, 200));
    w.h().step();
    EXPECT_GT(overlay[0]->color.a, 0.9f);
    EXPECT_FLOAT_EQ(overlay[1]->color.a, 0.0f);
    w.h().stepSeconds(1.0);
    EXPECT_FLOAT_EQ(overlay[0]->color.a, 0.0f);
}

} // namespace
} // namespace brix::test
