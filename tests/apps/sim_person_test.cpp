// The match runner with a person at client 1 (the window's way of running it), a frame at a
// time: it presets the person's create panel but never presses the person's buttons, waits for
// as long as the person takes, and then brings the other clients into the person's room.
#include "SimRunner.h"

#include "lobby/MenuState.h"
#include "lobby/room_properties.h"
#include "match/HudPilot.h"
#include "menus/MenuPilot.h"
#include "menus/r_DropdownController.h"
#include "menus/r_MenuUIController.h"
#include "platform/core/Engine.h"
#include "platform/net/NetBinding.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace brix::test {
namespace {

struct PersonRun : ::testing::Test {
    std::unique_ptr<app::SimRunner> runner;

    PersonRun() {
        app::SimOptions o;
        o.clients = 2;
        o.person = true;
        o.mode = "DM";
        o.seconds = std::numeric_limits<double>::infinity();
        runner = std::make_unique<app::SimRunner>(o, nullptr);
    }
    Engine& client(int i) { return runner->group().client(i).engine(); }
    bool inRoom(int i) { return runner->group().client(i).net().client().inRoom(); }
    // Frames until `done`; false when the runner ran out of steps or the frames ran out first.
    bool advanceUntil(const std::function<bool()>& done, int frames) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            if (!runner->advance()) return false;
        }
        return done();
    }
    std::string teamOf(int i) {
        const Value* v = net::findProperty(runner->group().client(i).net().client().localPlayerProperties(),
                                           lobby::PlayerProps::TeamName);
        const std::string* t = v ? v->get<std::string>() : nullptr;
        return t ? *t : std::string();
    }
};

TEST_F(PersonRun, TheRunnerWaitsForThePersonAndBringsTheOthersIntoTheirRoom) {
    ASSERT_TRUE(advanceUntil([&] { return MenuPilot(client(0)).inState(MenuState::Lobby); }, 200));
    // Half a minute in the lobby: nobody presses the person's buttons for them.
    EXPECT_FALSE(advanceUntil([&] { return !MenuPilot(client(0)).inState(MenuState::Lobby); }, 1500));
    EXPECT_FALSE(inRoom(0));
    EXPECT_FALSE(inRoom(1));

    // The person opens the create panel: the runner sets the mode it was given there.
    MenuPilot me(client(0));
    ASSERT_TRUE(me.openCreatePanel()) << me.problem();
    ASSERT_TRUE(advanceUntil([&] { return me.menu()->m_GameMode == "DM"; }, 50));
    EXPECT_TRUE(MenuPilot(client(0)).inState(MenuState::Create)) << "the panel stays open for the person";
    ASSERT_TRUE(me.chooseMap("Docks")) << me.problem(); // the person changes the map before "continue"
    ASSERT_TRUE(me.pressContinue()) << me.problem();
    ASSERT_TRUE(advanceUntil([&] { return client(0).sceneName() == "Docks" && client(1).sceneName() == "Docks"; }, 600))
        << "the other client joins the person's room, on the map the person chose";

    // The others wait for the person's team before they choose theirs.
    EXPECT_FALSE(advanceUntil([&] { return teamOf(1) == "Team_1" || teamOf(1) == "Team_2"; }, 300));
    HudPilot hud(client(0));
    ASSERT_TRUE(advanceUntil([&] {
        auto b = hud.joinButton(lobby::TeamTitles::Team1);
        return b && b->usable;
    }, 100));
    ASSERT_TRUE(hud.pressJoin(lobby::TeamTitles::Team1)) << hud.problem();
    ASSERT_TRUE(advanceUntil([&] { return teamOf(1) == "Team_1" || teamOf(1) == "Team_2"; }, 300));
    EXPECT_EQ(teamOf(0), "Team_1");
    EXPECT_EQ(runner->finish(), 0);
}

} // namespace
} // namespace brix::test
