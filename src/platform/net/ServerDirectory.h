// Where the room service of each region answers: one "host:port" per region, read from the
// settings file (data/servers.cfg: lines "eu = rooms.example.net:7777", "#" starts a comment). A
// region the file leaves out has no server, and the client says so instead of connecting.
#pragma once

#include "platform/net/NetTypes.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace brix::net {

struct Endpoint {
    std::string host; // a name or a dotted IPv4 address
    uint16_t port = 0;
    std::string text() const { return host + ":" + std::to_string(port); }
    bool operator==(const Endpoint&) const = default;
};

// "host:port" with a port from 1 to 65535; nothing (and the reason) otherwise.
std::optional<Endpoint> parseEndpoint(std::string_view text, std::string& error);

class ServerDirectory {
public:
    // Every region at one address: what a command-line "--server HOST:PORT" means.
    static ServerDirectory everywhere(const Endpoint& e);
    // The settings file's lines; nothing (and the first bad line) when one is not understood.
    static std::optional<ServerDirectory> parse(std::string_view text, std::string& error);
    static std::optional<ServerDirectory> load(const std::filesystem::path& file, std::string& error);

    void set(Region r, Endpoint e) { byRegion_[r] = std::move(e); }
    const Endpoint* find(Region r) const;
    bool empty() const { return byRegion_.empty(); }

private:
    std::map<Region, Endpoint> byRegion_;
};

} // namespace brix::net
