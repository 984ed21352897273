// The options of `brixmoor sim`: its flags (parsed with a clear message for every bad value),
// the check of the menu-dependent values (maps, bot counts, kill limits, room sizes) against what
// the front end's menu offers, and the usage text. Everything here runs before any client starts.
#pragma once

#include "MatchFlags.h"
#include "MenuOffer.h"
#include "SimRoomConfig.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace brix::app {

// The match's mode, map, bots, seed, data and server come from the flags both programs share.
struct SimOptions : MatchChoice {
    int clients = 2;
    std::optional<int> killLimit;
    std::string password;
    std::optional<std::string> joinPassword;         // none: the room's password
    double seconds = 10.0;                           // simulated seconds of play once everyone is in
    std::optional<std::filesystem::path> profileDir; // none: a fresh temporary directory
    // A room configuration (SimRoomConfig.h) that client 1 creates the room from instead of its
    // menu; a mode no menu writes ("YouVsBots", "Survival") takes its built-in one when none is given.
    std::optional<std::filesystem::path> roomConfig;
    // "auto" (the team buttons' balance), "Team_1", "Team_2" or "Zombie".
    std::string team = "auto";
    int pilotSkill = 3; // the pilots' level in the skill table (pilots/skills.json)
    bool json = false;
    float dt = 0.02f;
    bool help = false; // --help: print the usage, run nothing
    // On a room server (`server`) the frames follow the clock.
    // Client 1 is played by a person at a window: the runner does not operate client 1's menu
    // and HUD but waits, for as long as it takes, for the person to create the room and choose a
    // team; the room options it is given are set in client 1's create-room panel when the person
    // opens it, and the person may change them before pressing "continue".
    bool person = false;
    // The caller runs the frames on a clock of its own (a window): on a real server the runner
    // then never waits for the clock itself.
    bool callerPaces = false;

    std::string joinPasswordOrRoomPassword() const { return joinPassword ? *joinPassword : password; }
    // A join refused for its password is what these flags ask for.
    bool wrongJoinPassword() const { return joinPassword && *joinPassword != password; }
};

inline constexpr int kMaxSimClients = 16;

// Parses the arguments after "sim"; on a bad flag or value returns nothing and sets `error`.
std::optional<SimOptions> parseSimOptions(const std::vector<std::string>& args, std::string& error);
// Checks the values that depend on the menu (and the room configuration, when the room is made
// from one); false with the message in `error`.
bool checkAgainstMenu(const SimOptions& o, const MenuOffer& offer, std::string& error);
// The room configuration the run creates its room from, with the flags that override it (--map,
// --bots, --kill-limit) applied; nothing when the room is made in the menu, or (with `error`
// set) when the configuration cannot be read or disagrees with --mode.
std::optional<RoomConfig> roomConfigOf(const SimOptions& o, std::string& error);
// The usage: every flag with its default, and, when the menu could be read, the modes, what the
// menu offers in each, and the maps.
std::string simUsage(const MenuOffer* offer);

} // namespace brix::app
