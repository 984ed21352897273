// The counts a shot raises on the shooter's client, in real rooms: a bot killed by a bullet gives
// one "Kills" and, in "YouVsBots", a team point (a head shot online only); a bot killed by an
// explosion gives the kill alone; a player killed by a bot's bullet gives the bots' team a point.
// Every +1 is exact: many in one frame, from several clients at once, all land and none twice.
#include "match/RoomMultiplayerMenu.h"
#include "match/RoomTables.h"
#include "support/MatchWorld.h"
#include "weapons/KillCredit.h"

#include <gtest/gtest.h>

namespace brix::test {
namespace {

int32_t kills(MatchWorld& w, int i) {
    const int32_t* k = net::propertyAs<int32_t>(w.room(i).localPlayerProperties(), "Kills");
    return k ? *k : -1;
}

void enterOnline(MatchWorld& w, int clients, const char* mode) {
    ASSERT_TRUE(w.connectAll());
    RoomSpec setup;
    setup.mode = lobby::GameModes::DM;
    setup.roundKills = 1000;
    setup.extra[lobby::RoomProps::GameMode] = Value(mode);
    ASSERT_TRUE(w.create(0, setup));
    for (int i = 1; i < clients; ++i)
        ASSERT_TRUE(w.join(i, "Arena"));
    w.h().step(5);
}

TEST(KillCredit, ABulletsBotKillCountsAKillAndInYouVsBotsATeamPoint) {
    struct Case {
        const char* mode;
        bool offline, head;
        int teamPoints;
    };
    for (const Case& c : {Case{"YouVsBots", false, false, 1}, Case{"YouVsBots", false, true, 1},
                          Case{"YouVsBots", true, false, 1}, Case{"YouVsBots", true, true, 0},
                          Case{"DM", false, false, 0}, Case{"TDM", false, true, 0}}) {
        SCOPED_TRACE(std::string(c.mode) + (c.offline ? " offline" : " online") +
                     (c.head ? " head" : " body"));
        MatchWorld w(1);
        if (c.offline) {
            ASSERT_TRUE(w.createOffline(0, 100, "M1", ""));
            w.room(0).setRoomProperties({{lobby::RoomProps::GameMode, Value(c.mode)}});
            w.h().step(2);
        } else {
            enterOnline(w, 1, c.mode);
        }
        ASSERT_EQ(kills(w, 0), 0);
        weapons::creditBulletBotKill(w.h().engine(0), c.head);
        w.h().step(5);
        EXPECT_EQ(kills(w, 0), 1);
        EXPECT_EQ(w.roomInt(0, "Team1Score"), c.teamPoints);
        EXPECT_EQ(w.roomInt(0, "Team2Score"), 0) << "the other team is untouched";
    }
}

TEST(KillCredit, AnExplosionsBotKillCountsTheKillAlone) {
    MatchWorld w(1);
    enterOnline(w, 1, "YouVsBots");
    weapons::creditExplosionBotKill(w.h().engine(0));
    w.h().step(5);
    EXPECT_EQ(kills(w, 0), 1);
    EXPECT_EQ(w.roomInt(0, "Team1Score"), 0);
}

TEST(KillCredit, APlayerKilledByABotsBulletScoresForTheBotsInYouVsBotsOnly) {
    for (const char* mode : {"YouVsBots", "TDM"}) {
        SCOPED_TRACE(mode);
        MatchWorld w(1);
        enterOnline(w, 1, mode);
        weapons::creditBotKillOfPlayer(w.h().engine(0));
        w.h().step(5);
        EXPECT_EQ(w.roomInt(0, "Team2Score"), std::string(mode) == "YouVsBots" ? 1 : 0);
        EXPECT_EQ(kills(w, 0), 0) << "nobody's kill";
    }
}

// Three clients, each crediting several bot kills in the same frames over a slow network, and
// each also crediting the shared team score: every "Kills" and every point lands exactly once.
TEST(KillCredit, ManyCreditsInOneFrameFromSeveralClientsAreEachCountedOnce) {
    Harness::Options slow;
    slow.network.delaySteps = 3;
    MatchWorld w(3, slow);
    enterOnline(w, 3, "YouVsBots");
    for (int frame = 0; frame < 4; ++frame) {
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k <= i; ++k) // client 1 one a frame, client 2 two, client 3 three
                weapons::creditBulletBotKill(w.h().engine(i), false);
        w.h().step();
    }
    auto settled = [&] {
        for (int i = 0; i < 3; ++i)
            if (w.roomInt(i, "Team1Score") != 24) return false;
        return true;
    };
    ASSERT_TRUE(w.h().stepUntil(settled, 400)) << w.roomInt(0, "Team1Score");
    w.h().step(20);
    EXPECT_TRUE(settled());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(kills(w, i), 4 * (i + 1)) << "client " << i;
        // What the others see of this player's kills agrees.
        const net::PropertyTable* seen =
            match::memberProperties(w.room((i + 1) % 3), w.room(i).localPlayer());
        ASSERT_NE(seen, nullptr);
        EXPECT_EQ(*net::propertyAs<int32_t>(*seen, "Kills"), 4 * (i + 1));
    }
}

} // namespace
} // namespace brix::test
