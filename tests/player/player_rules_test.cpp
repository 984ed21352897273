// The player's pure rules: which remote values pass, the death thresholds, the hit marker's
// square, the owner's body clip and arm pose, and the teammate rule.
#include "player/PlayerRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace brix::player {
namespace {

// Plain function calls are checked against tables of inputs and expected results, with no engine
// or scene running. The cases sit on the borders of the rules: the last value that passes beside
// the first that fails, and inputs where two conditions hold at once, so that the order in which
// they are asked shows. NaN and infinity are named here because they slip through simple range
// checks: a comparison with NaN is false, so a test that only rejects values below zero would
// accept it.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(PlayerRules, RemoteValuesMustBeFiniteAndOnTheMap) {
    EXPECT_TRUE(isValidDamage(0.0f));
    EXPECT_TRUE(isValidDamage(250.0f));
    for (float bad : {-0.001f, -50.0f, kNaN, kInf, -kInf})
        EXPECT_FALSE(isValidDamage(bad)) << bad;

    EXPECT_TRUE(isValidPosition({0, -100, 0})) << "where a copy waits for its first state";
    // The limit itself is still on the map, with either sign; one unit more is not. The waiting
    // place 100 below the origin has to stay inside the limit, or a fresh copy's position would be
    // refused.
    EXPECT_TRUE(isValidPosition({kMaxCoordinate, -kMaxCoordinate, 20}));
    for (Vec3 bad : {Vec3{kMaxCoordinate + 1, 0, 0}, Vec3{0, -5000, 0}, Vec3{0, 0, 1e30f}, Vec3{kNaN, 0, 0},
                     Vec3{0, kInf, 0}})
        EXPECT_FALSE(isValidPosition(bad)) << bad.x << " " << bad.y << " " << bad.z;

    // The length matters only in that it must allow normalising: (0, 0, 0, 3) divided by 3 is the
    // identity, while four zeros have no direction to recover.
    EXPECT_TRUE(isValidRotation(Quat::identity()));
    EXPECT_TRUE(isValidRotation(Quat{0, 0, 0, 3})) << "not unit, but it normalises";
    for (Quat bad : {Quat{0, 0, 0, 0}, Quat{kNaN, 0, 0, 1}, Quat{0, 0, kInf, 1}})
        EXPECT_FALSE(isValidRotation(bad));
}

// The two rules differ at exactly zero: a player left with 0 survives the hit, while a bot with 0
// is dead. Sharing one comparison between them would break one side.
TEST(PlayerRules, APlayersHitKillsBelowZeroABotsAtZero) {
    EXPECT_FALSE(playerHitKills(0.0f));
    EXPECT_TRUE(playerHitKills(-0.01f));
    EXPECT_TRUE(botHitKills(0.0f));
    EXPECT_TRUE(botHitKills(-3.0f));
    EXPECT_FALSE(botHitKills(0.01f));
}

// The side is a fifteenth of the height, raised to the next even number so that its half is a
// whole pixel. The corner is then half of what remains: (1280 - 48) / 2 = 616 and (720 - 48) / 2 =
// 336. An odd remainder is cut down, as in (333 - 4) / 2 = 164.
TEST(PlayerRules, TheHitMarkerIsAnEvenSquareInTheMiddle) {
    struct Case {
        int w, h;
        Rect r;
    } cases[] = {
        {1280, 720, {616, 336, 48, 48}}, // 720 / 15 = 48, even already
        {800, 600, {380, 280, 40, 40}},
        {1000, 765, {474, 356, 52, 52}}, // 765 / 15 = 51, rounded up to 52
        {333, 45, {164, 20, 4, 4}},      // 3 -> 4, halves in whole pixels
    };
    for (const Case& c : cases) {
        Rect r = hitMarkerRect(c.w, c.h);
        EXPECT_EQ(r, c.r) << c.w << "x" << c.h << " gave " << r.x << "," << r.y << " " << r.width;
    }
}

TEST(PlayerRules, TheOwnersBodyClipFollowsTheMotorAndTheKeys) {
    using C = BodyClip;
    using K = MoveKind;
    // The MotorView flags are given by position: crouching, prone, grounded, walking, running,
    // then the forward, left, back and right keys. Flags left off the end are false. Reordering
    // the struct's fields would silently change what these rows mean.
    struct Case {
        const char* what;
        MotorView m;
        BodyChoice want;
    } cases[] = {
        {"in the air", {false, false, false, false, false, true}, {C::jumpPose, K::Unchanged}},
        {"standing", {false, false, true, false, false}, {C::stayIdle, K::Unchanged}},
        {"walking forward", {false, false, true, true, false, true, true}, {C::walkFront, K::Walking}},
        {"walking left", {false, false, true, true, false, false, true}, {C::walkLeft, K::Walking}},
        {"left and back is back",
         {false, false, true, true, false, false, true, true},
         {C::walkBack, K::Walking}},
        {"walking right",
         {false, false, true, true, false, false, false, false, true},
         {C::walkRight, K::Walking}},
        {"walking without a key", {false, false, true, true, false}, {C::None, K::Walking}},
        {"running forward", {false, false, true, true, true, true}, {C::runFront, K::Running}},
        {"running sideways", {false, false, true, true, true, false, true}, {C::None, K::Running}},
        {"crouching still", {true, false, true, false, false}, {C::crouchIdle, K::Crouch}},
        {"crouching forward", {true, false, true, true, false, true}, {C::crouchFront, K::Crouch}},
        {"crouching right",
         {true, false, true, true, false, false, false, false, true},
         {C::crouchRight, K::Crouch}},
        {"crouching back", {true, false, true, true, false, false, false, true}, {C::crouchBack, K::Crouch}},
        {"crouching and prone is crouching", {true, true, true, false, false}, {C::crouchIdle, K::Crouch}},
        {"prone changes nothing", {false, true, true, true, false, true}, {C::None, K::Unchanged}},
    };
    // Forward wins over left, and back wins over left. A clip of None can still come with a new
    // move kind, as in running sideways, so the two halves of the choice are compared together.
    for (const Case& c : cases)
        EXPECT_EQ(bodyChoice(c.m), c.want) << c.what;
}

// The first argument is prone and the rest say which weapon lists hold the weapon, two-handed,
// pistol, then knife. Null and Unchanged are different answers: prone gives Null even for a listed
// weapon, while a weapon on no list leaves the pose as it was.
TEST(PlayerRules, TheArmPoseComesFromTheWeaponsListAndProneDropsIt) {
    EXPECT_EQ(armPose(true, true, false, false), ArmPose::Null);
    EXPECT_EQ(armPose(false, true, true, true), ArmPose::gunIdle) << "the two-handed list is asked first";
    EXPECT_EQ(armPose(false, false, true, true), ArmPose::pistolIdle);
    EXPECT_EQ(armPose(false, false, false, true), ArmPose::knifeIdle);
    EXPECT_EQ(armPose(false, false, false, false), ArmPose::Unchanged);
}

// Equal team names are not enough, since the mode has to be a team mode too. The loop passes
// matching names on purpose, so that only the mode can make the answer false.
TEST(PlayerRules, OnlyTeamModesSpareTeammates) {
    EXPECT_TRUE(teammateRule("TDM", "Team_1", "Team_1").teammate);
    EXPECT_FALSE(teammateRule("TDM", "Team_2", "Team_1").teammate);
    EXPECT_TRUE(teammateRule("YouVsBots", "Team_1", "Team_1").teamMode);
    for (const char* mode : {"DM", "GunGame", "Zombies", "Wave Survival"}) {
        TeammateRule r = teammateRule(mode, "Team_1", "Team_1");
        EXPECT_FALSE(r.teamMode) << mode;
        EXPECT_FALSE(r.teammate) << mode;
    }
}

} // namespace
} // namespace brix::player
