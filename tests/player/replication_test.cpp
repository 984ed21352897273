// Remote copies of a player body on a real map: what they show before the owner's first state,
// how they follow it over a slow and reordering network, which animations and weapon model they
// play, which values from the network they refuse, and the barriers a body passes.
#include "PlayerWorld.h"

#include "bots/WaveHumanSpectatorManager.h"
#include "match/RoomMultiplayerMenu.h"
#include "platform/anim/Animation.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/CharacterMotor.h"
#include "platform/physics/PhysicsSystem.h"
#include "player/CharacterAnimation.h"
#include "player/PlayerDamage.h"
#include "player/PlayerNetworkController.h"
#include "player/SpawnBarriers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace brix::test {
namespace {

using lobby::TeamTitles;

// Only the unreliable traffic is lost here, so the spawn itself still gets through: client 1 has a
// copy of P1's body but never a state for it. What the copy shows is therefore what a copy holds
// before its owner has spoken: no name, protection on, and a resting place near (0, -100, 0).
TEST(PlayerCopies, BeforeTheFirstStateACopyIsProtectedUnnamedAndSinks) {
    Harness::Options o;
    o.network.unreliableDropRate = 1.0; // no state ever arrives
    PlayerWorld p(2, o);
    ASSERT_TRUE(p.start("DM", {TeamTitles::Team1, TeamTitles::Team2}, false));
    // The copy moves down over time rather than jumping, so the 0.5 tolerance below needs these
    // two seconds.
    p.h().stepSeconds(2.0);
    GameObject* copy = p.copy(1, 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "");
    EXPECT_TRUE(p.pnc(1, 0)->IsSpawnProtected);
    Vec3 at = copy->transform().position();
    EXPECT_LT(Vec3::distance(at, {0, -100, 0}), 0.5f) << at.y;
    EXPECT_EQ(copy->tag(), "Remote");

    // Each client judges its own copy: P1's own body is past its protection, P2's copy of it is not.
    p.h().stepSeconds(4.0);
    // Without this check the next hit would prove nothing, since a protected owner would also keep
    // his health. The hit comes from client 1, whose own copy is still protected; the owner takes
    // 20 off his 100 while that copy stays at 100.
    ASSERT_FALSE(p.pnc(0, 0)->IsSpawnProtected);
    p.hit(1, 0, "TorsoBox", 20.0f);
    p.h().step(3);
    EXPECT_EQ(p.pd(0, 0)->currentHp, 80.0f);
    EXPECT_EQ(p.pd(1, 0)->currentHp, 100.0f);
}

// One step is 0.02 s (75 frames make the 1.5 s below), so the delay of 2 steps is 40 ms and the
// reordering of 4 steps is 80 ms. With a fifth of the states lost as well, states can arrive out
// of order, which is the case this test needs.
TEST(PlayerCopies, ACopyFollowsItsOwnerOverASlowReorderingNetwork) {
    Harness::Options o;
    o.network.delaySteps = 2;
    o.network.reorderSteps = 4;
    o.network.unreliableDropRate = 0.2;
    PlayerWorld p(2, o);
    ASSERT_TRUE(p.start("DM", {TeamTitles::Team1, TeamTitles::Team2}, false));
    // The copy must first have received a state and caught up with a standing owner. Otherwise the
    // first frames of the walk would mix the catching up from the spawn with the following that is
    // measured.
    p.h().stepSeconds(3.0);
    GameObject* owner = p.w.body(0);
    GameObject* copy = p.copy(1, 0);
    PlayerNetworkController* seen = p.pnc(1, 0);
    ASSERT_EQ(copy->name(), "P1");
    ASSERT_LT(Vec3::distance(copy->transform().position(), owner->transform().position()), 0.01f);
    p.walk(0, {1, 0, 0});
    // Two values are tracked: correctPlayerPos is the target taken from the network, and the
    // transform is the smoothed position that moves towards it. Watching the target too catches an
    // older state that was accepted but whose effect the smoothing hides.
    float lastTarget = seen->correctPlayerPos.x, lastX = copy->transform().position().x;
    bool backwards = false;
    for (int frame = 0; frame < 75; ++frame) { // 1.5 s of walking
        p.h().step();
        // The owner walks along +x, so neither value may ever shrink by more than rounding. The
        // flag is only ever set, so a single bad frame out of the 75 is remembered until the check
        // after the loop.
        backwards |=
            seen->correctPlayerPos.x < lastTarget - 1e-4f || copy->transform().position().x < lastX - 1e-4f;
        lastTarget = seen->correctPlayerPos.x;
        lastX = copy->transform().position().x;
    }
    EXPECT_FALSE(backwards) << "a late, older state never pulls the copy back";
    // This has to be measured before the walk is stopped, because the gap closes to under 0.01
    // once the owner stands still.
    EXPECT_GT(owner->transform().position().x - copy->transform().position().x, 0.1f)
        << "it trails while moving";
    p.walk(0, Vec3::zero());
    // The turn is made only now, so that position and rotation must both settle within the same
    // two seconds with no further movement to hide an error.
    owner->transform().setRotation(Quat::euler(0, 90, 0));
    p.h().stepSeconds(2.0);
    EXPECT_LT(Vec3::distance(copy->transform().position(), owner->transform().position()), 0.01f);
    EXPECT_LT(Quat::angle(copy->transform().rotation(), owner->transform().rotation()), 0.5f);
    // The look target is an object of its own on each client, so a copy whose body has arrived
    // could still be looking at the wrong point.
    GameObject* look = seen->lookTarget.get();
    GameObject* ownerLook = p.pnc(0, 0)->lookTarget.get();
    EXPECT_LT(Vec3::distance(look->transform().position(), ownerLook->transform().position()), 0.01f);
}

// Three clients are needed so that there is one that neither owns P1's body nor is the observer:
// client 0 owns it, client 1 is watched, and client 2 can send a message it has no right to send.
struct RemoteBody : ::testing::Test {
    PlayerWorld p{3};
    void SetUp() override {
        ASSERT_TRUE(p.start("DM", {TeamTitles::Team1, TeamTitles::Team2, TeamTitles::Team1}, false));
        p.h().stepSeconds(2.0); // the copies stand where their owners stand, still protected
    }
    Animation* bodyOn(int i, int j) { return p.part(i, j, "Model")->getComponent<Animation>(); }
};

// The owner's CharacterAnimation chooses the clip and its gait, and client 1 receives the clip's
// name and plays it on its own Model. The test therefore checks the choice on client 0 first and
// the playback on client 1 after it, which tells a wrong choice from a failed sync.
TEST_F(RemoteBody, TheOwnersBodyAnimationPlaysOnItsLayerAtTheSpeedOfItsGait) {
    GameObject* owner = p.w.body(0);
    CharacterAnimation* ca = p.pnc(0, 0)->characterAnimation.get();
    ASSERT_NE(ca, nullptr);
    EXPECT_EQ(ca->animationSyncHelper, "stayIdle");
    struct Gait {
        bool run;
        const char* clip;
        const char* type;
        float speed;
    } gaits[] = {{false, "walkFront", "Walking", 1.0f}, {true, "runFront", "Running", 1.4f}};
    // Each gait ends back at stayIdle, so the run starts from rest and cannot pass on what the
    // walk left behind. The key and the motion are set and released together.
    for (const Gait& g : gaits) {
        SCOPED_TRACE(g.clip);
        p.h().input(0).setKey(Key::W, true);
        p.walk(0, owner->transform().forward(), g.run);
        p.h().stepSeconds(0.8);
        EXPECT_EQ(ca->animationSyncHelper, g.clip);
        EXPECT_EQ(ca->animationType, g.type);
        Animation* body = bodyOn(1, 0);
        EXPECT_EQ(p.pnc(1, 0)->MovementAnimation, g.clip);
        const AnimationState* s = body->state(g.clip);
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->enabled);
        // The new clip is blended in, so its weight nears 1 only after a while; the 0.8 s step
        // leaves time for both the sync and the blend.
        EXPECT_GT(s->weight, 0.9f);
        EXPECT_EQ(s->layer, 1);
        EXPECT_EQ(s->wrapMode, WrapMode::Loop);
        EXPECT_FLOAT_EQ(s->speed, g.speed);
        p.h().input(0).setKey(Key::W, false);
        p.walk(0, Vec3::zero());
        p.h().stepSeconds(0.8);
        EXPECT_EQ(p.pnc(1, 0)->MovementAnimation, "stayIdle");
    }
    EXPECT_FALSE(bodyOn(0, 0)->isActiveAndEnabled()) << "the owner does not see his own body";
}

// A pose seen for the first time is limited to the arm bones and noted in mixedAnimations. The
// third pose repeats the first to show that a known one is blended in again without a second
// entry.
TEST_F(RemoteBody, ArmPosesAreRestrictedToTheArmsTheFirstTimeOnly) {
    CharacterAnimation* ca = p.pnc(0, 0)->characterAnimation.get();
    ca->weaponManager.reset(); // the poses are set by hand here, not by the weapon in hand
    PlayerNetworkController* seen = p.pnc(1, 0);
    for (const char* pose : {"gunIdle", "pistolIdle", "gunIdle"}) {
        ca->animationForHands = pose;
        p.h().stepSeconds(0.4);
        EXPECT_EQ(seen->currentBlendedAnimation, pose);
        const AnimationState* s = bodyOn(1, 0)->state(pose);
        EXPECT_TRUE(s->enabled) << pose;
        EXPECT_EQ(s->layer, 4);
    }
    // The order is that of first use: three poses were played, but the second gunIdle adds
    // nothing.
    EXPECT_EQ(seen->mixedAnimations, (std::vector<std::string>{"gunIdle", "pistolIdle"}));
    // The long gun pose raises the right arm; the legs keep the body clip's pose.
    p.h().stepSeconds(0.4);
    // Euler angles can be read back as 0 to 360, so a raise of -80 may appear as 280; 280 - 360
    // gives -80 again.
    float shoulder = p.part(1, 0, "ShoulderR")->transform().localEulerAngles().x;
    EXPECT_NEAR(shoulder > 180 ? shoulder - 360 : shoulder, -80.0f, 2.0f);
    // The arm pose lies on layer 4, above the body clip on layer 1. If it were not restricted to
    // the arms, it would take over the legs as well.
    EXPECT_LT(Quat::angle(p.part(1, 0, "LegL")->transform().localRotation(), Quat::identity()), 0.01f);
}

// The weapon model shown and the shot replayed on it come from the owner alone.
struct ShotLog : Component {
    std::vector<float> values;
    void shotGun(float v) { values.push_back(v); }
    // The component is registered under the message name syncShotGun, not under its method name.
    // It thus hears only what is forwarded by that name to the object it sits on.
    static void describe(ComponentType<ShotLog>& t) { t.message("syncShotGun", &ShotLog::shotGun); }
};

TEST_F(RemoteBody, TheOwnersWeaponModelShowsAndItsShotsReplayOnIt) {
    PlayerNetworkController* seen = p.pnc(1, 0);
    GameObject* holder = seen->thirdPersonWeapons.get();
    ASSERT_NE(holder, nullptr);
    // The models exist on client 1 alone, and their object names are what the owner's activeWeapon
    // is matched against. Only the AK47 carries the log, so an entry also proves that the shot
    // reached the model in hand.
    GameObject* ak = p.h().engine(1).createObject("AK47", holder);
    GameObject* glock = p.h().engine(1).createObject("Glock", holder);
    auto* log = ak->addComponent<ShotLog>();
    CharacterAnimation* ca = p.pnc(0, 0)->characterAnimation.get();
    ca->weaponManager.reset(); // the weapon name is set by hand here, not by the weapon in hand
    ca->activeWeapon = "AK47";
    p.h().stepSeconds(0.3);
    EXPECT_TRUE(ak->activeSelf());
    EXPECT_FALSE(glock->activeSelf());
    EXPECT_EQ(seen->currentActiveWeapon.get(), ak);

    p.pnc(0, 0)->syncShotGun(6);
    p.h().step(3);
    EXPECT_EQ(log->values, (std::vector<float>{6.0f}));
    // Not from another client, and not a message that is no weapon sync.
    p.h().net(2).rpc(p.copy(2, 0), "SyncWeaponsRPC", net::RpcTarget::Others,
                     {Value("syncShotGun"), Value(9.0f)});
    // Each of the two calls breaks one condition only: the first has a valid message but comes
    // from client 2, the second comes from the owner but names no weapon sync. Two logged errors
    // show that both arrived and were refused, not lost.
    p.h().net(0).rpc(p.w.body(0), "SyncWeaponsRPC", net::RpcTarget::Others, {Value("shotGun"), Value(9.0f)});
    p.h().step(3);
    EXPECT_EQ(log->values, (std::vector<float>{6.0f}));
    EXPECT_EQ(p.errors(1, "SyncWeaponsRPC on 'P1' dropped"), 2u);

    ca->activeWeapon = "Bazooka"; // no such model
    p.h().stepSeconds(0.3);
    EXPECT_FALSE(ak->activeSelf());
    EXPECT_FALSE(glock->activeSelf());
    EXPECT_EQ(seen->currentActiveWeapon.get(), ak) << "kept";
}

// The states are handed straight to client 1 with the owner as their sender, so only the checks on
// the values themselves can refuse them.
TEST_F(RemoteBody, ABadStateIsDroppedWholeAndNeverMovesTheBody) {
    const int view = p.w.body(0)->getComponent<NetworkView>()->viewId;
    const RpcInfo fromOwner{p.w.room(0).localPlayer(), 0.0};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A state has eleven values in a fixed order. The name Mallory differs from what the copy
    // holds, so a state that was applied in part before being refused would show.
    auto state = [&](Value pos, Value rot, Value look, Value protection) {
        return Value::Array{pos,        rot,           Value("Mallory"), look,        Value(Quat::identity()),
                            Value("X"), Value("walk"), Value("Null"),    Value("AK"), Value("Walking"),
                            protection};
    };
    const Value ok = Value(Vec3{1, 0, 1}), id = Value(Quat::identity());
    // Each case spoils one thing in an otherwise sound state. 50000 is finite, so it takes a range
    // check and not just a test for NaN; a quaternion of four zeros has no direction to normalise;
    // and an int 0 is refused for its type although it could be read as false.
    struct Case {
        const char* what;
        Value::Array values;
    } cases[] = {
        {"a position that is not a number", state(Value(Vec3{nan, 0, 0}), id, ok, Value(false))},
        {"a position far off the map", state(Value(Vec3{0, 0, 50000}), id, ok, Value(false))},
        {"an endless look target", state(ok, id, Value(Vec3{0, INFINITY, 0}), Value(false))},
        {"a rotation of nothing", state(ok, Value(Quat{0, 0, 0, 0}), ok, Value(false))},
        {"an int for the protection", state(ok, id, ok, Value(int32_t(0)))},
        {"too few values", Value::Array{ok, id}},
    };
    PlayerNetworkController* seen = p.pnc(1, 0);
    const std::string weapon = seen->currentWeaponName; // the owner's weapon in hand
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vec3 target = seen->correctPlayerPos;
        Vec3 at = p.copy(1, 0)->transform().position();
        // The error count runs on through all cases, so each one is compared with the count just
        // before it.
        size_t errors = p.errors(1, "State of player body");
        p.h().net(1).applyState(view, c.values, fromOwner);
        EXPECT_EQ(p.errors(1, "State of player body"), errors + 1);
        EXPECT_EQ(seen->correctPlayerPos, target);
        EXPECT_EQ(seen->PlayerName, "P1");
        EXPECT_TRUE(seen->IsSpawnProtected);
        EXPECT_EQ(seen->currentWeaponName, weapon);
        // The body follows its target frame by frame, so a bad target would move it only in the
        // next step.
        p.h().step();
        Vec3 now = p.copy(1, 0)->transform().position();
        EXPECT_LT(Vec3::distance(now, at), 0.01f) << "the body stayed where it was";
    }
    // A sound state is taken whole.
    p.h().net(1).applyState(view, state(ok, id, ok, Value(false)), fromOwner);
    // These checks run before any further step, because the real owner is still sending and his
    // next state would put his own values back.
    EXPECT_EQ(seen->correctPlayerPos, (Vec3{1, 0, 1}));
    EXPECT_EQ(seen->PlayerName, "Mallory");
    EXPECT_FALSE(seen->IsSpawnProtected);
}

// The size and the count of one for each body together rule out duplicates, strangers and gaps, on
// the owner's client as well as on the others.
TEST_F(RemoteBody, EveryClientListsEveryLivingBodyOnce) {
    for (int i = 0; i < 3; ++i) {
        const auto& living = WaveHumanSpectatorManager::instance(p.h().engine(i))->players;
        ASSERT_EQ(living.size(), 3u) << "client " << i;
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(std::count(living.begin(), living.end(), ObjectRef(p.copy(i, j))), 1)
                << i << " lists " << j;
    }
    p.h().stepSeconds(3.5); // past the protection
    // 150 is more than the full 100 health, so one hit kills. A size of two afterwards shows that
    // the entry was taken out, not left behind empty.
    p.hit(0, 1, "TorsoBox", 150.0f);
    p.h().step(3);
    for (int i = 0; i < 3; ++i) {
        const auto& living = WaveHumanSpectatorManager::instance(p.h().engine(i))->players;
        EXPECT_EQ(living.size(), 2u) << "client " << i;
        EXPECT_EQ(std::count(living.begin(), living.end(), ObjectRef(p.copy(i, 1))), 0) << "client " << i;
    }
}

// A wall of spawn protection in front of team 1's spawn points, across the whole hall.
TEST(PlayerBarriers, ABodyPassesItsOwnSidesBarriersOnly) {
    // The player presses Team1 in every case, so the mode decides along with the barrier's team:
    // in DM even Team_2's barrier lets him through, while in Zombies Team_1's does not.
    struct Case {
        const char* mode;
        const char* barrierTeam;
        bool passes;
    } cases[] = {
        {"TDM", "Team_1", true},
        {"TDM", "Team_2", false},
        {"DM", "Team_2", true},
        {"Zombies", "Team_1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.barrierTeam);
        PlayerWorld p(1);
        ASSERT_TRUE(p.w.connectAll());
        RoomSpec setup;
        setup.mode = c.mode;
        ASSERT_TRUE(p.w.create(0, setup));
        // The box is centred at x = -13 and 1 wide, so it fills -13.5 to -12.5, and its 40 in z
        // leave no way round. It is registered before the join, so the body finds it when it
        // spawns.
        ASSERT_TRUE(p.h().addSceneText(0, R"({"objects": [{"name": "Barrier", "position": [-13, 2, 0],
                   "components": [{"type": "BoxCollider", "size": [1, 4, 40]}]}]})"));
        auto* wall = p.h().find(0, "Barrier")->getComponent<BoxCollider>();
        SpawnBarriers::of(p.h().engine(0)).add(c.barrierTeam, wall);
        ASSERT_TRUE(p.w.pressJoin(0, TeamTitles::Team1));
        p.h().step(3);
        GameObject* me = p.w.body(0);
        ASSERT_NE(me, nullptr);
        auto* cc = me->getComponent<CharacterController>();
        EXPECT_EQ(PhysicsSystem::of(p.h().engine(0)).isIgnoringCollision(*cc, *wall), c.passes);
        p.walk(0, {1, 0, 0});
        p.h().stepSeconds(2.0);
        // A body that passed is well beyond the far face at -12.5, hence more than -11. A blocked
        // one stops short of the near face at -13.5 by its own radius, hence less than -14.
        float x = me->transform().position().x;
        if (c.passes)
            EXPECT_GT(x, -11.0f);
        else
            EXPECT_LT(x, -14.0f);
    }
}

} // namespace
} // namespace brix::test
