// What the front end's create-room menu offers, read from its scene ("Main") without running
// it: the maps, the player, bot and kill-limit lists, and the mode and map it starts with. The
// sim command checks its flags against it before any client starts, and prints it in its help.
#pragma once

#include "lobby/ModeTable.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace brix::app {

struct MenuOffer {
    std::vector<std::string> maps;
    std::vector<int> playersNormal, playersSurvival, botsNormal, botsSurvival, kills;
    std::string defaultMode, defaultMap;

    const std::vector<int>& players(lobby::CountList which) const;
    const std::vector<int>& bots(lobby::CountList which) const;
};

// The offer of the "Main" scene under `dataDir`; nothing (with the reason) when it cannot be read.
std::optional<MenuOffer> readMenuOffer(const std::filesystem::path& dataDir, std::string& error);

// "2, 4, 6"
std::string listText(const std::vector<int>& values);
std::string listText(const std::vector<std::string>& values);

} // namespace brix::app
