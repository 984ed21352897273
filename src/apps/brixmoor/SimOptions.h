// The options of `brixmoor sim`: its flags (parsed with a clear message for every bad value),
// the check of the menu-dependent values (maps, bot counts, kill limits, room sizes) against what
// the front end's menu offers, and the usage text. Everything here runs before any client starts.
#pragma once

#include "MenuOffer.h"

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
    std::optional<int> bots; // the room's "MaxZombies"; none: the menu's default
    std::optional<int> killLimit;
    std::string password;
    std::optional<std::string> joinPassword; // none: the room's password
    double seconds = 10.0;                   // simulated seconds of play once everyone is in
    uint64_t seed = 1;
    std::optional<std::filesystem::path> profileDir; // none: a fresh temporary directory
    std::optional<std::filesystem::path> dataDir;    // none: the game's data
    // "auto" (the team buttons' balance), "Team_1", "Team_2" or "Zombie".
    std::string team = "auto";
    int pilotSkill = 3; // the pilots' level in the skill table (pilots/skills.json)
    bool json = false;
    float dt = 0.02f;
    bool help = false; // --help: print the usage, run nothing

    std::string joinPasswordOrRoomPassword() const { return joinPassword ? *joinPassword : password; }
    // A join refused for its password is what these flags ask for.
    bool wrongJoinPassword() const { return joinPassword && *joinPassword != password; }
    std::filesystem::path data() const;
};

inline constexpr int kMaxSimClients = 16;

// Parses the arguments after "sim"; on a bad flag or value returns nothing and sets `error`.
std::optional<SimOptions> parseSimOptions(const std::vector<std::string>& args, std::string& error);
// Checks the values that depend on the menu; false with the message in `error`.
bool checkAgainstMenu(const SimOptions& o, const MenuOffer& offer, std::string& error);
// The usage: every flag with its default, and, when the menu could be read, the modes, what the
// menu offers in each, and the maps.
std::string simUsage(const MenuOffer* offer);

} // namespace brix::app
