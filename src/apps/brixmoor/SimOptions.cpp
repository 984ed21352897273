#include "SimOptions.h"

#include "Args.h"

#include "lobby/UserText.h"
#include "lobby/room_properties.h"
#include "platform/content/ContentLoader.h"
#include "platform/net/ServerDirectory.h"
#include "platform/ui/Utf8.h"

#include <climits>

namespace brix::app {

std::optional<SimOptions> parseSimOptions(const std::vector<std::string>& args, std::string& error) {
    std::vector<char*> argv;
    std::vector<std::string> copy = args;
    for (std::string& a : copy)
        argv.push_back(a.data());
    Args a(static_cast<int>(argv.size()), argv.data(), 0,
           {"--mode", "--map", "--clients", "--bots", "--kill-limit", "--password", "--join-password",
            "--seconds", "--seed", "--profile-dir", "--data-dir", "--dt", "--team", "--server"},
           {"--json"});
    SimOptions o;
    o.clients = static_cast<int>(a.integer("--clients", o.clients, 1, kMaxSimClients));
    if (a.has("--bots")) o.bots = static_cast<int>(a.integer("--bots", 0, 0, 255));
    if (a.has("--kill-limit")) o.killLimit = static_cast<int>(a.integer("--kill-limit", 1, 1, 1'000'000));
    o.seconds = a.number("--seconds", o.seconds, 0.0, 3600.0);
    o.seed = static_cast<uint64_t>(a.integer("--seed", 1, 0, INT64_MAX));
    o.dt = static_cast<float>(a.number("--dt", o.dt, 0.005, 0.1));
    o.json = a.has("--json");
    if (!a.ok()) {
        error = a.error();
        return std::nullopt;
    }
    if (!a.positional().empty()) {
        error = "unexpected argument '" + a.positional().front() + "'";
        return std::nullopt;
    }
    if (auto m = a.text("--mode")) {
        // The menu's names, or the enumeration's ("Wave_Survival").
        std::optional<lobby::ModeOptions> mode = lobby::modeFromString(lobby::underscoresToSpaces(*m));
        if (!mode) {
            error = "--mode must be one of DM, TDM, \"Wave Survival\", Zombies, GunGame; got '" + *m + "'";
            return std::nullopt;
        }
        o.mode = lobby::modeString(*mode);
    }
    if (auto m = a.text("--map")) {
        if (!ContentLoader::isSafeName(*m) || m->find('/') != std::string::npos) {
            error = "--map expects a map name such as Warehouse; got '" + *m + "'";
            return std::nullopt;
        }
        o.map = *m;
    }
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
    if (auto d = a.text("--data-dir")) o.dataDir = *d;
    if (auto s = a.text("--server")) {
        std::string why;
        bool file = std::filesystem::exists(*s);
        if (file ? !net::ServerDirectory::load(*s, why) : !net::parseEndpoint(*s, why)) {
            error = "--server expects HOST:PORT or a file of region addresses; " + why;
            return std::nullopt;
        }
        o.server = *s;
    }
    if (auto t = a.text("--team")) {
        if (*t != "auto" && *t != lobby::TeamNames::Team1 && *t != lobby::TeamNames::Team2 &&
            *t != lobby::TeamNames::Zombie) {
            error = "--team must be auto, Team_1, Team_2 or Zombie; got '" + *t + "'";
            return std::nullopt;
        }
        o.team = *t;
    }
    return o;
}

} // namespace brix::app
