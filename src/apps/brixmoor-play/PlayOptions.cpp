/*
 * Turns the command line into a PlayOptions, or into one reason why it cannot. A single flag table
 * feeds both the usage text and the parser, so a flag added there shows up in both. Parsing takes
 * the window's flags first, then the shared match flags, then checks the match against the front
 * end's menu, and it stops at the first problem. The fields of the match that follow from this
 * program's own flags are filled in around those steps, so their order matters.
 */
#include "PlayOptions.h"

#include "Args.h"
#include "MatchFlags.h"
#include "MenuOffer.h"

#include "platform/prefs/ProfileDir.h"

#include <charconv>
#include <limits>

namespace brix::app {

namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::vector<Flag> playFlags() {
    Flag frames = Flag::whole("--frames", "N",
                              "run N frames as fast as they go (with --server, on the clock), then stop", 1,
                              10'000'000, 1);
    // Without the flag the frame count stays empty and the session has no limit, so the help shows
    // this text in place of a number.
    frames.shownDefault = "none: until the window is closed";
    // The upper bound keeps one client place free for the person, because the match is later given
    // pilots + 1 clients.
    Flag pilots = Flag::whole("--pilots", "K", "pilot players besides you, in the room you play in", 0,
                              kMaxSimClients - 1, 1);
    // The default depends on another flag, which a single number in the table cannot say;
    // parsePlayOptions applies the rule.
    pilots.shownDefault = "1; with --server 0";
    Flag server = matchFlag(MatchFlag::Server);
    server.help += ": you make a room or join one from the server list, the pilots follow you";
    return {
        matchFlag(MatchFlag::Mode),
        matchFlag(MatchFlag::Map),
        matchFlag(MatchFlag::Bots),
        pilots,
        server,
        Flag::text("--profile-dir", "DIR",
                   "your settings are kept in DIR/client-1, pilot K's in DIR/client-K",
                   "$BRIXMOOR_PROFILE_DIR, else $XDG_DATA_HOME/brixmoor or ~/.local/share/brixmoor"),
        Flag::toggle("--fullscreen", "start in full screen"),
        Flag::text("--size", "WxH", "window size in pixels", "1280x720"),
        frames,
        Flag::text("--screenshot", "FILE.png", "write the last frame to FILE.png", "none"),
        Flag::toggle(
            "--autopilot",
            "a pilot plays for you too: it sets the room up from the flags, creates it and picks a team"),
        matchFlag(MatchFlag::Seed),
        matchFlag(MatchFlag::DataDir),
        Flag::text("--font", "FILE", "TrueType font for text", kFont),
        Flag::toggle("--help", "print this and exit"),
    };
}

// Accepts a decimal number only if it fills the whole text and lies in lo to hi, both included. An
// empty text fails in from_chars, and "72a" fails because parsing stops before the "a". On failure
// `out` keeps its old value.
bool parseWhole(std::string_view s, int lo, int hi, int& out) {
    int v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v, 10);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || v < lo || v > hi) return false;
    out = v;
    return true;
}

} // namespace

std::string playUsage() {
    return "usage: brixmoor-play [flags]\n"
           "Opens a window to play in. Without --server the room service runs in this program: you\n"
           "create a room in the menu (the flags preset its options), the pilots join it and pick\n"
           "teams once you have picked yours, and the room's bots fill it. With --server you play on\n"
           "that room server like any other player: make a room, or join one from the server list.\n\n"
           "flags:\n" +
           flagLines(playFlags()) +
           "\ncontrols: mouse and keyboard (W A S D to move, the mouse to look, left and right button\n"
           "for \"Fire\" and \"Fire2\"), or touch (a finger on a control presses it, any other looks).\n"
           "\nexit status: 0 when the session ran without an error in a client's log, 1 otherwise,\n"
           "2 for a bad flag or value.\n";
}

std::optional<PlayOptions> parsePlayOptions(const std::vector<std::string>& args, std::string& error) {
    Args a(args, playFlags());
    PlayOptions o;
    // Help is answered before the flags are judged, so it returns without the checks below and
    // with the other options at their defaults.
    o.help = a.helpAsked();
    if (o.help) return o;
    if (!a.flagsOnly(error)) return std::nullopt;
    // The room server's default goes in before --pilots is read, so a count that was asked for
    // wins: --server alone gives 0 pilots, --server with --pilots 2 gives 2.
    if (a.has("--server")) o.pilots = 0;
    if (auto v = a.whole("--pilots")) o.pilots = static_cast<int>(*v);
    if (auto v = a.whole("--frames")) o.frames = *v;
    o.fullScreen = a.has("--fullscreen");
    o.autopilot = a.has("--autopilot");
    o.font = a.text("--font").value_or(kFont);
    if (auto s = a.text("--size")) {
        // Splits at the first x: "1280x720" gives "1280" and "720". A second x lands in the height
        // part, as in "800x600x2", where "600x2" is refused by parseWhole.
        const size_t x = s->find('x');
        if (x == std::string::npos || !parseWhole(std::string_view(*s).substr(0, x), 64, 16384, o.width) ||
            !parseWhole(std::string_view(*s).substr(x + 1), 64, 16384, o.height)) {
            error = "--size expects WxH with each side 64 to 16384 pixels, got '" + *s + "'";
            return std::nullopt;
        }
    }
    if (auto s = a.text("--screenshot")) {
        if (s->empty()) {
            error = "--screenshot needs a file name";
            return std::nullopt;
        }
        o.screenshot = *s;
    }

    // The match: the flags shared with the sim command, then the menu's own checks.
    if (!readMatchFlags(a, o.sim, error)) return std::nullopt;
    // The person counts as a client too, so 3 pilots make 4 clients. The sum has to be in place
    // before checkAgainstMenu weighs the match against the menu.
    o.sim.clients = o.pilots + 1;
    std::string why;
    const std::optional<MenuOffer> offer = readMenuOffer(o.sim.data(), why);
    if (!offer) {
        error = "cannot read the front end's menu: " + why;
        return std::nullopt;
    }
    if (!checkAgainstMenu(o.sim, *offer, error)) {
        // This program has no --clients flag, so a complaint about it is reworded in terms of
        // --pilots, with the first message kept in brackets.
        if (error.starts_with("--clients"))
            error = "--pilots " + std::to_string(o.pilots) +
                    ": with you that is more players than the largest room " + "of the mode holds (" + error +
                    ")";
        return std::nullopt;
    }
    o.sim.person = !o.autopilot;
    o.sim.callerPaces = true; // the window's loop keeps the clock
    o.sim.profileDir = resolveProfileDir(a.text("--profile-dir"));
    // The match lasts until the window closes (or the frames are run).
    o.sim.seconds = std::numeric_limits<double>::infinity();
    return o;
}

} // namespace brix::app
