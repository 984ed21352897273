// The brixmoor tool's command line as a new user meets it: the usage of every command, the scene
// command (which runs a scene with the in-process room service), and commands that do not exist.
#include "Commands.h"
#include "support/FrontEndData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <unistd.h>

namespace brix::test {
namespace {

// What one run left behind. The status starts at -1, which no test here expects, so a result that
// was never filled in cannot pass for a finished run.
struct CliRun {
    int status = -1;
    std::string out, err;
};

// Runs the command inside this process, with string streams standing in for standard output and
// standard error. The arguments leave out the program's name, so an empty list is the bare
// command.
CliRun brixmoor(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    CliRun r;
    r.status = app::runCommand(args, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// A profile folder of this test program, so no run touches the user's own.
std::string profile(const std::string& name) {
    // The process id keeps test programs running at once apart, and the name keeps the tests of
    // one program apart: process 41 and "scene" give brix-cli-41-scene. Only the path is built
    // here; the caller removes the folder.
    return (std::filesystem::temp_directory_path() / ("brix-cli-" + std::to_string(::getpid()) + "-" + name))
        .string();
}

// Each expected text is looked for on its own, so the usage may be reordered freely. Ranges and
// defaults are matched as printed: changing the scene command's 60 frames means changing the
// string here too.
TEST(CommandLine, EveryUsageListsItsFlagsDefaultsAndWhatExistsAndExitsZero) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {{"--help"},
         {"usage: brixmoor COMMAND", "usage: brixmoor sim", "--clients N", "\"Wave Survival\"",
          "maps: Warehouse, Docks, Foundry, Royale", "usage: brixmoor scene NAME", "--frames N", "scenes: "}},
        {{"sim", "--help"},
         {"--mode M",
          "--map NAME",
          "--clients N",
          "1 to 16 (default: 2)",
          "--bots N",
          "--kill-limit N",
          "--password P",
          "--join-password Q",
          "--team T",
          "--pilot-skill N",
          "1 to 5 (default: 3)",
          "--seconds S",
          "0 to 3600 (default: 10)",
          "--seed N",
          "--dt S",
          "0.005 to 0.1 (default: 0.02)",
          "--profile-dir DIR",
          "--data-dir DIR",
          "--json",
          "--room-config FILE",
          "\"YouVsBots\", \"Survival\": no menu offers them",
          "\"DM\"",
          "\"TDM\"",
          "\"Wave Survival\"",
          "\"Zombies\"",
          "\"GunGame\"",
          "maps: Warehouse, Docks, Foundry, Royale",
          "(default: the menu's, Wave Survival)",
          "(default: the menu's, Warehouse)",
          "players 2, 4, 6, 8; bots 4, 6, 8, 10, 12, 16; no kill limit",
          "exit status"}},
        {{"scene", "--help"},
         {"usage: brixmoor scene NAME", "--frames N", "0 to 10000000 (default: 60)", "--seed N", "--dt S",
          "--profile-dir DIR", "--data-dir DIR", "scenes: ", "Main", "MainSP", "Warehouse", "exit status"}},
    };
    for (const Case& c : cases) {
        CliRun r = brixmoor(c.args);
        EXPECT_EQ(r.status, 0) << c.args[0];
        // Help that was asked for is a result, so it goes to the output stream and leaves the
        // error stream empty.
        EXPECT_EQ(r.err, "");
        for (const std::string& s : c.shown)
            EXPECT_NE(r.out.find(s), std::string::npos) << "'" << s << "' in\n" << r.out;
    }
}

// The usage goes to the error stream here, because nobody asked for it, and the status is 2, as
// for the bad values refused by the scene command below.
TEST(CommandLine, NoCommandOrAnUnknownOneShowsTheUsageAndExitsTwo) {
    CliRun none = brixmoor({});
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("usage: brixmoor COMMAND"), std::string::npos);
    CliRun bad = brixmoor({"play"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("unknown command 'play'"), std::string::npos);
}

TEST(CommandLine, TheFrontEndSceneConnectsToTheInProcessRoomService) {
    const std::string dir = profile("scene");
    CliRun r = brixmoor(
        {"scene", "Main", "--frames", "120", "--profile-dir", dir, "--data-dir", frontEndDataDir().string()});
    // The output is already held in r, so the folder can go before the checks, and a failed one
    // leaves nothing behind.
    std::filesystem::remove_all(dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Joined master server"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("scene Main: 120 frames"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
}

TEST(CommandLine, SceneRefusesBadValuesAndReportsAMissingScene) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Each row breaks one rule: an empty directory, a hexadecimal count that must not be read as
    // 16 or cut short to 0, a step above the upper bound of 1, then no scene name and one too
    // many.
    const Case cases[] = {
        {{"scene", "Main", "--profile-dir", ""}, "--profile-dir needs a directory"},
        {{"scene", "Main", "--frames", "0x10"}, "--frames expects a whole number"},
        {{"scene", "Main", "--dt", "2"}, "--dt must be between 0.001 and 1, got 2"},
        {{"scene"}, "expects one scene name"},
        {{"scene", "Main", "Docks"}, "expects one scene name"},
    };
    for (const Case& c : cases) {
        CliRun r = brixmoor(c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // "Nowhere" is a well-formed name, so the command line is accepted and the failure comes from
    // the scene itself: status 1, where a refused command line gives 2.
    const std::string dir = profile("missing");
    CliRun missing = brixmoor({"scene", "Nowhere", "--profile-dir", dir});
    std::filesystem::remove_all(dir);
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("brixmoor scene: error: "), std::string::npos) << missing.err;
}

} // namespace
} // namespace brix::test
