// One client program put together: an engine with the game's component registry, the content
// of the data directory, and a settings store (a durable one in a profile directory, or an
// in-memory one for tests). The apps, the test harness and the benchmarks all make clients
// this way.
#pragma once

#include "platform/content/ContentLoader.h"
#include "platform/core/Engine.h"
#include "platform/net/ClientTransport.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace brix {

struct ClientOptions {
    std::string name = "client";
    uint64_t seed = 1;
    std::filesystem::path dataDir = BRIX_DATA_DIR;
    // Durable settings in this directory; none = an in-memory store (a fresh install).
    std::optional<std::filesystem::path> profileDir;
    // Log lines are also written here as they happen (the tools pass stderr).
    std::ostream* echo = nullptr;
    // Makes the connection to the room service (an in-process network's link); none = a client
    // that can only play offline.
    std::function<std::unique_ptr<net::ClientTransport>()> link;
    // The component types data may name; none = the game's. Tests add their own types.
    const ComponentRegistry* registry = nullptr;
};

class NetBinding;

class ClientProgram {
public:
    explicit ClientProgram(ClientOptions options);
    ~ClientProgram();
    ClientProgram(const ClientProgram&) = delete;
    ClientProgram& operator=(const ClientProgram&) = delete;

    Engine& engine() { return *engine_; }
    ContentLoader& content() { return *content_; }
    NetBinding& net() { return *net_; }
    const ClientOptions& options() const { return options_; }

private:
    ClientOptions options_;
    std::unique_ptr<Engine> engine_;
    ContentLoader* content_ = nullptr;
    NetBinding* net_ = nullptr;
};

} // namespace brix
