// The options of `brixmoor sim`, read from the command line with a clear message for every bad
// value. Values that depend on the menu (maps, bot counts, kill limits, room sizes) are checked
// by the runner against the front end's own option lists once it is loaded.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace brix::app {

struct SimOptions {
    std::optional<std::string> mode; // none: the menu's default
    std::optional<std::string> map;  // none: the menu's default
    int clients = 2;
    std::optional<int> bots;
    std::optional<int> killLimit;
    std::string password;
    std::optional<std::string> joinPassword; // none: the room's password
    double seconds = 10.0;                   // simulated seconds of play once everyone is in
    uint64_t seed = 1;
    std::optional<std::filesystem::path> profileDir; // none: a fresh temporary directory
    std::optional<std::filesystem::path> dataDir;    // none: the game's data
    // "auto" (the team buttons' balance), "Team_1", "Team_2" or "Zombie".
    std::string team = "auto";
    bool json = false;
    float dt = 0.02f;
    // A room server to play on instead of the in-process service ("HOST:PORT" for every region, or
    // a settings file of regions and addresses); frames then follow the clock.
    std::optional<std::string> server;

    std::string joinPasswordOrRoomPassword() const { return joinPassword ? *joinPassword : password; }
};

// Parses argv[first..]; on a bad flag or value returns nothing and sets `error`.
std::optional<SimOptions> parseSimOptions(const std::vector<std::string>& args, std::string& error);

inline constexpr int kMaxSimClients = 16;
inline constexpr const char* kSimUsage =
    "usage: brixmoor sim [--mode M] [--map NAME] [--clients N] [--bots N] [--kill-limit N] [--password P]\n"
    "                    [--join-password Q] [--team auto|Team_1|Team_2|Zombie] [--seconds S] [--seed N]\n"
    "                    [--profile-dir DIR] [--server HOST:PORT|FILE] [--json]\n";

} // namespace brix::app
