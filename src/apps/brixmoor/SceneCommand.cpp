// `brixmoor scene NAME --frames N`: loads one scene headless, runs N frames and prints the log.
#include "Args.h"
#include "Commands.h"

#include "game/ClientProgram.h"
#include "platform/prefs/ProfileDir.h"

#include <iostream>

namespace brix::app {

int sceneCommand(int argc, char** argv) {
    Args args(argc, argv, 2, {"--frames", "--seed", "--profile-dir", "--data-dir", "--dt"}, {});
    int64_t frames = args.integer("--frames", 60, 0, 10'000'000);
    int64_t seed = args.integer("--seed", 1, 0, INT64_MAX);
    double dt = args.number("--dt", 0.02, 0.001, 1.0);
    if (!args.ok() || args.positional().size() != 1) {
        std::cerr << "brixmoor scene: " << (args.ok() ? "expects one scene name" : args.error()) << "\n"
                  << "usage: brixmoor scene NAME [--frames N] [--seed N] [--dt S] [--profile-dir DIR] "
                     "[--data-dir DIR]\n";
        return 2;
    }
    std::string name = args.positional()[0];
    ClientOptions opts;
    opts.name = "client 1";
    opts.seed = static_cast<uint64_t>(seed);
    if (auto d = args.text("--data-dir")) opts.dataDir = *d;
    opts.profileDir = resolveProfileDir(args.text("--profile-dir"));
    ClientProgram client(opts);
    Engine& e = client.engine();

    bool requested = e.loadScene(name);
    if (requested) e.tick(static_cast<float>(dt));
    if (!requested || e.sceneName() != name) {
        for (const std::string& err : e.log().errors())
            std::cerr << "error: " << err << "\n";
        return 1;
    }
    for (int64_t i = 1; i < frames; ++i)
        e.tick(static_cast<float>(dt));
    for (const LogEntry& l : e.log().entries())
        std::cout << "[frame " << l.frame << "] " << (l.level == LogLevel::Error ? "error: " : "") << l.text
                  << "\n";
    std::cout << "scene " << name << ": " << frames << " frames, " << e.time().time << " s\n";
    return e.log().errors().empty() ? 0 : 1;
}

} // namespace brix::app
