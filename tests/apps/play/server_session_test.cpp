// The window on a real room server (`brixmoor-server` as its own process on a free port of
// 127.0.0.1): another player (a headless runner of one client) has made a room there; the person finds it in
// the server list, joins it by a click, sees the other player's body, picks a team and is seen in turn.
// Frames follow the clock here, as the person's loop runs them.
#include "PlayLook.h"
#include "PlayTestSupport.h"
#include "SimRunner.h"

#include "lobby/MenuState.h"
#include "match/HudPilot.h"
#include "match/RoomMultiplayerMenu.h"
#include "match/r_GameUIController.h"
#include "menus/MenuPilot.h"
#include "menus/r_MenuServerListItem.h"
#include "platform/core/Engine.h"
#include "platform/net/NetBinding.h"
#include "platform/net/NetworkView.h"
#include "support/ServerProcess.h"

#include <sstream>

namespace brix::test {
namespace {

// Another player on the server: a runner of one client, stepped on its own clock beside the
// person's frames.
class OtherPlayer {
public:
    OtherPlayer(const std::string& server, std::string& error) {
        std::optional<app::SimOptions> o = app::parseSimOptions(
            {"--server", server, "--clients", "1", "--mode", "TDM", "--seconds", "60", "--seed", "7"}, error);
        if (!o) return;
        o->callerPaces = true;
        runner_ = std::make_unique<app::SimRunner>(*o, nullptr);
        pacer_.start(window::Window::seconds());
    }
    bool ok() const { return runner_ != nullptr; }
    void keepUp() {
        for (int n = pacer_.due(window::Window::seconds()); n > 0; --n)
            if (!runner_->advance()) runner_->group().step(); // its steps are over: it plays on
    }
    app::SimRunner& runner() { return *runner_; }
    Engine& engine() { return runner_->group().client(0).engine(); }
    GameObject* body() {
        RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(engine());
        return rmm ? rmm->Player.get() : nullptr;
    }

private:
    std::unique_ptr<app::SimRunner> runner_;
    window::FramePacer pacer_{0.02};
};

// The copy on `e` of `body` (another client's), or nullptr.
GameObject* copyOn(Engine& e, GameObject* body) {
    const NetworkView* v = body ? body->getComponent<NetworkView>() : nullptr;
    NetworkView* copy = v ? NetworkView::find(e, v->viewId) : nullptr;
    return copy ? &copy->gameObject() : nullptr;
}

TEST_F(PlayTest, OnARealServerThePersonJoinsAnotherPlayersRoomFromTheServerListAndSeesItsBody) {
    ServerProcess server;
    const uint16_t port = server.port();
    ASSERT_NE(port, 0) << server.text;
    const std::string address = "127.0.0.1:" + std::to_string(port);
    std::string error;
    OtherPlayer other(address, error);
    ASSERT_TRUE(other.ok()) << error;
    open({"--server", address, "--size", "640x360"});
    ASSERT_EQ(session->runner().group().size(), 1) << "no pilots on a server unless asked for";
    Engine& me = session->person();
    auto keepUp = [&] {
        other.keepUp();
        server.read(0); // its log, so that its pipe never fills
    };
    auto centre = [&](const Component* c) {
        const auto r = session->layout().rectOf(c);
        EXPECT_TRUE(r) << "not on screen";
        return r ? r->center() : Vec2{};
    };

    // The other player's room shows in the person's list; a click on its entry joins it.
    const net::RoomClient& otherClient = other.runner().group().client(0).net().client();
    ASSERT_TRUE(playUntil([&] { return otherClient.inRoom(); }, 10, keepUp))
        << "the other player makes its room";
    const std::string roomName = otherClient.room()->name();
    r_MenuServerListItem* entry = nullptr;
    ASSERT_TRUE(playUntil(
        [&] {
            entry = MenuPilot(me).serverEntry(roomName);
            return entry && session->layout().rectOf(entry->Action.get());
        },
        10, keepUp))
        << "the person's server list shows \"" << roomName << "\"";
    click(centre(entry->Action.get()));
    const net::RoomClient& mine = session->runner().group().client(0).net().client();
    ASSERT_TRUE(
        playUntil([&] { return mine.inRoom() && me.sceneName() == other.engine().sceneName(); }, 10, keepUp));
    EXPECT_EQ(mine.room()->name(), roomName);
    EXPECT_EQ(mine.room()->playerCount(), 2);

    // The other player's body, drawn on the person's screen in its team's colour.
    GameObject* seen = nullptr;
    ASSERT_TRUE(playUntil([&] { return (seen = copyOn(me, other.body())) != nullptr; }, 10, keepUp));
    Color colour;
    for (const window::SceneLook::Body& b : app::playLook().bodies)
        if (seen->templatePath().starts_with(b.templatePrefix)) colour = b.color;
    session->paceFrame();
    const Vec3 at = seen->transform().position();
    int limbs = 0;
    for (const window::BoxInstance& box : session->scene().boxes) {
        const Vec3 c{box.model.at(0, 3), box.model.at(1, 3), box.model.at(2, 3)};
        if (box.color == colour && Vec3::distance(c, at) < 2.5f) ++limbs;
    }
    EXPECT_GE(limbs, 3) << "the body's limbs near " << at.x << ", " << at.y << ", " << at.z;

    // The person picks a team on the HUD (whichever the balance lets it join: the other player's
    // team may arrive before or after the HUD shows), spawns, and the other player sees that body.
    HudPilot hud(me);
    std::optional<HudPilot::JoinButton> join;
    ASSERT_TRUE(playUntil(
        [&] {
            for (lobby::TeamTitles t : {lobby::TeamTitles::Team2, lobby::TeamTitles::Team1})
                if ((join = hud.joinButton(t)) && join->usable) return true;
            return false;
        },
        10, keepUp));
    session->paceFrame();
    r_GameUIController* ui = r_GameUIController::instance(me);
    click(centre(join->title == lobby::TeamTitles::Team1 ? ui->m_JoinTeam1Button.get()
                                                         : ui->m_JoinTeam2Button.get()));
    GameObject* mineBody = nullptr;
    ASSERT_TRUE(playUntil(
        [&] {
            RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(me);
            mineBody = rmm ? rmm->Player.get() : nullptr;
            return mineBody && copyOn(other.engine(), mineBody);
        },
        10, keepUp))
        << "the other player sees the person's body";

    std::ostringstream err;
    EXPECT_EQ(session->finish(err), 0) << err.str();
    EXPECT_EQ(other.runner().finish(), 0) << other.runner().report().dump();
    session.reset(); // before the server goes

    // Stopped with the other player still in its room, the server tells it and exits cleanly.
    server.terminate();
    const double until = ServerProcess::wall() + 5;
    while (!server.exited() && ServerProcess::wall() < until)
        other.keepUp();
    EXPECT_TRUE(server.exited());
    EXPECT_EQ(server.status, 0) << server.text;
}

} // namespace
} // namespace brix::test
