// Whom an explosion spares, in real rooms: on the shooter's client a remote player's body takes
// the damage unless it is on this player's team in a team mode ("DM" spares nobody), anything
// that is no player takes it, and this client's own body never does.
#include "match/RoomMultiplayerMenu.h"
#include "support/MatchWorld.h"
#include "weapons/ExplosionDamage.h"
#include "weapons/ShotScene.h"

#include <gmock/gmock.h>

namespace brix::test {
namespace {

using ::testing::ElementsAre;
using ::testing::FloatNear;

// A 1 m box centred at `at` under `parent`, with a probe of what reaches it.
ShotProbe* target(Engine& e, GameObject* parent, Vec3 at) {
    GameObject* o = e.createObject("Target", parent);
    o->transform().setPosition(at);
    o->transform().setRotation(Quat::identity()); // square to the axes, however the body turns
    o->addComponent<BoxCollider>()->size = Vec3::one();
    return o->addComponent<ShotProbe>();
}

TEST(ExplosionTeams, TeamMatesAreSparedInTeamModesAndTheShootersOwnBodyAlways) {
    struct Case {
        const char* mode;
        const char *mine, *theirs;
        bool theyTakeIt;
    };
    for (const Case& c : {Case{"TDM", "Team_1", "Team_2", true}, Case{"TDM", "Team_1", "Team_1", false},
                          Case{"DM", "Team_1", "Team_1", true}}) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.mine + " against " + c.theirs);
        MatchWorld w(2);
        ASSERT_TRUE(w.connectAll());
        RoomSpec setup;
        setup.mode = c.mode;
        ASSERT_TRUE(w.create(0, setup));
        ASSERT_TRUE(w.join(1, "Arena"));
        w.rmm(0)->SpawnPlayer(c.mine);
        w.rmm(1)->SpawnPlayer(c.theirs);
        ASSERT_TRUE(w.h().stepUntil([&] { return w.copyOf(0, 1) != nullptr; }, 50));
        w.h().step(5); // the team names have reached client 1's copy of the tables
        // The copy glides to where its owner stands; the targets ride on it from there.
        ASSERT_TRUE(w.h().stepUntil(
            [&] {
                return Vec3::distance(w.copyOf(0, 1)->transform().position(), w.body(1)->transform().position()) <
                       1e-4f;
            },
            500));

        Engine& e = w.h().engine(0);
        GameObject* theirBody = w.copyOf(0, 1);
        GameObject* myBody = w.body(0);
        ShotProbe* them = target(e, theirBody, {12, 1, 5}); // near face 2.5 m from the centre
        ShotProbe* me = target(e, myBody, {9, 1, 6.5f});    // 1 m
        ShotProbe* crate = target(e, nullptr, {6, 1, 5});   // no player: 2.5 m
        e.instantiate("Weapons/Explosions/Explosion", {9, 1, 5}, Quat::identity());
        w.h().step();
        if (c.theyTakeIt)
            EXPECT_THAT(them->applyDamage, ElementsAre(FloatNear(50, 1e-3f)));
        else
            EXPECT_TRUE(them->applyDamage.empty());
        EXPECT_TRUE(me->applyDamage.empty());
        EXPECT_THAT(crate->applyDamage, ElementsAre(FloatNear(50, 1e-3f)));
    }
}

} // namespace
} // namespace brix::test
