// The per-mode rules of the create-room menu: the room table each mode's choices make, the
// option defaults a mode starts from, the kill-limit row, and which lists the menu shows and a
// room takes its bots from.
#include "lobby/ModeTable.h"
#include "lobby/OnlineRoom.h"
#include "lobby/room_properties.h"

#include <gtest/gtest.h>

#include <optional>

namespace brix::lobby {
namespace {

// Runs one set of choices through the five modes, so that differences between the results come
// from the mode's rules alone. Each case checks two sides: the options sent to create the room,
// and the rules the menu is drawn from.
TEST(ModeTable, EachModesChoicesMakeItsRoomTableAndDefaults) {
    using enum CountList;
    struct Case {
        std::string mode;
        // The room made from killLimit 30, 6 players and 4 bots.
        std::optional<int32_t> roundKills;
        bool maxZombies;
        int maxPlayers;
        // The menu: defaults from {playersTDM 1, playersWave 2, botsTDM 3, botsWave 4, killsTDM 5,
        // killsDM 6}, the kill-limit row, the lists shown and the bot list created from.
        ModeDefaults defaults;
        // False where the player has no kill limit to choose.
        bool killRow;
        // Two separate lists, because Zombies displays the Normal counts but takes its bots from
        // the Survival ones.
        CountList shown, botsCreated;
    };
    const Case cases[] = {
        {"DM", 30, true, 6, {1, 3, 6}, true, Normal, Normal},
        {"TDM", 30, true, 6, {1, 3, 5}, true, Normal, Normal},
        {"Zombies", 30, true, 6, {1, 3, 6}, true, Normal, Survival},
        {"GunGame", 30, true, 6, {1, 3, 6}, false, Normal, Normal},
        {"Wave Survival", kWaveSurvivalRoundKills, true, 6, {2, 4, 6}, false, Survival, Survival},
    };
    // Six different indexes make each default show where it came from. DM gives {1, 3, 6}: players
    // and bots as in TDM, but its own kill entry. Wave Survival gives {2, 4, 6}, with both counts
    // from the wave entries.
    const DefaultIndexes indexes{1, 2, 3, 4, 5, 6};
    for (const Case& c : cases) {
        RoomChoice choice{c.mode, "Docks", "pw", "[WEP01]", 30, 6, 4, 3};
        net::RoomOptions o = onlineRoomOptions(choice);
        const net::PropertyTable& p = o.properties;
        // Asserted first, so a missing key stops the test with the mode's name instead of failing
        // inside at().
        ASSERT_NE(net::findProperty(p, RoomProps::RoundKills), nullptr) << c.mode;
        EXPECT_EQ(p.at(RoomProps::RoundKills), Value(*c.roundKills)) << c.mode;
        // The type is part of the value: an int32_t 4 would not equal this byte.
        EXPECT_EQ(p.at(RoomProps::MaxZombies), Value(uint8_t(4))) << c.mode;
        EXPECT_EQ(p.at(RoomProps::GameMode), Value(c.mode));
        EXPECT_EQ(p.at(RoomProps::MapName), Value("Docks"));
        EXPECT_EQ(p.at(RoomProps::Version), Value(int32_t(3)));
        EXPECT_EQ(p.at(RoomProps::WeaponsAllowed), Value("[WEP01]"));
        EXPECT_EQ(net::findProperty(p, RoomProps::Password), nullptr)
            << "the password stays with the service";
        EXPECT_EQ(o.password, "pw");
        EXPECT_EQ(o.maxPlayers, c.maxPlayers) << c.mode;
        EXPECT_EQ(o.lobbyKeys, onlineLobbyKeys());
        EXPECT_TRUE(o.open && o.visible && o.cleanupOnLeave);

        const ModeRules* rules = modeRules(c.mode);
        ASSERT_NE(rules, nullptr) << c.mode;
        ModeDefaults d = modeDefaults(rules, indexes);
        // std::tie compares the three fields as one tuple, in the order players, bots, kills.
        EXPECT_EQ(std::tie(d.players, d.bots, d.kills),
                  std::tie(c.defaults.players, c.defaults.bots, c.defaults.kills))
            << c.mode;
        EXPECT_EQ(rules->killRow, c.killRow) << c.mode;
        EXPECT_EQ(rules->counts, c.shown) << c.mode;
        EXPECT_EQ(rules->botsCreated, c.botsCreated) << c.mode;
    }
    // Order is compared as well as content, and it is not the order of the cases above: Wave
    // Survival stands third in the table.
    std::vector<std::string> order;
    for (const ModeRules& r : modeTable())
        order.emplace_back(r.mode);
    EXPECT_EQ(order, (std::vector<std::string>{"DM", "TDM", "Wave Survival", "Zombies", "GunGame"}))
        << "the drop-down's modes, in its order";
}

// An unknown mode still yields a room that carries its name, but the limit keys are absent, not
// zero, so readers must handle a null result from findProperty. The size stays 0 although 6
// players were chosen.
TEST(ModeTable, AModeOutsideTheTableMakesARoomWithoutLimitsBotsOrSize) {
    for (const char* mode : {"YouVsBots", "Survival", ""}) {
        net::RoomOptions o = onlineRoomOptions(RoomChoice{mode, "Docks", "", "", 30, 6, 4, 1});
        EXPECT_EQ(net::findProperty(o.properties, RoomProps::RoundKills), nullptr) << mode;
        EXPECT_EQ(net::findProperty(o.properties, RoomProps::MaxZombies), nullptr) << mode;
        EXPECT_EQ(o.maxPlayers, 0) << mode;
        EXPECT_EQ(o.properties.at(RoomProps::GameMode), Value(mode));
        EXPECT_EQ(modeRules(mode), nullptr);
    }
    // Null rules are valid input here and select entries 1, 3 and 5.
    ModeDefaults none = modeDefaults(nullptr, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(std::tie(none.players, none.bots, none.kills), std::make_tuple(1, 3, 5))
        << "before a mode is chosen the menu starts like TDM";
}

} // namespace
} // namespace brix::lobby
