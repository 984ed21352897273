// One client program put together: an engine with the game's component registry, the content
// of the data directory, and a settings store (a durable one in a profile directory, or an
// in-memory one for tests). The apps, the test harness and the benchmarks all make clients
// this way.
#pragma once

#include "platform/content/ContentLoader.h"
#include "platform/core/Engine.h"

#include <filesystem>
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
};

class ClientProgram {
public:
    explicit ClientProgram(ClientOptions options);
    ~ClientProgram();
    ClientProgram(const ClientProgram&) = delete;
    ClientProgram& operator=(const ClientProgram&) = delete;

    Engine& engine() { return *engine_; }
    ContentLoader& content() { return *content_; }
    const ClientOptions& options() const { return options_; }

private:
    ClientOptions options_;
    std::unique_ptr<Engine> engine_;
    ContentLoader* content_ = nullptr;
};

} // namespace brix
