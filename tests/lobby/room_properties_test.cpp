/*
 * Pins down the strings, typed values and lists that clients share through a room's table, and
 * then how two clients writing the same entry affect each other. The first tests call plain
 * functions, mostly in both directions, and feed them input that must be refused. TeamScore runs
 * two RoomClients on one LocalNetwork, where nothing moves until frames() is called, so a test
 * decides which writes are under way at the same time. That control is what makes a lost update,
 * and its cure by a conditional write, repeatable.
 */
#include "lobby/room_properties.h"

#include "platform/net/LocalNetwork.h"
#include "platform/net/RoomClient.h"

#include <gtest/gtest.h>

#include <set>

namespace brix::lobby {
namespace {

// The text of a mode is its member name with underscores turned into spaces, so Wave_Survival
// becomes "Wave Survival". The numeric values are checked as well, which means that reordering the
// enum fails here.
TEST(RoomProperties, ModeStringsFollowTheUnderscoreRule) {
    struct Case {
        ModeOptions mode;
        int value;
        const char* member;
        const char* string;
    };
    for (Case c :
         {Case{ModeOptions::DM, 0, "DM", GameModes::DM}, Case{ModeOptions::TDM, 1, "TDM", GameModes::TDM},
          Case{ModeOptions::Wave_Survival, 2, "Wave_Survival", GameModes::WaveSurvival},
          Case{ModeOptions::Zombies, 3, "Zombies", GameModes::Zombies},
          Case{ModeOptions::GunGame, 4, "GunGame", GameModes::GunGame}}) {
        EXPECT_EQ(static_cast<int>(c.mode), c.value);
        EXPECT_EQ(modeMemberName(c.mode), c.member);
        EXPECT_EQ(modeString(c.mode), c.string);
        // The way back accepts only the final string. The member name with its underscore is
        // refused further down, and so is a different case such as "dm".
        EXPECT_EQ(modeFromString(c.string), c.mode);
    }
    EXPECT_EQ(modeString(ModeOptions::Wave_Survival), "Wave Survival");
    // Modes the match knows but no menu offers, and the raw member name, are not menu modes.
    for (const char* s : {GameModes::YouVsBots, GameModes::Survival, "Wave_Survival", "dm", ""})
        EXPECT_EQ(modeFromString(s), std::nullopt) << s;
    // Each underscore becomes one space, so the doubled one leaves two and nothing is merged.
    EXPECT_EQ(underscoresToSpaces("a_b__c"), "a b  c");
}

// Names, numbers and folders do not follow one pattern: TeamZombies has the value 2, the name
// "Zombie" and the folder of Team3. Changing one of them therefore needs its own look at the
// others.
TEST(RoomProperties, TeamsNamesAndBodies) {
    struct Case {
        TeamTitles team;
        int value;
        const char* name;
        const char* folder;
    };
    for (Case c : {Case{TeamTitles::Team1, 0, "Team_1", "Characters/Team1/"},
                   Case{TeamTitles::Team2, 1, "Team_2", "Characters/Team2/"},
                   Case{TeamTitles::TeamZombies, 2, "Zombie", "Characters/Team3/"},
                   Case{TeamTitles::Spectators, 3, "Spectators", ""}}) {
        EXPECT_EQ(static_cast<int>(c.team), c.value);
        EXPECT_EQ(teamName(c.team), c.name);
        EXPECT_EQ(teamFromName(c.name), c.team);
        EXPECT_EQ(teamBodyFolder(c.team), c.folder);
    }
    EXPECT_EQ(teamBodyResource(TeamTitles::TeamZombies, "Player3"), "Characters/Team3/Player3");
    // Spectators have no body folder, so the result is empty and not the bare "Player1", which
    // would look like a usable path.
    EXPECT_EQ(teamBodyResource(TeamTitles::Spectators, "Player1"), "");
    EXPECT_EQ(teamFromName("team_1"), std::nullopt);
}

// A code is exactly seven characters with a two-digit number from 1 to 25. The slot is that number
// minus one, so "[WEP07]" gives 7 and slot 6. Bad input gives nullopt for the number but -1 for
// the slot, so callers have to check the two differently.
TEST(RoomProperties, WeaponCodesHaveTwoDigitsFromOneToTwentyFive) {
    EXPECT_EQ(weaponCode(1), "[WEP01]");
    EXPECT_EQ(weaponCode(9), "[WEP09]");
    EXPECT_EQ(weaponCode(25), "[WEP25]");
    EXPECT_EQ(weaponCode(0), "");
    EXPECT_EQ(weaponCode(26), "");
    EXPECT_EQ(weaponNumber("[WEP07]"), 7);
    EXPECT_EQ(weaponSlot("[WEP07]"), 6);
    // Each string breaks one rule: digit count, range, case, a missing bracket, a non-digit, a
    // leading space or no text at all.
    for (const char* bad :
         {"[WEP7]", "[WEP00]", "[WEP26]", "[wep07]", "[WEP07", "WEP07]", "[WEP0x]", " [WEP07]", ""}) {
        EXPECT_EQ(weaponNumber(bad), std::nullopt) << bad;
        EXPECT_EQ(weaponSlot(bad), -1) << bad;
    }
}

TEST(RoomProperties, WeaponListsAreConcatenatedCodes) {
    const std::string list = "[WEP02][WEP05][WEP01]";
    EXPECT_TRUE(weaponListContains(list, 5));
    EXPECT_TRUE(weaponListContains(list, "[WEP01]"));
    EXPECT_FALSE(weaponListContains(list, 3));
    EXPECT_FALSE(weaponListContains(list, "[WEP0")); // only a full code is a member
    EXPECT_FALSE(weaponListContains("", 1));         // the empty string is the empty list
    EXPECT_EQ(weaponCodes(list), (std::vector<std::string>{"[WEP02]", "[WEP05]", "[WEP01]"}));
    EXPECT_EQ(firstWeaponCode(list), "[WEP02]"); // order matters only for the starting weapon
    EXPECT_EQ(firstWeaponCode(""), "");
    // The scan skips what is not a code and goes on behind it. "[WEP30]" has the right shape but
    // is out of range, so it is dropped like the stray characters.
    EXPECT_EQ(weaponCodes("x[WEP03]??[WEP30][WEP04]"), (std::vector<std::string>{"[WEP03]", "[WEP04]"}));
    std::vector<int> numbers = {2, 5, 1};
    EXPECT_EQ(weaponList(numbers), list);
    // The room menu's list: the 24 codes [WEP01]..[WEP24] ascending.
    std::string room = weaponRange(1, 24);
    EXPECT_EQ(room.size(), 24 * kWeaponCodeLength);
    EXPECT_EQ(room.substr(0, 14), "[WEP01][WEP02]");
    EXPECT_EQ(room.substr(room.size() - 7), "[WEP24]");
    EXPECT_FALSE(weaponListContains(room, 25));
    // The upper end is cut to the last valid code, so asking for 1 to 99 gives 25 codes, or 175
    // characters.
    EXPECT_EQ(weaponRange(1, 99).size(), 25 * kWeaponCodeLength);
}

// Splits at commas and drops empty pieces, so ",Normal,,Fast," yields the same two items as
// "Normal,Fast". A list of nothing but commas yields none.
TEST(RoomProperties, BotFolderListsSkipEmptyItems) {
    struct Case {
        const char* list;
        std::vector<std::string> items;
    };
    for (const Case& c : std::vector<Case>{{"Normal", {"Normal"}},
                                           {"Normal,Fast", {"Normal", "Fast"}},
                                           {",Normal,,Fast,", {"Normal", "Fast"}},
                                           {"", {}},
                                           {",,", {}}})
        EXPECT_EQ(parseBotFolders(c.list), c.items) << c.list;
    EXPECT_EQ(botFolderResource("Normal"), "WaveAI/Normal");
    EXPECT_EQ(parseBotFolders(kDefaultBotFolders), std::vector<std::string>{"Normal"});
}

// botCountValue limits its argument to what a byte holds: 300 becomes 255 and -3 becomes 0. A
// plain conversion would wrap instead and turn 300 into 44. The round kills need an int32_t, since
// 9999999 does not fit a byte.
TEST(RoomProperties, BotCountsTravelAsBytes) {
    net::PropertyTable t{{RoomProps::MaxZombies, botCountValue(12)},
                         {RoomProps::MaxBots, botCountValue(300)},
                         {RoomProps::RoundKills, Value(kWaveSurvivalRoundKills)}};
    EXPECT_EQ(*net::propertyAs<uint8_t>(t, RoomProps::MaxZombies), 12);
    EXPECT_EQ(net::propertyAs<int32_t>(t, RoomProps::MaxZombies),
              nullptr); // read with the writer's type only
    EXPECT_EQ(*net::propertyAs<uint8_t>(t, RoomProps::MaxBots), 255);
    EXPECT_EQ(*botCountValue(-3).get<uint8_t>(), 0);
    EXPECT_EQ(*net::propertyAs<int32_t>(t, RoomProps::RoundKills), 9999999);
    EXPECT_EQ(net::propertyAs<uint8_t>(t, RoomProps::RoundKills), nullptr);
}

// A null pointer means that the key is absent, while an empty string is a real value, so code
// reading the list has to test the pointer before the text.
TEST(RoomProperties, AnEmptyWeaponListIsNotAMissingKey) {
    net::PropertyTable t{{RoomProps::WeaponsAllowed, Value("")}};
    ASSERT_NE(net::propertyAs<std::string>(t, RoomProps::WeaponsAllowed), nullptr);
    EXPECT_TRUE(net::propertyAs<std::string>(t, RoomProps::WeaponsAllowed)->empty());
    EXPECT_EQ(net::findProperty(t, RoomProps::MapName), nullptr);
}

// The vectors are compared in order, so moving a key fails the test just as adding one does.
TEST(RoomProperties, LobbyKeysInPublishedOrderWithoutThePassword) {
    EXPECT_EQ(onlineLobbyKeys(), (std::vector<std::string>{"MapName", "RoundKills", "GameMode", "Version",
                                                           "MaxZombies", "WeaponsAllowed"}));
    EXPECT_EQ(offlineLobbyKeys(),
              (std::vector<std::string>{"GameMode", "Map", "AIAllowed", "MaxBots", "WeaponsAllowed"}));
}

// The space before the bracket belongs to the suffix, so an empty name still leaves it at the
// front.
TEST(RoomProperties, CreatorNicknameEndsWithTheLevel) {
    EXPECT_EQ(creatorNickname("Ann", 7), "Ann [7]");
    EXPECT_EQ(creatorNickname("", 1), " [1]");
}

// insert() returns false in its second member for a name already in the set, so a duplicate is
// reported by name. The total is fixed, so adding or removing a call means updating the number
// here.
TEST(RoomProperties, RemoteCallNamesAreUnique) {
    std::set<std::string> names;
    for (const char* n : allRemoteCalls())
        EXPECT_TRUE(names.insert(n).second) << n;
    EXPECT_EQ(names.size(), 34u);
    EXPECT_TRUE(names.count("SyncActualDataRPC"));
    EXPECT_TRUE(names.count("init"));
}

// Two clients credit a kill to one team in the same frame.
class TeamScore : public ::testing::Test {
protected:
    // Event sinks are set before connecting, so no event is missed. Each request is followed by
    // enough frames for its answer to arrive: the lobby before creating, the room before joining.
    // Nothing is asserted here, which is why the tests begin by checking that b is in the room.
    TeamScore() {
        for (auto* c : {&a, &b}) {
            c->setEventSink([this](const net::NetEvent& e) {
                if (e.kind == net::NetEventKind::PropertyChangeFailed) ++failures;
            });
            c->connect("V2.0");
        }
        frames(3);
        net::RoomOptions o;
        o.properties = {{RoomProps::Team1Score, Value(int32_t(0))}};
        a.createRoom("Arena: TDM", o);
        frames(2);
        b.joinRoom("Arena: TDM");
        frames(2);
    }
    // One round lets both clients read what has arrived, then both send, then the network moves.
    // Writes made between two calls thus leave in the same round, before either client can see the
    // other's.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            for (auto* c : {&a, &b})
                c->dispatchIncoming(t);
            for (auto* c : {&a, &b})
                c->sendOutgoing(t);
            network.step(t);
            t += 1.0 / 60;
        }
    }
    // Dereferences without a check, so the client must be in the room and the table must hold the
    // score as an int32_t.
    int32_t score(net::RoomClient& c) {
        return *net::propertyAs<int32_t>(c.room()->properties(), RoomProps::Team1Score);
    }
    // Declared before the clients, because members are initialized in this order and the clients'
    // links are created from it. Destruction runs in reverse, so the network outlives both
    // clients.
    net::LocalNetwork network;
    net::RoomClient a{network.createLink()};
    net::RoomClient b{network.createLink()};
    double t = 0;
    // Shared by both clients' sinks, so it tells how many writes were refused but not whose.
    int failures = 0;
};

// Both clients read 0 and both write 1, so two kills end as a score of 1. The later write replaces
// the earlier with the same number, and neither client is told.
TEST_F(TeamScore, AnIncrementWithoutAConditionCanBeLost) {
    ASSERT_TRUE(b.inRoom());
    for (auto* c : {&a, &b})
        c->setRoomProperties({{RoomProps::Team1Score, Value(score(*c) + 1)}});
    frames(3);
    EXPECT_EQ(score(a), 1);
    EXPECT_EQ(score(b), 1);
}

TEST_F(TeamScore, AnIncrementWithAConditionIsNeverLost) {
    ASSERT_TRUE(b.inRoom());
    // The second table is the condition: the service applies the change only while the score still
    // equals the value this client saw. Reading and writing therefore use the same local copy.
    auto increment = [&](net::RoomClient& c) {
        int32_t seen = score(c);
        c.setRoomProperties({{RoomProps::Team1Score, Value(seen + 1)}},
                            net::PropertyTable{{RoomProps::Team1Score, Value(seen)}});
    };
    // Both expect 0. One write makes the score 1, and the other no longer matches and is refused,
    // which raises the single failure event counted below.
    increment(a);
    increment(b);
    frames(3);
    ASSERT_EQ(failures, 1);
    increment(b); // the refused writer retries from the server's value
    frames(3);
    // The retry has read 1 and written 2, so both kills count and both clients agree.
    EXPECT_EQ(score(a), 2);
    EXPECT_EQ(score(b), 2);
}

} // namespace
} // namespace brix::lobby
