// brixmoor-server: the room service on UDP, until SIGINT or SIGTERM.
#include "ServerCommand.h"

#include <csignal>
#include <iostream>

namespace {
// Set by the signal handler, read by the serving loop between passes.
std::atomic<bool> gStop{false};
void onSignal(int) {
    gStop.store(true);
}
} // namespace

int main(int argc, char** argv) {
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::vector<std::string> args(argv + 1, argv + argc);
    return brix::app::runServer(args, std::cout, std::cerr, gStop);
}
