/*
 * Defines the match flags that commands share and copies their values into a match choice. A
 * command puts the flags it wants in its own list, parses with that list, and then has the values
 * read here over the defaults of the choice. Reading stops at the first bad value, so after a
 * failure the choice may already hold the values read before it.
 */
#include "MatchFlags.h"

#include "lobby/room_properties.h"
#include "platform/content/ContentLoader.h"
#include "platform/net/ServerDirectory.h"

#include <climits>

namespace brix::app {

std::filesystem::path MatchChoice::data() const {
    return dataDir ? *dataDir : std::filesystem::path(BRIX_DATA_DIR);
}

Flag matchFlag(MatchFlag which) {
    switch (which) {
    case MatchFlag::Mode:
        return Flag::text("--mode", "M",
                          "game mode of the room: DM, TDM, \"Wave Survival\", Zombies, GunGame",
                          "the menu's");
    case MatchFlag::Map:
        return Flag::text("--map", "NAME", "map of the room, one the menu offers", "the menu's");
    case MatchFlag::Bots:
        return Flag::text("--bots", "N", "the room's bots (\"MaxZombies\"), one the mode offers",
                          "the menu's");
    case MatchFlag::Seed:
        // The range starts at 0 and ends at the largest int64_t, so the later cast to an unsigned
        // seed loses nothing. The default comes from a fresh choice, which keeps the usage in step
        // with the struct.
        return Flag::whole("--seed", "N", "seed of the run (client K is seeded N*1000+K-1)", 0, INT64_MAX,
                           static_cast<int64_t>(MatchChoice{}.seed));
    case MatchFlag::DataDir:
        return Flag::text("--data-dir", "DIR", "scenes and templates", BRIX_DATA_DIR);
    case MatchFlag::Server:
        break;
    }
    return Flag::text("--server", "HOST:PORT|FILE",
                      "play on a room server over UDP (one address, or a file of region addresses), as "
                      "any client does",
                      "the room service in this program");
}

bool readMatchFlags(const Args& a, MatchChoice& o, std::string& error, bool configuredModes) {
    if (auto v = a.whole("--seed")) o.seed = static_cast<uint64_t>(*v);
    if (!a.wholeText("--bots", o.bots, error)) return false;
    if (auto m = a.text("--mode")) {
        // The menu's names, or the enumeration's ("Wave_Survival").
        std::optional<lobby::ModeOptions> mode = lobby::modeFromString(lobby::underscoresToSpaces(*m));
        // These two are compared exactly as typed, without turning underscores into spaces, and
        // count only when the menu's modes do not match.
        const bool configured = *m == lobby::GameModes::YouVsBots || *m == lobby::GameModes::Survival;
        if (mode) {
            o.mode = lobby::modeString(*mode);
        } else if (configuredModes && configured) {
            o.mode = *m;
        } else {
            error = std::string("--mode must be one of DM, TDM, \"Wave Survival\", Zombies, GunGame") +
                    (configuredModes ? ", YouVsBots, Survival" : "") + "; got '" + *m + "'";
            return false;
        }
    }
    if (auto m = a.text("--map")) {
        // A map is a bare name and not a path, so a slash is refused as well.
        if (!ContentLoader::isSafeName(*m) || m->find('/') != std::string::npos) {
            error = "--map expects a map name such as Warehouse; got '" + *m + "'";
            return false;
        }
        o.map = *m;
    }
    if (auto d = a.text("--data-dir")) {
        if (d->empty()) {
            error = "--data-dir needs a directory";
            return false;
        }
        o.dataDir = *d;
    }
    if (auto s = a.text("--server")) {
        std::string why;
        // What exists on disk decides the reading: an existing path is loaded as a file, and
        // anything else must parse as an endpoint. A mistyped file name therefore gets the
        // endpoint parser's reason. Both results are only tested; the text itself is stored.
        bool file = std::filesystem::exists(*s);
        if (file ? !net::ServerDirectory::load(*s, why) : !net::parseEndpoint(*s, why)) {
            error = "--server expects HOST:PORT or a file of region addresses; " + why;
            return false;
        }
        o.server = *s;
    }
    return true;
}

} // namespace brix::app
