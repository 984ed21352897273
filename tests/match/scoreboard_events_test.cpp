// The scoreboard, the team counts, the join labels and buttons, the score lines and the kills
// readout follow the room's tables: after each kind of change (a member enters or leaves, a
// member's team, kills or nickname change, the room's scores change) they are what the tables
// say, whoever made the change.
#include "match/HudPilot.h"
#include "match/RoomMultiplayerMenu.h"
#include "match/WhoKilledWho.h"
#include "match/r_GameUIController.h"
#include "match/r_PlayerListItem.h"
#include "platform/ui/Text.h"
#include "support/MatchWorld.h"

#include <gtest/gtest.h>

namespace brix::test {
namespace {

using lobby::TeamTitles;
namespace Props = lobby::PlayerProps;

const std::string* prop(const net::RoomMember& m, const char* key) {
    return net::propertyAs<std::string>(m.properties, key);
}
const int32_t* intProp(const net::RoomMember& m, const char* key) {
    return net::propertyAs<int32_t>(m.properties, key);
}

// Client i's HUD in a "TDM" room, its menu open, against the room's tables as client i has them.
void expectFollowsTheRoom(MatchWorld& w, int i, const std::string& when) {
    SCOPED_TRACE(when);
    const net::ClientRoom* room = w.room(i).room();
    r_GameUIController* hud = w.hud(i);
    ASSERT_TRUE(room && hud);
    int n1 = 0, n2 = 0, active = 0;
    for (const net::RoomMember& m : room->members()) {
        if (m.inactive) continue;
        ++active;
        const std::string* team = prop(m, Props::TeamName);
        ASSERT_NE(team, nullptr) << m.nickname;
        n1 += *team == "Team_1";
        n2 += *team == "Team_2";
        const r_GameUIController::Players* r = hud->record(m.player);
        ASSERT_NE(r, nullptr) << m.nickname << " has no row";
        GameObject* row = r->myContentItem.get();
        ASSERT_NE(row, nullptr);
        TeamTitles title = lobby::teamFromName(*team).value_or(TeamTitles::Spectators);
        EXPECT_EQ(row->parent(), hud->listOf(title)) << m.nickname << " is not listed under " << *team;
        r_PlayerListItem* item = row->getComponent<r_PlayerListItem>();
        EXPECT_EQ(item->m_PlayerNameText->text, m.nickname);
        if (const int32_t* k = intProp(m, Props::Kills)) {
            EXPECT_EQ(item->m_KillsText->text, "Kills : " + std::to_string(*k)) << m.nickname;
        }
        if (const int32_t* d = intProp(m, Props::Deaths)) {
            EXPECT_EQ(item->m_DeathsText->text, "Deaths : " + std::to_string(*d)) << m.nickname;
        }
        if (const int32_t* p = intProp(m, Props::Ping)) {
            EXPECT_EQ(item->m_PingText->text, "Ping : " + std::to_string(*p)) << m.nickname;
        }
    }
    EXPECT_EQ(hud->m_Players.size(), size_t(active)) << "a row without a member";

    const RoomMultiplayerMenu::Shared& s = RoomMultiplayerMenu::shared(w.h().engine(i));
    EXPECT_EQ(s.teamnumb1, n1);
    EXPECT_EQ(s.teamnumb2, n2);
    HudPilot pilot = w.pilot(i);
    ASSERT_TRUE(pilot.menuOpen());
    EXPECT_EQ(pilot.joinButton(TeamTitles::Team1)->label, "Team_1(" + std::to_string(n1) + ")");
    EXPECT_EQ(pilot.joinButton(TeamTitles::Team2)->label, "Team_2(" + std::to_string(n2) + ")");
    std::string mine = w.team(i);
    bool free = w.body(i) || mine == "Spectators";
    EXPECT_EQ(hud->m_JoinTeam1Button->interactable, mine != "Team_1" && n1 <= n2 && free);
    EXPECT_EQ(hud->m_JoinTeam2Button->interactable, mine != "Team_2" && n2 <= n1 && free);
    auto score = [&](const char* key) {
        const int32_t* v = net::propertyAs<int32_t>(room->properties(), key);
        return std::to_string(v ? *v : 0);
    };
    EXPECT_EQ(pilot.scoreLines(), (std::vector<std::string>{"Team_1:  (" + score("Team1Score") + "/10)",
                                                            "Team_2:  (" + score("Team2Score") + "/10)"}));
}

TEST(ScoreboardEvents, EveryKindOfChangeIsShownAsTheTablesSay) {
    MatchWorld w(4);
    ASSERT_TRUE(w.connectAll());
    ASSERT_TRUE(w.create(0, RoomSpec{}));
    ASSERT_TRUE(w.join(1, "Arena"));
    ASSERT_TRUE(w.join(2, "Arena"));
    auto settle = [&] { w.h().step(3); };
    settle();
    expectFollowsTheRoom(w, 0, "three spectators");

    ASSERT_TRUE(w.pressJoin(1, TeamTitles::Team1));
    settle();
    expectFollowsTheRoom(w, 0, "another member chose a team");
    ASSERT_TRUE(w.pressJoin(2, TeamTitles::Team2));
    settle();
    expectFollowsTheRoom(w, 0, "teams even");

    // The observer's own choice (its menu closes; it opens it again with the key).
    ASSERT_TRUE(w.pressJoin(0, TeamTitles::Team2));
    w.pilot(0).toggleMenu();
    settle();
    expectFollowsTheRoom(w, 0, "the observer chose a team");

    ASSERT_TRUE(w.join(3, "Arena"));
    settle();
    expectFollowsTheRoom(w, 0, "a member entered");

    w.setKills(1, 3);
    w.room(1).setLocalPlayerProperties({{Props::Deaths, Value(int32_t(1))}});
    settle();
    expectFollowsTheRoom(w, 0, "kills and deaths");

    w.room(2).setNickname("Ace");
    settle();
    expectFollowsTheRoom(w, 0, "a new nickname");

    w.room(3).leaveRoom();
    settle();
    expectFollowsTheRoom(w, 0, "a member left");

    // P3 opens its menu and moves to the smaller team.
    HudPilot p3 = w.pilot(2);
    p3.toggleMenu();
    w.h().step();
    ASSERT_TRUE(p3.pressJoin(TeamTitles::Team1)) << p3.problem();
    settle();
    expectFollowsTheRoom(w, 0, "a member changed team");

    w.room(0).setRoomProperties({{"Team1Score", Value(int32_t(4))}});
    settle();
    expectFollowsTheRoom(w, 0, "the room's scores");
    EXPECT_EQ(w.pilot(0).scoreboard().size(), 2u) << "nobody watches any more";
}

// The client's own writes count from the next frame, before the service echoes them back.
TEST(ScoreboardEvents, TheOwnChoiceCountsBeforeTheServiceEchoesIt) {
    Harness::Options slow;
    slow.network.delaySteps = 4;
    MatchWorld w(2, slow);
    ASSERT_TRUE(w.connectAll());
    ASSERT_TRUE(w.create(0, RoomSpec{}));
    ASSERT_TRUE(w.join(1, "Arena"));
    ASSERT_TRUE(w.h().stepUntil([&] { return w.hud(0)->m_Players.size() == 2; }, 100));
    w.h().stepSeconds(1.0); // nothing else on its way
    ASSERT_TRUE(w.pressJoin(0, TeamTitles::Team1));
    w.h().step(2);
    HudPilot p1 = w.pilot(0);
    EXPECT_EQ(p1.joinButton(TeamTitles::Team1)->count, 1);
    EXPECT_EQ(w.hud(0)->record(w.room(0).localPlayer())->myContentItem->parent(),
              w.hud(0)->listOf(TeamTitles::Team1));
    EXPECT_FALSE(w.hud(0)->m_JoinTeam1Button->interactable) << "not the own team";
}

// A member who comes in with a team already set and writes nothing more is listed all the same.
TEST(ScoreboardEvents, AMemberIsListedFromTheMomentItEnters) {
    MatchWorld w(2);
    ASSERT_TRUE(w.connectAll());
    ASSERT_TRUE(w.create(0, RoomSpec{}));
    w.h().stepSeconds(1.0);
    // Client 2 stays out of the map, so no match manager of its own writes its table.
    w.h().engine(1).destroy(w.h().find(1, "RoomEntry"));
    w.h().step();
    w.room(1).setLocalPlayerProperties({{Props::TeamName, Value("Team_2")}});
    ASSERT_TRUE(w.room(1).joinRoom("Arena"));
    w.h().step(3);
    PlayerRef p2 = w.room(1).localPlayer();
    ASSERT_NE(w.hud(0)->record(p2), nullptr);
    EXPECT_EQ(w.hud(0)->record(p2)->myContentItem->parent(), w.hud(0)->listOf(TeamTitles::Team2));
    EXPECT_EQ(w.pilot(0).joinButton(TeamTitles::Team2)->count, 1);
}

TEST(ScoreboardEvents, RowsAreMadeAgainWhenTheScoreboardChangesUnderTheMatch) {
    MatchWorld w(2);
    ASSERT_TRUE(w.connectAll());
    ASSERT_TRUE(w.create(0, RoomSpec{}));
    ASSERT_TRUE(w.join(1, "Arena"));
    w.h().step(3);
    PlayerRef p2 = w.room(1).localPlayer();
    w.hud(0)->RemovePlayerFromList(p2);
    ASSERT_EQ(w.hud(0)->record(p2), nullptr);
    w.h().step(2);
    EXPECT_NE(w.hud(0)->record(p2), nullptr) << "a member still in the room is listed again";

    // A new HUD starts empty; the match fills it.
    GameObject* second = w.h().engine(0).instantiate("HUD/MatchHUD");
    ASSERT_NE(second, nullptr);
    w.h().step(3);
    r_GameUIController* hud = w.hud(0);
    ASSERT_EQ(hud, second->getComponent<r_GameUIController>());
    EXPECT_EQ(hud->m_Players.size(), 2u);
    EXPECT_EQ(w.pilot(0).joinButton(TeamTitles::Team1)->label, "Team_1(0)");
}

// The service does not echo a nickname to its owner: the own row and the leader follow anyway.
TEST(ScoreboardEvents, TheOwnNewNicknameIsShownToo) {
    MatchWorld w(2);
    ASSERT_TRUE(w.connectAll());
    RoomSpec setup;
    setup.mode = "DM";
    ASSERT_TRUE(w.create(0, setup));
    ASSERT_TRUE(w.join(1, "Arena"));
    w.setKills(0, 2);
    w.h().step(3);
    ASSERT_EQ(w.hud(0)->m_LeadingPlayerText->text, "Leading Player : P1");
    w.room(0).setNickname("Ace");
    w.h().step(3);
    EXPECT_EQ(w.hud(0)->m_LeadingPlayerText->text, "Leading Player : Ace");
    GameObject* row = w.hud(0)->record(w.room(0).localPlayer())->myContentItem.get();
    EXPECT_EQ(row->getComponent<r_PlayerListItem>()->m_PlayerNameText->text, "Ace");
    EXPECT_EQ(w.hud(1)->m_LeadingPlayerText->text, "Leading Player : Ace") << "and the others see it";
}

TEST(ScoreboardEvents, ADepartureIsAnnouncedUnderTheLatestNickname) {
    MatchWorld w(2);
    ASSERT_TRUE(w.connectAll());
    ASSERT_TRUE(w.create(0, RoomSpec{}));
    ASSERT_TRUE(w.join(1, "Arena"));
    w.h().stepSeconds(3.5); // the join announcements have faded
    w.room(1).setNickname("Ace");
    w.h().step(3);
    w.room(1).leaveRoom();
    w.h().step(3);
    ASSERT_FALSE(w.feed(0)->whoKillWho.empty());
    EXPECT_EQ(w.feed(0)->whoKillWho.back().killer, "Ace");
    EXPECT_EQ(w.feed(0)->whoKillWho.back().middleText, "left");
}

} // namespace
} // namespace brix::test
