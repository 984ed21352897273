/*
 * Turns the arguments of the sim command into a SimOptions and settles whether the values can make
 * a room. It works in two stages. parseSimOptions runs without the menu and refuses what can be
 * judged from the text alone. checkAgainstMenu then needs a MenuOffer and asks roomConfigOf
 * whether the room comes from a configuration file or from the menu, because the two kinds have
 * different limits. Failures travel as a message in the caller's error string beside an empty or
 * false result. The same flag table drives both the parser and the usage text.
 */
#include "SimOptions.h"

#include "Args.h"

#include "lobby/UserText.h"
#include "lobby/room_properties.h"
#include "platform/ui/Utf8.h"

#include <algorithm>
#include <climits>

namespace brix::app {

namespace {

// The parser passes no offer. The usage text may pass one, and then the menu's own mode and map
// are appended to the defaults shown for those two flags.
std::vector<Flag> simFlags(const MenuOffer* offer = nullptr) {
    // The defaults printed for clients, skill, seconds and frame time are read from a
    // default-built SimOptions, so changing the struct changes the help with it.
    const SimOptions d;
    // The usage lists the modes and maps below the flags.
    Flag mode = matchFlag(MatchFlag::Mode), map = matchFlag(MatchFlag::Map);
    mode.help = "game mode, one of the modes below";
    map.help = "map, one of the maps below";
    if (offer) {
        mode.shownDefault += ", " + offer->defaultMode;
        map.shownDefault += ", " + offer->defaultMap;
    }
    Flag server = matchFlag(MatchFlag::Server);
    server.help += "; frames then follow the clock";
    return {
        mode,
        Flag::text("--room-config", "FILE",
                   "create the room from this room configuration (a JSON object of room properties) "
                   "instead of the menu",
                   "the menu; for YouVsBots and Survival data/rooms/MODE.json"),
        map,
        Flag::whole("--clients", "N", "client programs; at most the largest room of the mode", 1,
                    kMaxSimClients, d.clients),
        matchFlag(MatchFlag::Bots),
        Flag::text("--kill-limit", "N",
                   "the room's kill limit, one the menu offers; not in GunGame and "
                   "Wave Survival",
                   "the menu's"),
        Flag::text("--password", "P",
                   "the room's password, at most " + std::to_string(lobby::kMaxPasswordChars) + " characters",
                   "none"),
        Flag::text("--join-password", "Q", "what clients 2..N type to join", "the room's password"),
        Flag::text("--team", "T", "auto, Team_1, Team_2 or Zombie: the HUD button each player presses",
                   "auto, the smallest team's usable button"),
        Flag::whole("--pilot-skill", "N",
                    "how well the pilots play: 1 is slow to notice and turn, 5 quick (pilots/skills.json)", 1,
                    5, d.pilotSkill),
        Flag::decimal("--seconds", "S", "simulated seconds of play once everyone is in", 0.0, 3600.0,
                      d.seconds),
        matchFlag(MatchFlag::Seed),
        Flag::decimal("--dt", "S", "frame time in seconds", 0.005, 0.1, d.dt),
        Flag::text("--profile-dir", "DIR", "client K keeps its settings in DIR/client-K",
                   "a fresh temporary directory, removed afterwards"),
        matchFlag(MatchFlag::DataDir),
        server,
        Flag::toggle("--json", "print one JSON object instead of lines"),
        Flag::toggle("--help", "print this and exit"),
    };
}

bool contains(const std::vector<int>& list, int x) {
    return std::find(list.begin(), list.end(), x) != list.end();
}

} // namespace

std::optional<SimOptions> parseSimOptions(const std::vector<std::string>& args, std::string& error) {
    Args a(args, simFlags());
    SimOptions o;
    // Help is tested before flagsOnly, so a command line that asks for it returns here without its
    // other flags being judged. The remaining fields then hold their defaults.
    o.help = a.helpAsked();
    if (o.help) return o;
    if (!a.flagsOnly(error)) return std::nullopt;
    // When a reader returns nothing, the field keeps the default that SimOptions gave it.
    if (auto v = a.whole("--clients")) o.clients = static_cast<int>(*v);
    if (auto v = a.decimal("--seconds")) o.seconds = *v;
    if (auto v = a.whole("--pilot-skill")) o.pilotSkill = static_cast<int>(*v);
    if (auto v = a.decimal("--dt")) o.dt = static_cast<float>(*v);
    o.json = a.has("--json");
    if (!readMatchFlags(a, o, error, /*configuredModes=*/true)) return std::nullopt;
    // No range is tested here, because the allowed limits depend on how the room is made.
    // checkAgainstMenu decides that later.
    if (!a.wholeText("--kill-limit", o.killLimit, error)) return std::nullopt;
    if (auto f = a.text("--room-config")) {
        if (f->empty()) {
            error = "--room-config needs a file";
            return std::nullopt;
        }
        // Just the path is stored; the file is opened when roomConfigOf loads it.
        o.roomConfig = *f;
    }
    // Shared by both password flags. An absent flag counts as success and leaves the output as it
    // was; false means too long, with the error set. The length compared is utf8::length, not the
    // byte count of the string.
    auto password = [&](const char* flag, std::string& out) {
        auto p = a.text(flag);
        if (!p) return true;
        if (utf8::length(*p) > static_cast<size_t>(lobby::kMaxPasswordChars)) {
            error = std::string(flag) + " is longer than the menu's " +
                    std::to_string(lobby::kMaxPasswordChars) + " characters";
            return false;
        }
        out = *p;
        return true;
    };
    if (!password("--password", o.password)) return std::nullopt;
    // Presence is recorded apart from the text, so an empty join password differs from none. With
    // --password abc and an empty --join-password, wrongJoinPassword() is true; without the second
    // flag the others join with abc.
    if (a.has("--join-password")) {
        std::string q;
        if (!password("--join-password", q)) return std::nullopt;
        o.joinPassword = q;
    }
    if (auto d = a.text("--profile-dir")) {
        if (d->empty()) {
            error = "--profile-dir needs a directory";
            return std::nullopt;
        }
        o.profileDir = *d;
    }
    if (auto t = a.text("--team")) {
        // The comparison is exact, including case, so team_1 is refused.
        if (*t != "auto" && *t != lobby::TeamNames::Team1 && *t != lobby::TeamNames::Team2 &&
            *t != lobby::TeamNames::Zombie) {
            error = "--team must be auto, Team_1, Team_2 or Zombie; got '" + *t + "'";
            return std::nullopt;
        }
        o.team = *t;
    }
    return o;
}

// There are three outcomes: a configuration, nothing with an empty error (the room is made in the
// menu), and nothing with a message (failure). A caller must look at the error to tell the last
// two apart.
std::optional<RoomConfig> roomConfigOf(const SimOptions& o, std::string& error) {
    // Clearing comes first because a message left from an earlier call would make a menu room look
    // like a failure.
    error.clear();
    const bool configMode = o.mode && !RoomConfig::menuMode(*o.mode);
    if (!o.roomConfig && !configMode) return std::nullopt;
    // A file named by flag wins over the built-in one. Reading *o.mode is valid in the second
    // case, since without a file this point is reached only if configMode is true, which requires
    // a mode.
    const std::filesystem::path file = o.roomConfig ? *o.roomConfig : RoomConfig::builtIn(o.data(), *o.mode);
    std::optional<RoomConfig> c = RoomConfig::load(file, error);
    if (!c) return std::nullopt;
    // The mode is the one value that must agree instead of overriding: --mode DM with a file whose
    // GameMode is TDM is an error.
    if (o.mode && *o.mode != c->mode) {
        error = "--mode " + *o.mode + " but the room configuration " + file.string() + " makes a " + c->mode +
                " room";
        return std::nullopt;
    }
    // The overrides go in after parsing, so they have not passed the ranges that RoomConfig::parse
    // applies to the file. checkConfiguredRoom tests them.
    if (o.map) c->map = *o.map;
    if (o.bots) c->bots = *o.bots;
    if (o.killLimit) c->roundKills = *o.killLimit;
    return c;
}

// A room made from a configuration: its map is one the front end has, and it holds the clients.
static bool checkConfiguredRoom(const SimOptions& o, const RoomConfig& c, const MenuOffer& offer,
                                std::string& error) {
    // c.map already holds the --map override if there was one, so o.map serves here just to name
    // the source of the bad value in the message.
    if (std::find(offer.maps.begin(), offer.maps.end(), c.map) == offer.maps.end()) {
        error = (o.map ? "--map" : "the room configuration's MapName") + std::string(": the front end has ") +
                listText(offer.maps) + "; got '" + c.map + "'";
        return false;
    }
    // With a MaxPlayers of 4, four clients pass and five are refused.
    if (o.clients > c.maxPlayers) {
        error = "--clients must be between 1 and " + std::to_string(c.maxPlayers) +
                " for this room (its MaxPlayers), got " + std::to_string(o.clients);
        return false;
    }
    // Only the flag is tested, because a count from the file was already held to 0 to 255 by
    // parse. A --bots of 300 reaches the configuration and is stopped here.
    if (o.bots && (*o.bots < 0 || *o.bots > 255)) {
        error = "--bots must be between 0 and 255 for a configured room, got " + std::to_string(*o.bots);
        return false;
    }
    if (o.killLimit && *o.killLimit < 1) {
        error = "--kill-limit must be 1 or more, got " + std::to_string(*o.killLimit);
        return false;
    }
    return true;
}

bool checkAgainstMenu(const SimOptions& o, const MenuOffer& offer, std::string& error) {
    // A configured room is judged by its own limits and leaves here, so the menu's player, bot and
    // kill lists below do not apply to it.
    if (std::optional<RoomConfig> c = roomConfigOf(o, error)) return checkConfiguredRoom(o, *c, offer, error);
    if (!error.empty()) return false;
    const std::string mode = o.mode ? *o.mode : offer.defaultMode;
    const lobby::ModeRules* rules = lobby::modeRules(mode);
    // A --mode without rules makes roomConfigOf return a configuration or an error, and both have
    // left by now. Missing rules therefore mean that the offer's default mode is the unknown one,
    // as the message says.
    if (!rules) {
        error = "the menu starts with mode '" + mode + "', which it does not offer";
        return false;
    }
    if (o.map && std::find(offer.maps.begin(), offer.maps.end(), *o.map) == offer.maps.end()) {
        error = "--map: the menu offers " + listText(offer.maps) + "; got '" + *o.map + "'";
        return false;
    }
    const std::vector<int>& sizes = offer.players(rules->counts);
    // The largest size is enough, since a bigger room also holds fewer clients: with sizes 2, 4
    // and 8, five clients pass and nine do not. The empty case is split off because max_element
    // would return end(), which must not be dereferenced.
    const int largest = sizes.empty() ? 0 : *std::max_element(sizes.begin(), sizes.end());
    if (o.clients > largest) {
        error = "--clients must be between 1 and " + std::to_string(largest) + " for " + mode +
                " (the largest room the menu offers), got " + std::to_string(o.clients);
        return false;
    }
    // The count must be one of the listed values, not merely lie between them: if the list is 0,
    // 5, 10, then 7 is refused.
    if (o.bots && !contains(offer.bots(rules->botsCreated), *o.bots)) {
        error = "--bots: the menu offers " + listText(offer.bots(rules->botsCreated)) + " for " + mode +
                "; got " + std::to_string(*o.bots);
        return false;
    }
    // Tested before the list of limits, so that a mode without a kill row gets this message and
    // not a list of numbers that would not help.
    if (o.killLimit && !rules->killRow) {
        error = "--kill-limit: the menu sets no kill limit in " + mode;
        return false;
    }
    if (o.killLimit && !contains(offer.kills, *o.killLimit)) {
        error = "--kill-limit: the menu offers " + listText(offer.kills) + "; got " +
                std::to_string(*o.killLimit);
        return false;
    }
    return true;
}

std::string simUsage(const MenuOffer* offer) {
    std::string s =
        "usage: brixmoor sim [flags]\n"
        "Plays a match headless: client programs on one in-process room service; client 1 sets the\n"
        "room up in its main menu and creates it, the others find it in their server lists and join,\n"
        "everyone picks a team on the HUD and plays for the given simulated time, each player driven\n"
        "by a pilot that works the keys and the mouse as a person would.\n\n"
        "flags:\n" +
        flagLines(simFlags(offer));
    // A null offer is allowed and gives the short fixed list of modes in the other branch.
    if (offer) {
        s += "\nmodes, and what the menu offers in each (the room's player counts, bots, kill limits):\n";
        for (const lobby::ModeRules& r : lobby::modeTable()) {
            std::string name = "\"" + std::string(r.mode) + "\"";
            // Pads the quoted name to 17 columns but keeps at least two spaces after it. "Wave
            // Survival" is 15 characters with its quotes and so fits exactly, while "DM" gets 13
            // spaces.
            name.resize(std::max<size_t>(name.size() + 2, 17), ' ');
            s += "  " + name + "players " + listText(offer->players(r.counts)) + "; bots " +
                 listText(offer->bots(r.botsCreated)) + "; " +
                 (r.killRow ? "kill limits " + listText(offer->kills) : std::string("no kill limit")) + "\n";
        }
        s += "  \"YouVsBots\", \"Survival\": no menu offers them; the room is made from a room "
             "configuration (--room-config, by default data/rooms/MODE.json)\n";
        s += "maps: " + listText(offer->maps) + "\n";
    } else {
        s += "\nmodes: DM, TDM, \"Wave Survival\", Zombies, GunGame (the menu's scene could not be read for "
             "the maps and counts)\n";
    }
    s += "\nexit status: 0 when the run did what the flags asked, 1 when something failed (an error\n"
         "in a client's log that the flags did not ask for), 2 for a bad flag or value.\n";
    return s;
}

} // namespace brix::app
