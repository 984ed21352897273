// `brixmoor sim` run in-process on the front-end test data (placeholder maps): the JSON report
// of a run, its determinism, the player-visible lines, and bad flags.
#include "SimRun.h"
#include "support/FrontEndData.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace brix::test {
namespace {

// Runs on the front-end test data (placeholder maps).
SimRun sim(std::vector<std::string> args) {
    // The vector is taken by value, so the two extra arguments never reach the caller's list. The
    // determinism test relies on that when it copies and edits its list after a run. Appending at
    // the end also leaves the positions of the caller's own flags unchanged.
    args.push_back("--data-dir");
    args.push_back(frontEndDataDir().string());
    return simOnGameData(args);
}

TEST(Sim, ATeamMatchRoomIsCreatedFromTheMenuAndEveryClientJoinsIt) {
    // The 4 bots and the kill limit of 30 are both entries of the menu's lists for TDM; a number
    // outside them would be refused with status 2 before a room was made.
    SimRun r = sim({"--mode", "TDM", "--map", "Docks", "--clients", "3", "--bots", "4", "--kill-limit", "30",
                    "--seconds", "2", "--json"});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    nlohmann::json j = r.json();
    EXPECT_EQ(j["mode"], "TDM");
    EXPECT_EQ(j["map"], "Docks");
    EXPECT_EQ(j["seed"], 1);
    EXPECT_EQ(j["ok"], true);
    // Two seconds of play at 0.02 s a frame are already 2 / 0.02 = 100 frames, so a count above
    // 100 shows that the frames spent outside that play are counted as well.
    EXPECT_GT(j["frames"].get<int>(), 100);
    // The simulated time must follow from the frame count and the step of 0.02 s, not from the
    // clock: 150 frames, for example, have to report 3.0 s. The tolerance only absorbs rounding.
    EXPECT_NEAR(j["sim_seconds"].get<double>(), j["frames"].get<int>() * 0.02, 1e-3);
    EXPECT_TRUE(j["wall_seconds"].is_number());
    const nlohmann::json& room = j["room"];
    EXPECT_EQ(room["max_players"], 4) << "the smallest room size that holds three";
    EXPECT_EQ(room["properties"]["GameMode"], "TDM");
    EXPECT_EQ(room["properties"]["MapName"], "Docks");
    EXPECT_EQ(room["properties"]["RoundKills"], 30);
    EXPECT_EQ(room["properties"]["MaxZombies"], 4);
    EXPECT_FALSE(room["properties"].contains("Password"));
    // JSON arrays compare element by element, so this fixes the order of the lobby keys as well as
    // their names.
    EXPECT_EQ(room["lobby_keys"], nlohmann::json::array({"MapName", "RoundKills", "GameMode", "Version",
                                                         "MaxZombies", "WeaponsAllowed"}));
    // A fatal check, because the loop below would pass without testing anything on an empty list
    // and client 1 is indexed afterwards.
    ASSERT_EQ(j["clients"].size(), 3u);
    for (const auto& c : j["clients"]) {
        EXPECT_EQ(c["scene"], "Docks") << c;
        EXPECT_EQ(c["in_room"], true) << c;
    }
    EXPECT_TRUE(j["clients"][0]["nickname"].get<std::string>().ends_with(" [1]"))
        << "the creator shows its rank";
    EXPECT_FALSE(j["clients"][1]["nickname"].get<std::string>().ends_with("]"));
    EXPECT_EQ(j["errors"], nlohmann::json::array());
}

TEST(Sim, TheSameFlagsAndSeedGiveTheSameReportApartFromWallTime) {
    const std::vector<std::string> a = {"--mode", "Zombies", "--clients", "2",     "--seconds",
                                        "1",      "--seed",  "7",         "--json"};
    const nlohmann::json x = sameTwice(sim, a);
    std::vector<std::string> b = a;
    // Index 7 is the value after "--seed" in the list above. Adding or moving a flag before it
    // means changing this index too, or the edit would land on a different argument.
    b[7] = "8";
    nlohmann::json z = sim(b).json();
    EXPECT_NE(z["clients"][0]["nickname"], x["clients"][0]["nickname"])
        << "another seed, other generated names";

    // On a real map the players are played by their pilots, and their play repeats too.
    const std::vector<std::string> played = {"--mode", "DM",     "--clients", "2",     "--seconds",
                                             "2",      "--seed", "7",         "--json"};
    const nlohmann::json u = sameTwice(simOnGameData, played);
    // The report is const, and indexing past the end of a const JSON array is undefined, so the
    // size has to be settled before players[0] is read below.
    ASSERT_EQ(u["players"].size(), 2u);
    std::vector<std::string> other = played;
    other[7] = "8";
    nlohmann::json w = simOnGameData(other).json();
    ASSERT_EQ(w["players"].size(), 2u);
    // This guards against a seed that is accepted but not used: two equal reports for seed 7 would
    // also come from play that ignores the seed.
    EXPECT_NE(w["players"][0]["position"], u["players"][0]["position"]) << "another seed, other play";

    // So do their fights: shots, hits, deaths, the kill feed and the bots.
    const nlohmann::json f = sameTwice(simOnGameData, {"--mode", "TDM", "--clients", "4", "--bots", "2", "--seconds",
                                                       "25", "--seed", "7", "--json"});
    // Two runs in which nothing happened would be equal as well, so the checks from here on make
    // sure that the repeated report really holds a fight.
    EXPECT_GT(f["shots_fired"].get<int>(), 0);
    EXPECT_GT(f["hits"].get<int>(), 0);
    EXPECT_FALSE(f["bots"].empty());
    int deaths = 0;
    for (const auto& p : f["players"])
        deaths += p["deaths"].get<int>();
    // Player deaths and bots shot down are added together, so the check holds whichever side lost
    // somebody and does not depend on how the fight goes.
    EXPECT_GT(deaths + f["kills_of_bots"].get<int>(), 0) << "somebody died";
}

TEST(Sim, AWrongJoinPasswordLeavesTheJoinerInTheLobbyWithTheReason) {
    // The password holds a space to show that it travels as one value. With 0 seconds of play the
    // run ends once the joins are settled, which is all this test looks at.
    SimRun r = sim({"--clients", "2", "--password", "pass word", "--join-password", "guess", "--seconds", "0",
                    "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    nlohmann::json j = r.json();
    EXPECT_EQ(j["room"]["locked"], true);
    // The JSON arrays count from 0 while the text counts clients from 1, so clients[1] here is the
    // "client 2" of the expected error below.
    EXPECT_EQ(j["clients"][1]["in_room"], false);
    EXPECT_EQ(j["clients"][1]["scene"], "Main");
    EXPECT_EQ(j["clients"][1]["lobby_message"], "Could not join the room: wrong password");
    // The refusal is what the flags asked for: its log line is expected, not an error of the run.
    EXPECT_EQ(j["errors"], nlohmann::json::array());
    EXPECT_EQ(j["expected_errors"], nlohmann::json::array({"client 2: Failed on connecting to room"}));
    // The status, ok and stderr all follow the errors list alone; an entry in expected_errors
    // leaves the run a success.
    EXPECT_EQ(j["ok"], true);
    EXPECT_EQ(r.err, "");
    // With the right one (the default: the room's own) both get in.
    nlohmann::json ok = sim({"--clients", "2", "--password", "pass word", "--seconds", "0", "--json"}).json();
    EXPECT_EQ(ok["clients"][1]["in_room"], true);
}

TEST(Sim, TheLinesShowTheStepsAsAPlayerSeesThem) {
    SimRun r = sim({"--mode", "DM", "--clients", "2", "--seconds", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Each fragment is looked for on its own in the whole output, so their order is not checked.
    // The pieces leave out what varies between runs, such as the room's name.
    for (const char* part : {"client 1: in the lobby (region eu)", "client 1: create room", "mode DM",
                             "client 2: server list shows", "Map: Warehouse", "client 2: joined",
                             "end of play", "summary:", "errors: none"})
        EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
}

TEST(Sim, ProfilesLiveInOneDirectoryPerClient) {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("brix-sim-profiles-" + std::to_string(::getpid()));
    // A folder left by an earlier process with the same id would hold saved names, and the first
    // run would then not be a fresh install.
    std::filesystem::remove_all(dir);
    SimRun r = sim({"--clients", "2", "--seconds", "0", "--profile-dir", dir.string(), "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "client-1"));
    EXPECT_TRUE(std::filesystem::exists(dir / "client-2"));
    // A second run on the same profiles is no fresh install: the names are kept.
    SimRun again =
        sim({"--clients", "2", "--seconds", "0", "--profile-dir", dir.string(), "--seed", "5", "--json"});
    // The first run uses the default seed 1 and the second seed 5. Another seed generates other
    // names, so equal nicknames can only come from the profile that the first run saved.
    EXPECT_EQ(again.json()["clients"][1]["nickname"], r.json()["clients"][1]["nickname"]);
    std::filesystem::remove_all(dir);
}

TEST(Sim, BadFlagValuesAreRefusedBeforeAnythingRunsWithTheRangeInTheFlagsType) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The messages are searched for as parts of stderr, so some rows give only the beginning.
    // Several values are ones a lenient number parser would take: "0x2", "0x10", "1e3" and "inf"
    // are numbers to the C library's conversions but not to these flags. The twenty nines do not
    // fit in 64 bits, so that row also covers overflow.
    const Case cases[] = {
        {{"--clients", "0"}, "--clients must be between 1 and 16, got 0"},
        {{"--clients", "three"}, "--clients expects a whole number"},
        {{"--clients", "0x2"}, "--clients expects a whole number"},
        // The default mode's largest room holds 8: known from the menu's data, before any client runs.
        {{"--clients", "16"}, "--clients must be between 1 and 8 for Wave Survival"},
        {{"--mode", "Wave Survival", "--clients", "12"},
         "--clients must be between 1 and 8 for Wave Survival"},
        {{"--mode", "CTF"}, "--mode must be one of"},
        {{"--room-config", ""}, "--room-config needs a file"},
        {{"--seconds", "-1"}, "--seconds must be between 0 and 3600, got -1"},
        {{"--seconds", "0x10"}, "--seconds expects a decimal number such as 2.5, got '0x10'"},
        {{"--seconds", "1e3"}, "--seconds expects a decimal number"},
        {{"--seconds", "inf"}, "--seconds expects a decimal number"},
        {{"--dt", "0"}, "--dt must be between 0.005 and 0.1, got 0"},
        {{"--pilot-skill", "0"}, "--pilot-skill must be between 1 and 5, got 0"},
        {{"--pilot-skill", "6"}, "--pilot-skill must be between 1 and 5, got 6"},
        {{"--pilot-skill", "good"}, "--pilot-skill expects a whole number, got 'good'"},
        {{"--seed", "99999999999999999999"}, "--seed must be between 0 and 9223372036854775807"},
        {{"--frobnicate", "1"}, "unknown flag --frobnicate"},
        {{"--map", "../Main"}, "--map expects a map name"},
        {{"--map", "Atlantis"}, "--map: the menu offers Warehouse, Docks, Foundry, Royale"},
        {{"--mode", "TDM", "--bots", "3"}, "--bots: the menu offers 0, 1, 2, 4, 6, 8 for TDM"},
        {{"--mode", "Zombies", "--bots", "2"}, "--bots: the menu offers 4, 6, 8, 10, 12, 16 for Zombies"},
        {{"--bots", "0x4"}, "--bots expects a whole number"},
        {{"--mode", "GunGame", "--kill-limit", "10"}, "--kill-limit: the menu sets no kill limit in GunGame"},
        {{"--mode", "TDM", "--kill-limit", "7"}, "--kill-limit: the menu offers 5, 10, 20, 30, 50, 100"},
        {{"--password", std::string(40, 'p')}, "--password is longer than"},
        {{"--profile-dir", ""}, "--profile-dir needs a directory"},
        {{"extra"}, "unexpected argument 'extra'"},
    };
    for (const Case& c : cases) {
        SimRun r = sim(c.args);
        // Status 2 stands for refused arguments and comes with an empty stdout. A run that started
        // and then failed gives status 1 and still prints its report, as the next test shows.
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << "nothing ran: " << c.message;
    }
}

TEST(Sim, TheRunFailsOnAnErrorNoFlagAskedFor) {
    // A profile folder that cannot be made: the settings are kept in memory, and the run says so.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("brix-sim-not-a-dir-" + std::to_string(::getpid()));
    // The profile folder is asked for beneath this regular file, and no directory can be created
    // there, whatever rights the user running the tests has. The temporary stream closes the file
    // at once, so it exists before the first run.
    std::ofstream(file) << "x";
    SimRun r =
        sim({"--clients", "1", "--seconds", "0", "--profile-dir", (file / "profiles").string(), "--json"});
    SimRun lines = sim({"--clients", "1", "--seconds", "0", "--profile-dir", (file / "profiles").string()});
    // Both runs need the file in place, so it goes only after the second one. It goes before the
    // checks so that a failing ASSERT cannot leave it behind.
    std::filesystem::remove(file);
    EXPECT_EQ(r.status, 1);
    nlohmann::json j = r.json();
    EXPECT_EQ(j["ok"], false);
    ASSERT_FALSE(j["errors"].empty());
    const std::string first = j["errors"][0];
    // With a start position of 0, rfind can match only at the beginning, so this is a prefix test.
    // The rest of the message, which may name the path, stays open.
    EXPECT_EQ(first.rfind("client 1: settings store: cannot create the profile folder", 0), 0u) << first;
    EXPECT_NE(r.err.find("brixmoor sim: error: " + first), std::string::npos) << "errors go to stderr too";
    EXPECT_EQ(lines.status, 1);
    EXPECT_NE(lines.out.find("errors: 1 (on stderr)"), std::string::npos) << lines.out;
    EXPECT_NE(lines.err.find("brixmoor sim: error: " + first), std::string::npos) << lines.err;
}

TEST(Sim, ZombiesRoomsReportTheBotsTheRoomCarries) {
    struct Case {
        std::vector<std::string> bots;
        int maxZombies;
    };
    // The menu shows the normal list and the room takes the survival list's entry at that step.
    for (const Case& c : {Case{{"--bots", "10"}, 10}, Case{{}, 8}}) {
        std::vector<std::string> args = {"--mode", "Zombies", "--clients", "1", "--seconds", "0", "--json"};
        // The second case adds nothing here, so the run takes the menu's default and the room must
        // end up with 8.
        args.insert(args.end(), c.bots.begin(), c.bots.end());
        SimRun r = sim(args);
        ASSERT_EQ(r.status, 0) << r.err;
        nlohmann::json j = r.json();
        EXPECT_EQ(j["room"]["properties"]["MaxZombies"], c.maxZombies);
        bool said = false;
        // The comma and space before the number matter: without them a search for "8 bots," would
        // also accept "18 bots,".
        for (const std::string line : j["steps"])
            said = said || line.find(", " + std::to_string(c.maxZombies) + " bots,") != std::string::npos;
        EXPECT_TRUE(said) << j["steps"];
    }
}

} // namespace
} // namespace brix::test

namespace brix::test {
namespace {

TEST(SimMatch, EveryClientChoosesATeamThroughTheButtonsSpawnsAndShowsOnTheScoreboard) {
    SimRun r = simOnGameData({"--mode", "TDM", "--clients", "3", "--seconds", "1", "--json"});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    nlohmann::json j = r.json();
    ASSERT_EQ(j["players"].size(), 3u);
    std::vector<std::string> teams;
    for (const auto& p : j["players"]) {
        // The teams are collected in the order of the report so that the whole sequence can be
        // compared at once. Three players on auto must give Team_1, Team_2, Team_1, which leaves
        // the sides at 2 to 1.
        teams.push_back(p["team"]);
        EXPECT_EQ(p["has_body"], true) << p;
        EXPECT_EQ(p["kills"], 0) << p;
        EXPECT_EQ(p["deaths"], 0) << p;
    }
    EXPECT_EQ(teams, (std::vector<std::string>{"Team_1", "Team_2", "Team_1"})) << "auto keeps the teams even";
    EXPECT_EQ(j["team_scores"], (nlohmann::json{{"Team1Score", 0}, {"Team2Score", 0}, {"Team3Score", 0}}));
    std::vector<std::string> board = j["scoreboard"];
    // Two lines of totals, a heading for each of the two teams and a row for each of the three
    // players make 7. The check is fatal because the lines below index into the vector.
    ASSERT_GE(board.size(), 7u);
    EXPECT_EQ(board[0], "Team_1:  (0/20)");
    EXPECT_EQ(board[1], "Team_2:  (0/20)");
    EXPECT_EQ(board[2], "Team_1:");
    // The match starts at "Kills", leaving out the player's name before it and the ping after it,
    // since neither is a fixed text.
    EXPECT_NE(board[3].find("Kills : 0  Deaths : 0  Ping : "), std::string::npos) << board[3];
    EXPECT_EQ(j["errors"], nlohmann::json::array());
}

TEST(SimMatch, PilotsWalkEveryPlayerAboutTheMapAndEveryOtherClientSeesItWhereItIs) {
    SimRun r =
        simOnGameData({"--mode", "TDM", "--map", "Foundry", "--clients", "3", "--seconds", "3", "--json"});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    nlohmann::json j = r.json();
    ASSERT_EQ(j["players"].size(), 3u);
    for (const auto& p : j["players"]) {
        ASSERT_TRUE(p["position"].is_array()) << p;
        ASSERT_EQ(p["position"].size(), 3u) << p;
        // Walking speed is 4 m/s: three seconds of roaming cover several metres, even with
        // turns, rests and the spawn barriers to walk round.
        EXPECT_GT(p["distance_walked"].get<double>(), 4.0) << p;
        // The second number is the height; x and z span the floor. A player beyond 35 m from the
        // middle on either floor axis has left the map, and a negative height means it fell
        // through the floor.
        const double x = p["position"][0], y = p["position"][1], z = p["position"][2];
        EXPECT_LT(std::fabs(x), 35.0) << p;
        EXPECT_LT(std::fabs(z), 35.0) << p;
        EXPECT_GE(y, 0.0) << "on the floor or something standing on it: " << p;
        EXPECT_EQ(p["health"], 100.0) << "nothing on this floor hurts: " << p;
        // Another client's copy eases toward the owner's stream (ten states a second), so it
        // trails a running body by a fifth of a second or so: never more than a couple of metres.
        ASSERT_TRUE(p["replica_error_m"].is_number()) << p;
        // At 4 m/s a delay of a fifth of a second puts the copy 4 * 0.2 = 0.8 m behind, so the
        // limit of 2 m leaves room for turns and late updates but not for a copy that has stopped
        // following.
        EXPECT_LT(p["replica_error_m"].get<double>(), 2.0) << p;
    }
    EXPECT_EQ(j["errors"], nlohmann::json::array());
}

TEST(SimMatch, TheLinesNameThePilotsSkillAndWhereEachPlayerEndedUp) {
    SimRun r = simOnGameData({"--mode", "DM", "--clients", "2", "--seconds", "1", "--pilot-skill", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The reaction time and turning speed are the values of skill level 1, so changing that level
    // in the skill table means changing this text. The last two fragments leave out the measured
    // distances between them.
    for (const char* part :
         {"pilots of skill 1 take the controls: they notice a target in 0.35 s, turn at up to 80 deg/s",
          "health 100, walked ", " m, seen by the others within "})
        EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
}

// The kill feed lines from `from` to `to` (not included) that hold `part`.
int feedLines(const nlohmann::json& j, size_t from, size_t to, const std::string& part) {
    int n = 0;
    // The second condition stops at the end of the list when `to` lies beyond it, because reading
    // past the end of a const JSON array is undefined.
    for (size_t i = from; i < to && i < j["kill_feed_lines"].size(); ++i)
        n += j["kill_feed_lines"][i].get<std::string>().find(part) != std::string::npos;
    return n;
}

TEST(SimMatch, ATeamRoundEndsWithOneWinnerItsKillsCountedOnceAndTheMatchRestarts) {
    // With no bots in the room each kill is one player shooting another, which is what lets the
    // scores, the players' kills and the feed be compared below. The fixed seed makes the fight
    // repeat, and 90 seconds must be enough for one side to reach 5 and for the next round to
    // begin.
    SimRun r = simOnGameData({"--mode", "TDM", "--clients", "4", "--bots", "0", "--kill-limit", "5", "--seconds", "90",
                              "--seed", "4", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    nlohmann::json j = r.json();
    ASSERT_GE(j["rounds_completed"].get<int>(), 1) << j["steps"];
    ASSERT_EQ(j["rounds"].size(), j["rounds_completed"].get<size_t>());
    // These two carry over from round to round: `from` is the first feed line not yet counted and
    // `before` is the end time of the round before.
    size_t from = 0;
    double before = 0;
    for (size_t n = 0; n < j["rounds"].size(); ++n) {
        const nlohmann::json& round = j["rounds"][n];
        SCOPED_TRACE("round " + std::to_string(n + 1) + ": " + round.dump());
        // One winning team, the one that reached the limit while the other did not.
        ASSERT_TRUE(round["winner"].is_string());
        const std::string winner = round["winner"];
        ASSERT_TRUE(winner == "Team_1" || winner == "Team_2");
        const int scoreOf1 = round["team_scores"]["Team1Score"], scoreOf2 = round["team_scores"]["Team2Score"];
        // The conditional picks the winner's score here and the loser's in the next check. A
        // result of 5 to 3 passes; 5 to 5 fails, since the round has to stop at the first team to
        // reach the limit.
        EXPECT_GE(winner == "Team_1" ? scoreOf1 : scoreOf2, 5);
        EXPECT_LT(winner == "Team_1" ? scoreOf2 : scoreOf1, 5);
        // Each kill counted once: by its killer, in its team's points and in one line of the feed.
        int kills1 = 0, kills2 = 0;
        // The conditional in parentheses yields the counter itself, so the kills are added to
        // kills1 or kills2 directly. Everyone not on Team_1 counts for kills2, which is right only
        // because this mode has two teams.
        for (const auto& p : round["players"])
            (p["team"] == "Team_1" ? kills1 : kills2) += p["kills"].get<int>();
        EXPECT_EQ(kills1, scoreOf1);
        EXPECT_EQ(kills2, scoreOf2);
        const size_t upto = round["kill_feed_upto"];
        EXPECT_EQ(feedLines(j, from, upto, " killed "), kills1 + kills2) << j["kill_feed_lines"];
        EXPECT_GT(round["ended_at"].get<double>(), before);
        EXPECT_TRUE(anyStep(j, "round " + std::to_string(n + 1) + " ended at ")) << j["steps"];
        from = upto;
        before = round["ended_at"];
    }
    // The match goes on in the same room with every score from 0 again.
    EXPECT_TRUE(anyStep(j, "round 2 begins: the match restarts in the same room")) << j["steps"];
    // After exactly one finished round the final scores belong to round 2. The winner of round 1
    // had at least 5 points, so a score that was carried over instead of reset would fail here.
    if (j["rounds_completed"] == 1) {
        for (const char* key : {"Team1Score", "Team2Score"})
            EXPECT_LT(j["team_scores"][key].get<int>(), 5) << j["team_scores"];
    }
    EXPECT_EQ(j["room"]["players"], 4);
    // The shots and hits are the players' own, added up.
    int shots = 0, hits = 0;
    for (const auto& p : j["players"]) {
        shots += p["shots_fired"].get<int>();
        hits += p["hits"].get<int>();
        EXPECT_TRUE(p["weapon"].is_null() || p["weapon"].get<std::string>().starts_with("[WEP")) << p;
    }
    EXPECT_EQ(j["shots_fired"], shots);
    EXPECT_EQ(j["hits"], hits);
    EXPECT_GT(hits, 0);
    EXPECT_LT(hits, shots) << "people miss";
}

TEST(SimBots, BotsFillTheRoomOnEveryClientAndTheyAndThePlayersFight) {
    SimRun r = simOnGameData({"--mode", "DM", "--clients", "2", "--bots", "4", "--seconds", "40", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    nlohmann::json j = r.json();
    EXPECT_EQ(j["room"]["properties"]["MaxZombies"], 4);
    ASSERT_FALSE(j["bots"].empty());
    int alive = 0, kills = 0;
    for (const auto& b : j["bots"]) {
        EXPECT_TRUE(b["kind"] == "Zombie" || b["kind"] == "Soldier") << b;
        EXPECT_TRUE(b["team"].is_null()) << "bots fight every player: " << b;
        // A bool adds 0 or 1, so this counts the living bots. The sums over the list are then held
        // against the report's own totals below.
        alive += b["alive"].get<bool>();
        kills += b["kills"].get<int>();
    }
    EXPECT_EQ(j["bots_alive"], alive);
    EXPECT_LE(alive, 4);
    EXPECT_EQ(j["bot_kills"], kills);
    // Players shot bots down, and the master put others in their place.
    EXPECT_GT(j["kills_of_bots"].get<int>(), 0);
    // The room holds at most 4 bots at a time, so more than 4 entries means that the list keeps
    // the fallen ones next to their replacements.
    EXPECT_GT(j["bots"].size(), 4u);
    // Every client shows the same bots (a replacement waits hidden a while before it is shown).
    for (const auto& c : j["clients"]) {
        // Clients are compared with the first client and not with bots_alive, because a
        // replacement that is still hidden may count as alive without being seen by anyone.
        EXPECT_EQ(c["bots_seen"], j["clients"][0]["bots_seen"]) << c;
        EXPECT_GE(c["bots_seen"].get<int>(), 1) << c;
        EXPECT_LE(c["bots_seen"].get<int>(), 4) << c;
    }
}

TEST(SimMatch, AMissingOrBrokenSkillTableFailsTheRunWhenThePilotsWouldTakeOver) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("brix-sim-skills-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    // The whole data folder is copied so that the skill table can be deleted and broken without
    // touching the data the other tests read.
    fs::copy(BRIX_DATA_DIR, dir, fs::copy_options::recursive);
    struct Case {
        std::string table; // "" for no file at all
        std::string message;
    } const cases[] = {
        {"", "cannot read the pilots' skill table: no pilot skill table at " +
                 (dir / "pilots/skills.json").string()},
        {R"({"levels": []})", "pilots/skills.json: level 1 is missing"},
    };
    for (const Case& c : cases) {
        // Clears the copied table in the first case, so that the run finds none. In the second
        // case the file is already gone, which remove reports by returning false rather than
        // throwing, and the broken table is then written.
        fs::remove(dir / "pilots/skills.json");
        if (!c.table.empty()) std::ofstream(dir / "pilots/skills.json") << c.table;
        SimRun r = simOnGameData(
            {"--mode", "DM", "--clients", "1", "--seconds", "1", "--data-dir", dir.string(), "--json"});
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The missing table shows up only once the pilots are due to take over, so the run has
        // already started: status 1, and the JSON report is still there to be parsed.
        EXPECT_EQ(r.json()["ok"], false);
    }
    fs::remove_all(dir);
}

TEST(SimMatch, ARequestedTeamIsJoinedWhileItIsOpenAndAMissingOneIsRefused) {
    SimRun r = simOnGameData(
        {"--mode", "Zombies", "--clients", "2", "--team", "Zombie", "--seconds", "0", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    nlohmann::json j = r.json();
    EXPECT_EQ(j["players"][0]["team"], "Zombie");
    // Both clients ask for Zombie. The first one gets it; a second would make it two zombies
    // against no humans, so that client is put on Team_1 and the run still succeeds.
    EXPECT_EQ(j["players"][1]["team"], "Team_1") << "the zombies may not outnumber the humans";
    // A team that is merely closed leads to another choice, but one the mode does not have is
    // refused with status 2. "Reds" below is no team in any mode and is refused as a flag value.
    SimRun refused = simOnGameData({"--mode", "TDM", "--clients", "1", "--team", "Zombie", "--seconds", "0"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("--team Zombie: the HUD offers no Zombie button in TDM"), std::string::npos)
        << refused.err;
    SimRun bad = simOnGameData({"--team", "Reds"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--team must be auto, Team_1, Team_2 or Zombie"), std::string::npos);
}

} // namespace
} // namespace brix::test
