// A room set up by a room configuration instead of the create-room menu: the way the match
// runner makes rooms of the modes no menu writes ("YouVsBots", "Survival"). A configuration is
// a JSON object of room properties, for example
//     {"GameMode": "YouVsBots", "MapName": "Warehouse", "MaxPlayers": 4, "MaxZombies": 2}
// with "GameMode" (any mode the game knows) and "MapName" required, and "MaxPlayers" (the room
// size, 1 to 16; 8 when left out), "MaxZombies" (the room's bots, 0 to 255), "RoundKills" (the
// kill limit, 1 or more) and "WeaponsAllowed" (a weapon-code list; the front end's own list
// when left out) optional; any other key is refused, so a misspelt one is not silently lost.
// The built-in configuration of a mode is data/rooms/<mode>.json. The room's create request is
// made by the front end's own room code (lobby::onlineRoomOptions), and the counts that the
// menu's mode table knows nothing of for these modes are written as the menu writes them for
// its own: "RoundKills" as a whole number, "MaxZombies" as a byte, the size as the room's limit.
#pragma once

#include "platform/net/RoomClient.h"

#include <filesystem>
#include <optional>
#include <string>

namespace brix::app {

struct RoomConfig {
    std::string mode, map;
    int maxPlayers = 8;
    std::optional<int> bots, roundKills;
    std::optional<std::string> weapons;

    // The configuration in `text`; nothing (and the reason, naming `source` and the key) when
    // the text is not one.
    static std::optional<RoomConfig> parse(const std::string& text, const std::string& source, std::string& error);
    static std::optional<RoomConfig> load(const std::filesystem::path& file, std::string& error);
    // The built-in configuration file of a mode under a data directory.
    static std::filesystem::path builtIn(const std::filesystem::path& dataDir, const std::string& mode);
    // Whether the create-room menu offers the mode; the others need a configuration.
    static bool menuMode(const std::string& mode);

    // The create request: `frontEndWeapons` stands in for a list the configuration leaves out.
    net::RoomOptions options(const std::string& password, const std::string& frontEndWeapons,
                             int32_t version) const;
};

} // namespace brix::app
