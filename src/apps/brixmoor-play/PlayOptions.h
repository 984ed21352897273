// The flags of brixmoor-play: the match the person plays (mode, map, bots, pilots, and a room
// server to play on), the window (full screen, size), and the unattended runs (a number of frames, a
// screenshot of the last one, the autopilot). The flags it shares with `brixmoor sim` are read
// and checked against the front end's menu by the sim command's own code. Everything is checked
// before a window opens.
#pragma once

#include "SimOptions.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace brix::app {

struct PlayOptions {
    SimOptions sim; // clients = 1 + pilots; person unless --autopilot; sim.server: the room server
    int pilots = 1; // on a room server none unless asked for
    bool fullScreen = false;
    int width = 1280, height = 720;
    std::optional<int64_t> frames;                   // unattended: run this many frames, then stop
    std::optional<std::filesystem::path> screenshot; // write the last frame here
    bool autopilot = false;
    std::filesystem::path font;
    bool help = false;
};

// Parses and checks the arguments; on a bad flag or value returns nothing with the reason.
std::optional<PlayOptions> parsePlayOptions(const std::vector<std::string>& args, std::string& error);
std::string playUsage();

} // namespace brix::app
