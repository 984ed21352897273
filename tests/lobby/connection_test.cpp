// The online front end's connection: automatic connection and the lobby's second, the region
// change, a lost connection, the GUI pass (connecting box, fade) and the failure paths of
// creating and entering rooms.
#include "lobby/MenuState.h"
#include "lobby/ServerChose.h"
#include "lobby/room_properties.h"
#include "menus/r_MenuServerListItem.h"
#include "platform/ui/Gui.h"
#include "progression/PrefKeys.h"
#include "progression/m_PrefsHandler.h"
#include "support/FrontEnd.h"

#include <gtest/gtest.h>

namespace brix::test {
namespace {

using namespace lobby;

// A null panel counts as not shown, so EXPECT_FALSE(shown(...)) also passes when the panel was not
// found at all; only EXPECT_TRUE proves that it exists. The harness and client index take no part
// in the result.
bool shown(Harness& h, int i, const ObjectRef& panel) {
    (void)h;
    (void)i;
    return panel && panel->activeSelf();
}

// Follows one client from the connecting box to the lobby without pressing anything. The second is
// measured in engine time, from the frame whose log has the join to the frame whose state is
// Lobby.
TEST(Connection, TheClientConnectsByItselfAndShowsTheLobbyOneSecondAfterJoiningIt) {
    Harness h(frontEndOptions(1));
    loadOnAll(h, "Main");
    h.step(); // the scene's first frame
    r_MenuUIController* m = menuOf(h, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->m_State, MenuState::Connect);
    EXPECT_TRUE(shown(h, 0, m->MenuPan));
    EXPECT_FALSE(shown(h, 0, m->LobbyPan));
    EXPECT_NE(Gui::of(h.engine(0)).findText("Connecting...", GuiKind::Box), nullptr);
    EXPECT_EQ(h.room(0).gameVersion(), ConnectMenu::kGameVersion);

    // stepUntil stops as soon as the condition holds, so the time read next is that of the joining
    // frame, and the box must be gone by then, not a frame later.
    ASSERT_TRUE(h.stepUntil([&] { return h.log(0).contains("Joined master server"); }, 50));
    const double joinedAt = h.engine(0).time().time;
    EXPECT_EQ(Gui::of(h.engine(0)).findText("Connecting..."), nullptr) << "connected: no box";
    ASSERT_TRUE(h.stepUntil([&] { return m->m_State == MenuState::Lobby; }, 100));
    // At 0.02 s a frame the tolerance is two and a half frames, which absorbs the rounding of the
    // wait to whole frames.
    EXPECT_NEAR(h.engine(0).time().time - joinedAt, 1.0, 0.05);
    // The state has only just changed; one more frame lets the panels and texts follow it before
    // they are checked.
    h.step();
    EXPECT_FALSE(shown(h, 0, m->MenuPan));
    EXPECT_TRUE(shown(h, 0, m->LobbyPan));
    EXPECT_FALSE(shown(h, 0, m->CreateServerPan));
    EXPECT_EQ(m_PrefsHandler::GetInt(h.prefs(0), prefkeys::GamePlays), 1);
    EXPECT_EQ(m->serverRegionConnected->text, "Connected Region: eu");
    EXPECT_TRUE(m->serverRegionConnected->gameObject().parent()->activeSelf())
        << "lob is shown when connected";
    EXPECT_EQ(m->PlaysTxt->text, "Plays: 1");
}

// The change has two steps: leaving the lobby brings back the region choice with its panels, and
// only the region button then starts the new connection.
TEST(Connection, TheRegionButtonsReconnectInTheChosenRegion) {
    Harness h(frontEndOptions(1));
    ASSERT_TRUE(enterLobby(h));
    r_MenuUIController* m = menuOf(h, 0);
    MenuPilot pilot(h.engine(0));
    ASSERT_TRUE(pilot.pressChangeServer());
    ASSERT_TRUE(h.stepUntil([&] { return m->m_State == MenuState::Connect; }, 20));
    EXPECT_TRUE(shown(h, 0, m->MenuPan));
    EXPECT_FALSE(shown(h, 0, m->LobbyPan));
    EXPECT_FALSE(m->serverRegionConnected->gameObject().parent()->activeSelf()) << "lob hidden";

    ASSERT_TRUE(pilot.pressRegion("us")) << pilot.problem();
    // Both conditions are needed: the room client can carry the new region before it has reached
    // the lobby again, and the menu must have followed it there.
    ASSERT_TRUE(h.stepUntil([&] { return h.room(0).region() == net::Region::Us && inLobbyMenu(h, 0); }, 300))
        << net::clientStateName(h.room(0).state()) << " " << net::regionToken(h.room(0).region());
    // Spelled out rather than taken from the constant, so that a reconnect with another version,
    // or a changed constant, shows here.
    EXPECT_EQ(h.room(0).gameVersion(), "2.0");
    h.step();
    EXPECT_EQ(m->serverRegionConnected->text, "Connected Region: us");
    EXPECT_FALSE(ServerChose::regionChangePending(h.engine(0)));
    EXPECT_EQ(h.log(0).errors(), std::vector<std::string>{});
}

// The room belongs to the second client, whose link stays up, so it outlives the first client's
// disconnection and can be listed again afterwards.
TEST(Connection, ALostConnectionReturnsTheMenuToTheRegionChoiceAndReconnects) {
    Harness h(frontEndOptions(2));
    ASSERT_TRUE(enterLobby(h));
    ASSERT_TRUE(createRoomFromMenu(h, 1, {"DM", "Docks", "Stay", ""}));
    ASSERT_TRUE(waitForEntry(h, 0, "Stay: DM"));
    r_MenuUIController* m = menuOf(h, 0);
    // Client programs get their links in order: client 1 has link 1.
    h.network().dropLink(1);
    // Harness indices start at 0 while links count from 1: link 1 is the client that h.room(0) and
    // menuOf(h, 0) refer to.
    ASSERT_TRUE(h.stepUntil([&] { return m->m_State == MenuState::Connect; }, 20));
    // Checked before the reconnect, since a stale entry left in the list would satisfy the final
    // waitForEntry without a new listing.
    EXPECT_TRUE(m->entries().empty()) << "the server list is cleared";
    ASSERT_TRUE(h.stepUntil([&] { return inLobbyMenu(h, 0); }, 300));
    EXPECT_TRUE(waitForEntry(h, 0, "Stay: DM"));
}

TEST(Connection, EnteringARoomPausesTheDispatchAndFadesOutBeforeTheMapLoads) {
    Harness h(frontEndOptions(1));
    ASSERT_TRUE(enterLobby(h));
    ASSERT_TRUE(createRoomFromMenu(h, 0, {"TDM", "Foundry", "Fade", ""}));
    ConnectMenu* cm = lobbyOf(h, 0);
    EXPECT_TRUE(cm->connectingToRoom);
    EXPECT_TRUE(h.room(0).dispatchPaused());
    EXPECT_TRUE(h.log(0).contains("Joined room: Fade"));
    std::vector<float> alphas;
    for (int f = 0; f < 5; ++f) {
        // The size check after the loop expects five values from five frames, so the black texture
        // must be drawn exactly once in each.
        h.step();
        for (const GuiEntry* e : Gui::of(h.engine(0)).entriesOf(GuiKind::Texture))
            if (e->texture == "UI/BlackScreen") alphas.push_back(e->color.a);
    }
    // The join's own frame drew the first 0.3 (15 x 0.02 s a frame): black in four frames.
    ASSERT_EQ(alphas.size(), 5u);
    // Each frame adds 0.3 to the alpha: 0.3 at the join, then 0.6 and 0.9, and 1.2 is clamped to
    // 1. The sums get a tolerance; the clamped value is exact and has to stay there.
    EXPECT_NEAR(alphas[0], 0.6f, 1e-4f);
    EXPECT_NEAR(alphas[1], 0.9f, 1e-4f);
    EXPECT_FLOAT_EQ(alphas[2], 1.0f);
    EXPECT_FLOAT_EQ(alphas[4], 1.0f);
    EXPECT_EQ(h.engine(0).sceneName(), "Main") << "the map waits a second";
    // Only five frames, 0.1 s, have passed since the join; 60 more make 1.2 s, enough for the rest
    // of the second.
    ASSERT_TRUE(h.stepUntil([&] { return h.engine(0).sceneName() == "Foundry"; }, 60));
    EXPECT_TRUE(h.room(0).dispatchPaused()) << "until the match scene resumes it";
}

// The join itself succeeds and the map is refused only afterwards, so the client has to undo an
// entry already begun: leave the room, resume the dispatch and clear connectingToRoom.
TEST(Connection, ARoomWithoutALoadableMapIsLeftWithAReason) {
    Harness h(frontEndOptions(2));
    // Client 2 is another program on the same service, outside the front end.
    ASSERT_TRUE(h.room(1).connect(ConnectMenu::kGameVersion));
    h.engine(0).loadScene("Main");
    ASSERT_TRUE(h.stepUntil([&] { return inLobbyMenu(h, 0) && h.room(1).inLobby(); }, 300));
    // Its room names a map this client does not have.
    net::RoomOptions o;
    o.maxPlayers = 4;
    // A relative path to the front end's own scene instead of a plain map name. It must be refused
    // as it stands, not resolved to a scene; the status quotes it unchanged.
    o.properties[RoomProps::MapName] = Value("../scenes/Main");
    o.lobbyKeys = onlineLobbyKeys();
    ASSERT_TRUE(h.room(1).createRoom("Strange: DM", o));
    ASSERT_TRUE(waitForEntry(h, 0, "Strange: DM"));
    ASSERT_TRUE(MenuPilot(h.engine(0)).join("Strange: DM"));
    ASSERT_TRUE(h.stepUntil([&] { return h.log(0).contains("Joined room: "); }, 20));
    // 20 frames are 0.4 s, so the room is left well before the one-second wait for a map load
    // would end.
    ASSERT_TRUE(h.stepUntil([&] { return h.room(0).inLobby(); }, 20));
    EXPECT_EQ(h.engine(0).sceneName(), "Main");
    EXPECT_FALSE(h.room(0).dispatchPaused());
    EXPECT_FALSE(lobbyOf(h, 0)->connectingToRoom);
    EXPECT_EQ(MenuPilot(h.engine(0)).shownText("status"),
              "Could not enter the room: no map scene '../scenes/Main'");
}

// Both clients ask for the same name and mode, and the second request is refused because the first
// room still exists.
TEST(Connection, ARefusedCreationLeavesThePlayerInTheLobbyWithTheReason) {
    Harness h(frontEndOptions(2));
    ASSERT_TRUE(enterLobby(h));
    ASSERT_TRUE(createRoomFromMenu(h, 0, {"TDM", "Docks", "Twin", ""}));
    std::string problem;
    EXPECT_FALSE(createRoomFromMenu(h, 1, {"TDM", "Docks", "Twin", ""}, &problem));
    EXPECT_TRUE(h.room(1).inLobby());
    // Exactly one: the refusal must be neither lost nor reported twice.
    EXPECT_EQ(h.log(1).count("Failed on creating room"), 1u);
    // Only the fixed start of the message is compared; the reason after it is left open.
    EXPECT_NE(MenuPilot(h.engine(1)).shownText("status").find("Could not create the room: "),
              std::string::npos);
    EXPECT_FALSE(lobbyOf(h, 1)->connectingToRoom);
}

// Continue is pressed three times: to send the request, while it is pending, and once in the room.
// The later presses must neither send a second request that fails nor cancel the entry under way.
TEST(Connection, ContinuePressedAgainWhileTheRoomIsOnItsWayReportsNoFailure) {
    Harness h(frontEndOptions(1));
    ASSERT_TRUE(enterLobby(h));
    ASSERT_TRUE(openCreatePanel(h, 0));
    MenuPilot pilot(h.engine(0));
    ASSERT_TRUE(pilot.typeRoomName("Twice"));
    ASSERT_TRUE(pilot.pressContinue());
    ASSERT_TRUE(pilot.pressContinue()) << "the request is on its way";
    ASSERT_TRUE(h.stepUntil([&] { return h.room(0).inRoom(); }, 20));
    ASSERT_TRUE(pilot.pressContinue()) << "in the room, during the fade";
    // Gives a failure caused by the last press a few frames to reach the log or the status before
    // both are checked.
    h.step(3);
    // Only the name was typed, so the mode here and the Warehouse map below are the create panel's
    // defaults.
    EXPECT_EQ(h.room(0).room()->name(), "Twice: Wave Survival");
    EXPECT_EQ(h.log(0).errors(), std::vector<std::string>{});
    EXPECT_EQ(pilot.shownText("status"), "");
    EXPECT_TRUE(lobbyOf(h, 0)->connectingToRoom);
    ASSERT_TRUE(h.stepUntil([&] { return h.engine(0).sceneName() == "Warehouse"; }, 120));
}

TEST(Connection, BackFromAMatchTheFrontEndShowsTheLobbyAgain) {
    Harness h(frontEndOptions(1));
    ASSERT_TRUE(enterLobby(h));
    ASSERT_TRUE(createRoomFromMenu(h, 0, {"DM", "Docks", "Round", ""}));
    ASSERT_TRUE(h.stepUntil([&] { return h.engine(0).sceneName() == "Docks"; }, 120));
    // What a match does on leaving: resume, leave, pause for the way back, load the front end.
    h.room(0).setDispatchPaused(false);
    ASSERT_TRUE(h.room(0).leaveRoom());
    // Leaving takes effect over some frames, so the dispatch is paused again only once the client
    // is out of the room.
    ASSERT_TRUE(h.stepUntil([&] { return !h.room(0).inRoom(); }, 20));
    h.room(0).setDispatchPaused(true);
    ASSERT_TRUE(h.loadScene(0, "Main"));
    ASSERT_TRUE(h.stepUntil([&] { return inLobbyMenu(h, 0); }, 200));
    // The test paused the dispatch before loading the scene and does not resume it, so the front
    // end must have done so itself.
    EXPECT_FALSE(h.room(0).dispatchPaused());
    EXPECT_TRUE(h.room(0).inLobby());
    // Each start of the front end counts as a play: one from enterLobby, one from the return.
    EXPECT_EQ(m_PrefsHandler::GetInt(h.prefs(0), prefkeys::GamePlays), 2);
}

// The order shows in the play count: wiped after counting, its key is gone; wiped before, the
// count would have written it anew.
TEST(Connection, DeletePrefsWipesTheStoreAtStartAfterCountingThePlay) {
    Harness h(frontEndOptions(1));
    h.prefs(0).setInt("BRIXMOOR v2Kills", 77);
    std::string err;
    // A scene with just this component, whose single rank needs 0 kills, so the wiped store still
    // yields level 1.
    ASSERT_TRUE(h.addSceneText(0, R"({"objects": [{"name": "L", "components": [
        {"type": "ConnectMenu", "DeletePrefs": true, "Level": [{"Level_Level": 1, "Level_Kills_Required": 0}]}]}]})",
                               &err))
        << err;
    // The component starts in this first frame, which does both the counting and the wipe.
    h.step();
    EXPECT_FALSE(h.prefs(0).hasKey("BRIXMOOR v2Kills"));
    EXPECT_FALSE(h.prefs(0).hasKey("BRIXMOOR v2GamePlays"));
    EXPECT_EQ(m_PrefsHandler::GetInt(h.prefs(0), prefkeys::Level), 1)
        << "the rank is read again with its default";
}

} // namespace
} // namespace brix::test
