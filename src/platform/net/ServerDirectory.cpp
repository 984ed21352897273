/*
 * Turns text of the form 'region = host:port' into a table of endpoints by region. load reads a
 * file and passes its text to parse, which cuts it into lines and gives the right-hand sides to
 * parseEndpoint. The first problem ends the parse without a partial table, and each level puts its
 * own context before the shared error text, so a message names file, line and cause.
 */
#include "platform/net/ServerDirectory.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>

namespace brix::net {
namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// An empty name fails here too. Colons are not accepted, which rules out IPv6 addresses.
bool hostChars(std::string_view h) {
    for (char c : h)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-')) return false;
    return !h.empty() && h.size() <= 253;
}

} // namespace

std::optional<Endpoint> parseEndpoint(std::string_view text, std::string& error) {
    text = trim(text);
    // Splitting at the last colon leaves earlier ones in the host, where hostChars refuses them:
    // "a:b:80" gives host "a:b".
    size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) {
        error = "expected host:port, got '" + std::string(text) + "'";
        return std::nullopt;
    }
    std::string_view host = text.substr(0, colon), port = text.substr(colon + 1);
    if (!hostChars(host)) {
        error = "not a host name or IPv4 address: '" + std::string(host) + "'";
        return std::nullopt;
    }
    unsigned value = 0;
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    // from_chars stops at the first character that is not a digit, so the end test is what refuses
    // "80x". An empty port fails with an error code, and 70000 is parsed but out of range.
    if (ec != std::errc() || end != port.data() + port.size() || value < 1 || value > 65535) {
        error = "the port must be a number from 1 to 65535, got '" + std::string(port) + "'";
        return std::nullopt;
    }
    return Endpoint{std::string(host), static_cast<uint16_t>(value)};
}

ServerDirectory ServerDirectory::everywhere(const Endpoint& e) {
    ServerDirectory d;
    // The regions are listed by hand, so a new one has to be added here to be covered.
    for (Region r : {Region::Eu, Region::Us, Region::Asia, Region::Jp, Region::Au, Region::Ru})
        d.set(r, e);
    return d;
}

std::optional<ServerDirectory> ServerDirectory::parse(std::string_view text, std::string& error) {
    ServerDirectory d;
    std::istringstream in{std::string(text)};
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::string_view l = line;
        // The comment is cut off before trimming, so a line holding only a comment counts as
        // blank. Skipped lines still advance the number used in messages.
        if (size_t hash = l.find('#'); hash != std::string_view::npos) l = l.substr(0, hash);
        l = trim(l);
        if (l.empty()) continue;
        size_t eq = l.find('=');
        std::string where = "line " + std::to_string(number) + ": ";
        if (eq == std::string_view::npos) {
            error = where + "expected 'region = host:port'";
            return std::nullopt;
        }
        std::optional<Region> region = regionFromToken(trim(l.substr(0, eq)));
        if (!region) {
            error = where + "unknown region '" + std::string(trim(l.substr(0, eq))) + "'";
            return std::nullopt;
        }
        std::optional<Endpoint> e = parseEndpoint(l.substr(eq + 1), error);
        if (!e) {
            error = where + error;
            return std::nullopt;
        }
        d.set(*region, *e);
    }
    // Text without any entries gives an empty directory, not an error.
    return d;
}

std::optional<ServerDirectory> ServerDirectory::load(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "cannot read " + file.string();
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::optional<ServerDirectory> d = parse(text.str(), error);
    if (!d) error = file.string() + ": " + error;
    return d;
}

// Null means the region has no entry. The pointer refers into this directory and must not outlive
// it.
const Endpoint* ServerDirectory::find(Region r) const {
    auto it = byRegion_.find(r);
    return it == byRegion_.end() ? nullptr : &it->second;
}

} // namespace brix::net
