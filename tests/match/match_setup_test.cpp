/*
 * Plays a match from the creation of the room to the return to the front end, with several clients
 * in one process. Clients connect, one creates the room and becomes its master, and the others
 * join it by name. A join button then makes RoomMultiplayerMenu spawn a body and publish the
 * player's team. Properties and bodies reach other clients only as frames pass, so the tests step
 * the world between acting on one client and reading another. Leaving or losing the connection
 * leads back to the "Main" scene.
 */
#include "match/RoomMultiplayerMenu.h"
#include "match/r_GameUIController.h"
#include "platform/ads/AdService.h"
#include "platform/net/NetworkView.h"
#include "platform/ui/Text.h"
#include "support/MatchWorld.h"

#include <gtest/gtest.h>

#include <set>

namespace brix::test {
namespace {

using lobby::TeamTitles;
namespace Props = lobby::PlayerProps;

// Counts the "Ping" updates of one player that reach a client.
class PingWatch : public Component {
public:
    // Has to be set before updates are counted, as the handler compares every message with it.
    int actor = 0;
    int updates = 0;
    // The value is an array with the player first and the names of the changed properties after
    // it, so a message with "Ping" among other names adds one.
    void OnPlayerPropertiesUpdate(const Value& v) {
        const Value::Array* a = v.get<Value::Array>();
        // The order of the tests matters: the array must exist and have a first element before
        // that element is read as a player. Updates of other players are dropped here too.
        if (!a || a->empty() || !(*a)[0].get<PlayerRef>() || (*a)[0].get<PlayerRef>()->actor != actor) return;
        for (size_t i = 1; i < a->size(); ++i)
            if ((*a)[i] == Value("Ping")) ++updates;
    }
    // Ties the message name to the handler, so that the engine can deliver the room's updates to
    // this component.
    static void describe(ComponentType<PingWatch>& t) {
        t.message("OnPlayerPropertiesUpdate", &PingWatch::OnPlayerPropertiesUpdate);
    }
};

// A missing button and a button without a text both give an empty string, so a comparison with a
// real label fails instead of crashing.
std::string text(const ComponentRef<Button>& b) {
    Text* t = b ? b->gameObject().getComponentInChildren<Text>(true) : nullptr;
    return t ? t->text : "";
}

TEST(MatchSetup, CreationResetsThePlayerEvenWhenRejoiningAndTheMasterResetsTheScores) {
    MatchWorld w(2);
    ASSERT_TRUE(w.connectAll());
    RoomSpec setup;
    // The room is created with scores that are not zero, so the zeros read afterwards come from a
    // reset and not from defaults.
    setup.extra = {{"Team1Score", Value(int32_t(5))},
                   {"Team2Score", Value(int32_t(6))},
                   {"Team3Score", Value(int32_t(7))}};
    ASSERT_TRUE(w.create(0, setup));
    EXPECT_EQ(w.roomInt(0, "Team1Score"), 0);
    EXPECT_EQ(w.roomInt(0, "Team2Score"), 0);
    EXPECT_EQ(w.roomInt(0, "Team3Score"), 0);
    EXPECT_EQ(w.h().engine(0).sceneName(), "Warehouse");
    EXPECT_TRUE(w.rmm(0)->isPaused) << "the team menu is open";
    EXPECT_FALSE(w.room(0).dispatchPaused()) << "the manager resumes the dispatch";

    // Set after the master's own reset: if a joining client reset the scores as well, this 4 would
    // turn into 0.
    w.room(0).setRoomProperties({{"Team1Score", Value(int32_t(4))}});
    // Counters carried in with the join request.
    w.room(1).setLocalPlayerProperties({{Props::Kills, Value(int32_t(7))},
                                        {Props::Deaths, Value(int32_t(3))},
                                        {Props::TeamName, Value("Team_1")}});
    ASSERT_TRUE(w.join(1, "Arena"));
    w.h().step(3);
    EXPECT_EQ(w.roomInt(1, "Team1Score"), 4) << "only the master resets the scores";
    // Read from client 1's view of client 2, which shows that the reset was published and did not
    // stay local.
    const net::RoomMember* seen = w.room(0).player(w.room(1).localPlayer());
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(*net::propertyAs<std::string>(seen->properties, Props::TeamName), "Spectators");
    EXPECT_EQ(*net::propertyAs<int32_t>(seen->properties, Props::Kills), 0);
    EXPECT_EQ(*net::propertyAs<int32_t>(seen->properties, Props::Deaths), 0);

    // Played a while, left, back again: a new manager resets the player once more.
    ASSERT_TRUE(w.pressJoin(1, TeamTitles::Team2));
    w.setKills(1, 4);
    w.room(1).setLocalPlayerProperties({{Props::Deaths, Value(int32_t(2))}});
    w.rmm(1)->LeaveRoom();
    ASSERT_TRUE(w.h().stepUntil([&] { return w.h().engine(1).sceneName() == "Main"; }, 200));
    EXPECT_TRUE(w.room(1).dispatchPaused()) << "the front end resumes it";
    // The dispatch is still paused after the scene change. The test takes over the front end's
    // part here, so that the events which lead back to the lobby are delivered.
    w.room(1).setDispatchPaused(false);
    ASSERT_TRUE(w.h().stepUntil([&] { return w.room(1).inLobby(); }, 50));
    ASSERT_TRUE(w.join(1, "Arena"));
    // The 4 kills and 2 deaths of the first visit are still the player's own at this point, and
    // only the new manager's reset clears them.
    EXPECT_EQ(w.team(1), "Spectators");
    EXPECT_EQ(*net::propertyAs<int32_t>(w.room(1).localPlayerProperties(), Props::Kills), 0);
    EXPECT_EQ(*net::propertyAs<int32_t>(w.room(1).localPlayerProperties(), Props::Deaths), 0);
    EXPECT_EQ(w.roomInt(1, "Team1Score"), 4);
}

TEST(MatchSetup, JoinButtonsKeepTheTeamsBalanced) {
    MatchWorld w(3);
    ASSERT_TRUE(w.connectAll());
    ASSERT_TRUE(w.create(0, RoomSpec{}));
    ASSERT_TRUE(w.join(1, "Arena"));
    ASSERT_TRUE(w.join(2, "Arena"));
    w.h().step(2);
    r_GameUIController* hud1 = w.hud(1);
    EXPECT_TRUE(hud1->m_JoinTeam1Button->interactable);
    EXPECT_TRUE(hud1->m_JoinTeam2Button->interactable);
    EXPECT_FALSE(hud1->m_JoinTeam3Button->gameObject().activeSelf()) << "no zombie team in TDM";

    EXPECT_GE(AdService::of(w.h().engine(0)).initializeCount(), 1);
    ASSERT_TRUE(w.pressJoin(0, TeamTitles::Team1));
    // No frame is stepped after the press, so the menu closes, the button is disabled and the
    // advert is queued during the click itself.
    EXPECT_FALSE(w.rmm(0)->isPaused);
    EXPECT_FALSE(w.hud(0)->m_MainMenuTab->activeSelf());
    EXPECT_FALSE(w.hud(0)->m_JoinTeam1Button->interactable) << "the pressed button";
    EXPECT_EQ(AdService::of(w.h().engine(0)).pendingInterstitials(), 1u) << "an advert after the choice";
    w.h().step(3);
    EXPECT_EQ(text(hud1->m_JoinTeam1Button), "Team_1(1)");
    EXPECT_EQ(text(hud1->m_JoinTeam2Button), "Team_2(0)");
    EXPECT_FALSE(hud1->m_JoinTeam1Button->interactable) << "team 1 is larger";
    EXPECT_TRUE(hud1->m_JoinTeam2Button->interactable);
    // A disabled button refuses the press, so neither a body nor a team change follows.
    EXPECT_FALSE(w.pressJoin(1, TeamTitles::Team1));
    EXPECT_EQ(w.body(1), nullptr);
    EXPECT_EQ(w.team(1), "Spectators");

    ASSERT_TRUE(w.pressJoin(1, TeamTitles::Team2));
    w.h().step(3);
    r_GameUIController* hud2 = w.hud(2);
    EXPECT_EQ(text(hud2->m_JoinTeam2Button), "Team_2(1)");
    EXPECT_TRUE(hud2->m_JoinTeam1Button->interactable) << "equal teams: both open";
    EXPECT_TRUE(hud2->m_JoinTeam2Button->interactable);
    EXPECT_FALSE(w.hud(1)->m_JoinTeam2Button->interactable) << "not the own team";
    // Client 3 belongs to no team, yet it keeps its own tally of both; these are the numbers
    // behind its button labels.
    EXPECT_EQ(RoomMultiplayerMenu::shared(w.h().engine(2)).teamnumb1, 1);
    EXPECT_EQ(RoomMultiplayerMenu::shared(w.h().engine(2)).teamnumb2, 1);
}

TEST(MatchSetup, JoinButtonsAndMusicPerMode) {
    struct Case {
        const char* mode;
        bool one, two, three;
        bool zombieMusic;
    };
    // Every mode gets a fresh world, so no button or sound left over from the mode before can
    // affect the result. One client is enough, as nobody has to join a team.
    for (const Case& c :
         {Case{"DM", true, true, true, false}, Case{"TDM", true, true, false, false},
          Case{"Wave Survival", true, true, false, true}, Case{"GunGame", true, true, false, false},
          Case{"Zombies", true, false, true, true}}) {
        MatchWorld w(1);
        ASSERT_TRUE(w.connectAll());
        RoomSpec setup;
        setup.mode = c.mode;
        ASSERT_TRUE(w.create(0, setup)) << c.mode;
        r_GameUIController* hud = w.hud(0);
        EXPECT_EQ(hud->m_JoinTeam1Button->gameObject().activeSelf(), c.one) << c.mode;
        EXPECT_EQ(hud->m_JoinTeam2Button->gameObject().activeSelf(), c.two) << c.mode;
        EXPECT_EQ(hud->m_JoinTeam3Button->gameObject().activeSelf(), c.three) << c.mode;
        EXPECT_EQ(w.rmm(0)->audioZombieMode->activeSelf(), c.zombieMusic) << c.mode;
        // The two sound objects exclude each other, so exactly one of them is active in each mode.
        EXPECT_EQ(w.rmm(0)->audioTdmDm->activeSelf(), !c.zombieMusic) << c.mode;
    }
}

TEST(MatchSetup, SpawningPutsTheBodyAtASpawnPointOfTheTeamOnEveryClient) {
    MatchWorld w(2);
    ASSERT_TRUE(w.connectAll());
    ASSERT_TRUE(w.create(0, RoomSpec{}));
    ASSERT_TRUE(w.join(1, "Arena"));
    ASSERT_TRUE(w.pressJoin(0, TeamTitles::Team1));
    w.h().step(3);
    RoomMultiplayerMenu* m = w.rmm(0);
    GameObject* mine = w.body(0);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->name(), "P1") << "named after the nickname";
    EXPECT_EQ(mine->templatePath(), "Characters/Team1/Player1") << "the stored character of team 1";
    EXPECT_TRUE(mine->getComponent<NetworkView>()->isMine());
    EXPECT_EQ(w.team(0), "Team_1");
    EXPECT_FALSE(m->roomCamera->activeSelf());
    // The first index is the client that looks and the second the owner, so this is client 1's
    // body as client 2 has it.
    GameObject* copy = w.copyOf(1, 0);
    ASSERT_NE(copy, nullptr) << "every client has a copy";
    // The copy follows the owner's state stream; a second is time enough to stand where he stands.
    w.h().stepSeconds(1.0);
    EXPECT_LT(Vec3::distance(copy->transform().position(), mine->transform().position()), 0.01f);

    // The point is drawn from the team's own points, each of them in time.
    std::set<std::string> used;
    // Forty draws make it very unlikely that a point is missed by chance: with four equally likely
    // points, a given one stays unused with a probability of about 0.00001.
    for (int i = 0; i < 40; ++i) {
        m->SpawnPlayer("Team_2");
        ASSERT_TRUE(m->Player);
        // Read before any frame runs, so the body has not moved yet and its position can be
        // compared exactly with the spawn points.
        Vec3 at = m->Player->transform().position();
        std::string which;
        for (const ObjectRef& p : m->team_2.spawnPoints)
            if (p->transform().position() == at) which = p->name();
        ASSERT_FALSE(which.empty()) << "not a team 2 point";
        used.insert(which);
    }
    // The names are collected in a set, so equal sizes mean that each point was used at least
    // once.
    EXPECT_EQ(used.size(), m->team_2.spawnPoints.size());
    w.h().step(3);
    int copies = 0;
    // Adds one for each body with team 2's template. Without the replacement on respawn, forty of
    // them would stand here.
    for (GameObject* o : w.h().engine(1).findObjectsWithTag("Remote"))
        copies += o->templatePath() == "Characters/Team2/Player2";
    EXPECT_EQ(copies, 1) << "each respawn replaced the old body everywhere";

    m->SpawnPlayer("Spectators");
    EXPECT_FALSE(m->Player) << "a spectator has no body";
    EXPECT_EQ(w.team(0), "Spectators");
    w.h().step(3);
    EXPECT_TRUE(w.h().engine(1).findObjectsWithTag("Remote").empty());
}

TEST(MatchSetup, ChoosingSpectatorsCreatesNoBodyButHidesTheRoomCamera) {
    MatchWorld w(1);
    ASSERT_TRUE(w.connectAll());
    ASSERT_TRUE(w.create(0, RoomSpec{}));
    RoomMultiplayerMenu* m = w.rmm(0);
    ASSERT_TRUE(m->roomCamera->activeSelf());
    // Goes through the HUD, which ignores this choice and leaves the menu open; the direct call to
    // SpawnPlayer below is what makes the player a spectator.
    w.hud(0)->JoinTeam(TeamTitles::Spectators);
    EXPECT_TRUE(m->isPaused) << "the spectators choice does nothing through the HUD";
    m->SpawnPlayer("Spectators");
    EXPECT_FALSE(m->Player);
    EXPECT_FALSE(m->roomCamera->activeSelf());
    EXPECT_FALSE(w.hud(0)->m_MainMenuTab->activeSelf());
}

TEST(MatchSetup, PingIsRefreshedEveryFiveSeconds) {
    MatchWorld w(2);
    ASSERT_TRUE(w.connectAll());
    ASSERT_TRUE(w.create(0, RoomSpec{}));
    GameObject* o = w.h().engine(1).createObject("PingWatch");
    // Joining loads the match scene on this client, and the watcher has to survive that to count
    // anything.
    o->dontDestroyOnLoad = true;
    PingWatch* watch = o->addComponent<PingWatch>();
    // The watcher sits on client 2 but follows client 1, so it counts pings that really went
    // through the room.
    watch->actor = w.room(0).localPlayer().actor;
    ASSERT_TRUE(w.join(1, "Arena"));
    w.h().step(5);
    // Pings sent around the time of joining are taken out by counting from here.
    int before = watch->updates;
    w.h().stepSeconds(15.0);
    // Fifteen seconds at one ping every five seconds make three.
    EXPECT_EQ(watch->updates - before, 3);
    EXPECT_NE(net::findProperty(w.room(1).player(w.room(0).localPlayer())->properties, "Ping"), nullptr);

    // A period of zero set in the scene must not hang the frame: the ping goes out once a frame.
    w.rmm(0)->updateRate = 0.0f;
    before = watch->updates;
    w.h().step(10);
    // Ten frames allow ten pings at most; the lower bound leaves room for those still on their way
    // when the stepping ends.
    EXPECT_GE(watch->updates - before, 8);
    EXPECT_LE(watch->updates - before, 10);
}

TEST(MatchSetup, LeavingHandsTheMasterRoleOnAndReturnsToTheFrontEndAfterASecond) {
    MatchWorld w(3);
    ASSERT_TRUE(w.connectAll());
    ASSERT_TRUE(w.create(0, RoomSpec{}));
    ASSERT_TRUE(w.join(1, "Arena"));
    ASSERT_TRUE(w.join(2, "Arena"));
    ASSERT_TRUE(w.room(0).isMasterClient());
    PlayerRef next = w.room(1).localPlayer();
    ASSERT_TRUE(w.hud(0)->m_LeaveRoomButton->click());
    // Both halves have to come true: the old master is out of the room, and client 2 already knows
    // that it is the new one.
    ASSERT_TRUE(w.h().stepUntil([&] { return !w.room(0).room() && w.room(1).masterClient() == next; }, 20));
    EXPECT_EQ(w.room(2).masterClient(), next) << "the next player in the service's order";
    w.h().step();
    EXPECT_TRUE(w.rmm(0)->roomCamera->activeSelf());
    EXPECT_TRUE(w.room(0).dispatchPaused());
    // The checks at about 0.8 and 1.2 seconds enclose the delay of one second from both sides.
    w.h().stepSeconds(0.8);
    EXPECT_EQ(w.h().engine(0).sceneName(), "Warehouse") << "not before a second";
    w.h().stepSeconds(0.4);
    EXPECT_EQ(w.h().engine(0).sceneName(), "Main");
}

TEST(MatchSetup, DisconnectionGoesBackToTheFrontEnd) {
    MatchWorld w(2);
    ASSERT_TRUE(w.connectAll());
    ASSERT_TRUE(w.create(0, RoomSpec{}));
    ASSERT_TRUE(w.join(1, "Arena"));
    w.h().step(3);
    ASSERT_NE(w.hud(1)->record(w.room(1).localPlayer()), nullptr);
    // Taken before the connection is lost, so that the player's row can still be looked up
    // afterwards.
    PlayerRef me = w.room(1).localPlayer();
    // Locked on purpose, so that finding it free later proves that the disconnection released it.
    w.h().input(1).cursorLock = CursorLockMode::Locked;
    w.room(1).disconnect();
    ASSERT_TRUE(
        w.h().stepUntil([&] { return w.h().log(1).contains("Disconnected from the room service"); }, 20));
    EXPECT_EQ(w.hud(1)->record(me), nullptr) << "its own row is gone";
    EXPECT_EQ(w.h().input(1).cursorLock, CursorLockMode::None);
    ASSERT_TRUE(w.h().stepUntil([&] { return w.h().engine(1).sceneName() == "Main"; }, 100));
}

} // namespace
} // namespace brix::test
