// The flags that set up a match, which `brixmoor sim` and `brixmoor-play` both take: the room's
// mode, map and bots, the seed of the run, the game's data, and a room server to play on. Each
// command lists the ones it takes among its own flags (so its usage shows them in its order) and
// reads them here, so both check them alike and say the same when a value is bad. The values that
// depend on the front end's menu (which maps and bot counts it offers) are checked later, against
// the menu (`checkAgainstMenu`).
#pragma once

#include "Args.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace brix::app {

struct MatchChoice {
    std::optional<std::string> mode; // none: the menu's default
    std::optional<std::string> map;  // none: the menu's default
    std::optional<int> bots;         // the room's "MaxZombies"; none: the menu's default
    uint64_t seed = 1;
    std::optional<std::filesystem::path> dataDir; // none: the game's data
    // A room server to play on instead of the in-process service ("HOST:PORT" for every region, or
    // a settings file of regions and addresses).
    std::optional<std::string> server;

    std::filesystem::path data() const;
};

enum class MatchFlag { Mode, Map, Bots, Seed, DataDir, Server };

// The flag as a command lists it (a command may show another default, such as the menu's mode).
Flag matchFlag(MatchFlag which);

// Reads those of the shared flags that `a` holds into `out`; false with the message in `error`.
// With `configuredModes`, `--mode` also takes the modes that only a room configuration writes
// ("YouVsBots", "Survival"), for a command that can create its room from one.
bool readMatchFlags(const Args& a, MatchChoice& out, std::string& error, bool configuredModes = false);

} // namespace brix::app
