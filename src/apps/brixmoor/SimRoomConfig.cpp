/*
 * Reads a room configuration from JSON and turns it into the options a room is created with. load
 * reads the file and hands its text to parse, which refuses unknown keys and bad values and names
 * the source in its message. Optional settings stay unset when the file leaves them out, and
 * options() relies on that to choose between the file's value and a fallback.
 */
#include "SimRoomConfig.h"

#include "lobby/ModeTable.h"
#include "lobby/OnlineRoom.h"
#include "lobby/room_properties.h"
#include "platform/content/ContentLoader.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace brix::app {

namespace {

using nlohmann::json;
using namespace lobby;

constexpr const char* kMaxPlayers = "MaxPlayers";

// Every mode the game knows, the menu's and the others.
bool knownMode(const std::string& m) {
    for (const char* k : {GameModes::DM, GameModes::TDM, GameModes::WaveSurvival, GameModes::Zombies,
                          GameModes::GunGame, GameModes::YouVsBots, GameModes::Survival})
        if (m == k) return true;
    return false;
}

// Accepts JSON integers from lo to hi inclusive; 2.0 is refused because JSON holds it as a float.
// The range is tested in 64 bits before narrowing, so 4294967297 fails and does not become 1. On
// failure the output is untouched.
bool wholeIn(const json& v, int lo, int hi, int& out) {
    if (!v.is_number_integer()) return false;
    const int64_t x = v.get<int64_t>();
    if (x < lo || x > hi) return false;
    out = static_cast<int>(x);
    return true;
}

} // namespace

bool RoomConfig::menuMode(const std::string& mode) {
    // A mode belongs to the menu exactly when the mode table has rules for it.
    return modeRules(mode) != nullptr;
}

std::filesystem::path RoomConfig::builtIn(const std::filesystem::path& dataDir, const std::string& mode) {
    return dataDir / "rooms" / (mode + ".json");
}

std::optional<RoomConfig> RoomConfig::parse(const std::string& text, const std::string& source, std::string& error) {
    // With exceptions switched off, malformed text comes back as a discarded value, which the next
    // test turns into a message.
    const json root = json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        error = source + ": a room configuration is a JSON object of room properties";
        return std::nullopt;
    }
    // The key must exist in root, because looking up a missing key in a const JSON object is
    // undefined. The calls below pass keys taken from root itself.
    auto bad = [&](const std::string& key, const std::string& what) {
        error = source + ": \"" + key + "\" " + what + ", got " + root[key].dump();
        return std::nullopt;
    };
    RoomConfig c;
    for (const auto& [key, v] : root.items()) {
        if (key == "//") continue; // a note for the reader
        if (key == RoomProps::GameMode) {
            if (!v.is_string() || !knownMode(v.get<std::string>()))
                return bad(key, "must be one of DM, TDM, \"Wave Survival\", Zombies, GunGame, YouVsBots, Survival");
            c.mode = v.get<std::string>();
        } else if (key == RoomProps::MapName) {
            // The slash test comes on top of isSafeName and keeps the map to a single name, so a/b
            // is refused.
            if (!v.is_string() || !ContentLoader::isSafeName(v.get<std::string>()) ||
                v.get<std::string>().find('/') != std::string::npos)
                return bad(key, "must be a map name such as Warehouse");
            c.map = v.get<std::string>();
        } else if (key == kMaxPlayers) {
            if (!wholeIn(v, 1, 16, c.maxPlayers)) return bad(key, "must be a whole number from 1 to 16");
        } else if (key == RoomProps::MaxZombies) {
            int n = 0;
            if (!wholeIn(v, 0, 255, n)) return bad(key, "must be a whole number from 0 to 255");
            // Stored as an optional, so a given 0 stays different from no MaxZombies at all.
            c.bots = n;
        } else if (key == RoomProps::RoundKills) {
            int n = 0;
            if (!wholeIn(v, 1, kWaveSurvivalRoundKills, n)) return bad(key, "must be a whole number of at least 1");
            c.roundKills = n;
        } else if (key == RoomProps::WeaponsAllowed) {
            // An empty string is accepted; any other text must yield at least one weapon code.
            if (!v.is_string() || (!v.get<std::string>().empty() && weaponCodes(v.get<std::string>()).empty()))
                return bad(key, "must be a list of weapon codes such as \"[WEP01][WEP02]\"");
            c.weapons = v.get<std::string>();
        } else {
            error = source + ": unknown room property \"" + key +
                    "\" (known: GameMode, MapName, MaxPlayers, MaxZombies, RoundKills, WeaponsAllowed)";
            return std::nullopt;
        }
    }
    // The other properties may be left out and keep what RoomConfig starts with.
    for (const char* required : {RoomProps::GameMode, RoomProps::MapName})
        if (!root.contains(required)) {
            error = source + ": \"" + required + "\" is missing";
            return std::nullopt;
        }
    return c;
}

std::optional<RoomConfig> RoomConfig::load(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "no room configuration at " + file.string();
        return std::nullopt;
    }
    std::stringstream text;
    // An empty file arrives in parse as empty text and is reported there as not being a JSON
    // object.
    text << in.rdbuf();
    return parse(text.str(), file.string(), error);
}

net::RoomOptions RoomConfig::options(const std::string& password, const std::string& frontEndWeapons,
                                     int32_t version) const {
    RoomChoice choice;
    choice.mode = mode;
    choice.map = map;
    choice.password = password;
    // A list from the file wins even when it is empty; the front end's weapons are used only if
    // the property was absent.
    choice.weapons = weapons ? *weapons : frontEndWeapons;
    // An absent limit goes in as 0, and so does an absent bot count below. The block for modes
    // outside the menu tests the optionals themselves, so it writes a property only when the
    // configuration or a flag gave one.
    choice.killLimit = roundKills.value_or(0);
    choice.maxPlayers = maxPlayers;
    choice.bots = bots.value_or(0);
    choice.version = version;
    net::RoomOptions o = onlineRoomOptions(choice);
    if (!menuMode(mode)) {
        // The menu's table has no rules for these modes: what the configuration gives is written
        // as the menu writes it for its own.
        if (roundKills) o.properties[RoomProps::RoundKills] = Value(int32_t(*roundKills));
        if (bots) o.properties[RoomProps::MaxZombies] = botCountValue(*bots);
        o.maxPlayers = maxPlayers;
    }
    return o;
}

} // namespace brix::app
