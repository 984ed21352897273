// `brixmoor sim` in the modes no menu writes: their rooms are made from room configurations, the
// built-in ones and files of the user's, and a configuration that is not sound is refused before
// anything runs, saying where.
#include "SimRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace brix::test {
namespace {

TEST(SimRooms, TheModesNoMenuWritesAreMadeFromTheirRoomConfigurations) {
    struct Case {
        std::string mode;
        int maxZombies;
        bool waves;
    };
    // Neither row passes --bots, so the expected MaxZombies, 2 for YouVsBots and 8 for Survival,
    // has to come from the mode's own room configuration.
    for (const Case& c : {Case{"YouVsBots", 2, false}, Case{"Survival", 8, true}}) {
        SCOPED_TRACE(c.mode);
        // No --map is given either, which is why the step checked below names Warehouse. The 25
        // seconds have to be long enough for the first wave to come up in Survival and for a
        // player to shoot a bot in YouVsBots.
        SimRun r = simOnGameData({"--mode", c.mode, "--clients", "2", "--seconds", "25", "--json"});
        ASSERT_EQ(r.status, 0) << r.err;
        nlohmann::json j = r.json();
        EXPECT_EQ(j["mode"], c.mode);
        EXPECT_EQ(j["room"]["properties"]["GameMode"], c.mode);
        EXPECT_EQ(j["room"]["properties"]["MaxZombies"], c.maxZombies);
        EXPECT_EQ(j["room"]["max_players"], 4);
        // The room's name stands between this fragment and the next one, so the two checks
        // together pin the wording of the step without fixing the name.
        EXPECT_TRUE(anyStep(j, "client 1: create room \"")) << j["steps"];
        EXPECT_TRUE(anyStep(j, "\" from its room configuration: mode " + c.mode + ", map Warehouse"));
        EXPECT_FALSE(anyStep(j, "opening the create-room panel")) << "no menu made it";
        for (const auto& p : j["players"])
            EXPECT_EQ(p["team"], "Team_1") << "everybody on the players' side";
        // Survival leaves the loop body through the continue in this branch, so the bot and score
        // checks further down apply to YouVsBots alone.
        if (c.waves) {
            // The timed waves of the map run in it.
            EXPECT_EQ(j["wave_count"], 5);
            EXPECT_TRUE(anyStep(j, "wave 1 of 5 comes up")) << j["steps"];
            continue;
        }
        // The players against the bots, who are the second team.
        ASSERT_FALSE(j["bots"].empty());
        for (const auto& b : j["bots"])
            EXPECT_EQ(b["team"], "Team_2") << b;
        // Bots have to show up on each client, not just on the one that created the room, so the
        // count is checked per client.
        for (const auto& cl : j["clients"])
            EXPECT_GE(cl["bots_seen"].get<int>(), 1) << cl;
        EXPECT_GT(j["kills_of_bots"].get<int>(), 0);
        EXPECT_GT(j["team_scores"]["Team1Score"].get<int>(), 0) << "the players' kills score for them";
    }
}

TEST(SimRooms, AConfigurationFileSetsUpTheRoomAndOneThatIsNotSoundIsRefusedSayingWhere) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test processes running at the same time out of each other's
    // files.
    const fs::path dir = fs::temp_directory_path() / ("brix-sim-rooms-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Writes the text and returns the path as a string, ready to be a flag value. The stream is a
    // temporary, so it is flushed and closed at the end of its statement, before a run reads the
    // file.
    auto file = [&](const std::string& name, const std::string& text) {
        const fs::path f = dir / name;
        std::ofstream(f) << text;
        return f.string();
    };
    const std::string good =
        file("good.json", R"({"//": "a note", "GameMode": "YouVsBots", "MapName": "Docks", "MaxPlayers": 3,
                              "MaxZombies": 1, "WeaponsAllowed": "[WEP01][WEP02]"})");
    // There is no --mode here: the mode comes from the file. Its "//" key is accepted as a note,
    // whereas the misspelt "MaxPlayer" in the table below is refused as unknown.
    SimRun r = simOnGameData({"--room-config", good, "--clients", "2", "--seconds", "1", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    nlohmann::json j = r.json();
    EXPECT_EQ(j["map"], "Docks");
    EXPECT_EQ(j["room"]["max_players"], 3);
    EXPECT_EQ(j["room"]["properties"]["MaxZombies"], 1);
    EXPECT_EQ(j["room"]["properties"]["WeaponsAllowed"], "[WEP01][WEP02]");
    // The flags the menu would set override the file's values.
    nlohmann::json o = simOnGameData({"--room-config", good, "--map", "Foundry", "--bots", "3", "--kill-limit", "7",
                                      "--clients", "1", "--seconds", "0", "--json"})
                           .json();
    EXPECT_EQ(o["map"], "Foundry");
    // The TDM menu list has no 3 for bots and the menu's kill limits have no 7, as the flag tests
    // in sim_test.cpp show, yet both are taken for a room made from a configuration.
    EXPECT_EQ(o["room"]["properties"]["MaxZombies"], 3);
    EXPECT_EQ(o["room"]["properties"]["RoundKills"], 7);

    // The files are written while this table is being built, so they exist before the loop starts.
    // Most files hold one fault each, so that the message can be tied to it: 300 is above the
    // limit of 255, and a MaxPlayers of 1 shrinks the range for --clients to "between 1 and 1".
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } const cases[] = {
        {{"--room-config", file("a.json", "[1, 2]")}, "a room configuration is a JSON object of room properties"},
        {{"--room-config", file("b.json", R"({"GameMode": "CTF", "MapName": "Docks"})")},
         "\"GameMode\" must be one of DM, TDM"},
        {{"--room-config", file("c.json", R"({"GameMode": "YouVsBots"})")}, "\"MapName\" is missing"},
        {{"--room-config", file("d.json", R"({"GameMode": "YouVsBots", "MapName": "Docks", "MaxPlayer": 3})")},
         "unknown room property \"MaxPlayer\""},
        {{"--room-config", file("e.json", R"({"GameMode": "YouVsBots", "MapName": "Docks", "MaxZombies": 300})")},
         "\"MaxZombies\" must be a whole number from 0 to 255, got 300"},
        {{"--room-config", file("f.json", R"({"GameMode": "YouVsBots", "MapName": "../Main"})")},
         "\"MapName\" must be a map name"},
        {{"--room-config", file("g.json", R"({"GameMode": "YouVsBots", "MapName": "Atlantis"})")},
         "the room configuration's MapName: the front end has Warehouse, Docks, Foundry, Royale; got 'Atlantis'"},
        {{"--room-config", file("h.json", R"({"GameMode": "YouVsBots", "MapName": "Docks", "MaxPlayers": 1})"),
          "--clients", "2"},
         "--clients must be between 1 and 1 for this room (its MaxPlayers), got 2"},
        {{"--room-config", good, "--mode", "DM"}, "--mode DM but the room configuration " + good + " makes a YouVsBots room"},
        {{"--room-config", (dir / "none.json").string()}, "no room configuration at " + (dir / "none.json").string()},
    };
    for (const Case& c : cases) {
        SimRun bad = simOnGameData(c.args);
        EXPECT_EQ(bad.status, 2) << c.message;
        EXPECT_NE(bad.err.find(c.message), std::string::npos) << bad.err;
        EXPECT_EQ(bad.out, "") << "nothing ran: " << c.message;
    }
    // The checks in the loop are EXPECTs, which do not return from the test, so the folder is
    // removed even after a case has failed.
    fs::remove_all(dir);
}

} // namespace
} // namespace brix::test
