// What the person sees, drawn by the play program under Mesa's software renderer and compared
// with the stored pictures: the front end's lobby, the server list with a room in it, and a map
// with the players' bodies on it.
#include "PlayTestSupport.h"

#include "lobby/MenuState.h"
#include "menus/MenuPilot.h"
#include "menus/r_DropdownController.h"
#include "menus/r_MenuUIController.h"
#include "platform/core/Engine.h"

#include <sstream>

namespace brix::test {
namespace {

// The whole program: flags in, a PNG of the last frame out.
window::Picture playAndShoot(const std::filesystem::path& profile, std::vector<std::string> flags) {
    const std::filesystem::path shot = profile / "shot.png";
    flags.insert(flags.end(),
                 {"--profile-dir", profile.string(), "--size", "960x540", "--screenshot", shot.string()});
    std::ostringstream out, err;
    const int status = app::runPlay(flags, out, err);
    EXPECT_EQ(status, 0) << err.str() << out.str();
    window::Picture p;
    std::string error;
    EXPECT_TRUE(window::readPng(shot, p, error)) << error;
    return p;
}

TEST_F(PlayTest, TheMainMenuShowsTheLobby) {
    expectLooksLike(playAndShoot(profile(), {"--pilots", "0", "--frames", "120"}), "main_menu");
}

TEST_F(PlayTest, TheServerListShowsAnotherPlayersRoom) {
    open({"--pilots", "1", "--size", "960x540"});
    Engine& me = session->person();
    Engine& other = session->runner().group().client(1).engine();
    ASSERT_TRUE(runUntil(
        [&] { return MenuPilot(me).inState(MenuState::Lobby) && MenuPilot(other).inState(MenuState::Lobby); },
        200));
    // The other player makes a room in their menu; the person stays in the lobby.
    MenuPilot pilot(other);
    ASSERT_TRUE(pilot.openCreatePanel()) << pilot.problem();
    ASSERT_TRUE(runUntil(
        [&] {
            r_DropdownController* dd = r_DropdownController::instance(other);
            return dd && dd->isActiveAndEnabled() && !pilot.menu()->m_GameMode.empty();
        },
        20));
    ASSERT_TRUE(pilot.chooseMode("TDM")) << pilot.problem();
    ASSERT_TRUE(pilot.pressContinue()) << pilot.problem();
    ASSERT_TRUE(runUntil([&] { return MenuPilot(me).serverEntries().size() == 1; }, 300));
    for (int i = 0; i < 10; ++i)
        session->frame();
    expectLooksLike(session->capture(), "server_list");
}

TEST_F(PlayTest, AMapShowsThePlayersBodies) {
    const window::Picture p = playAndShoot(
        profile(), {"--autopilot", "--pilots", "2", "--mode", "TDM", "--map", "Foundry", "--frames", "330"});
    expectLooksLike(p, "map_with_bodies");
}

} // namespace
} // namespace brix::test
