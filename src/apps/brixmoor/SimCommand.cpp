// `brixmoor sim`: the headless match runner's command (see SimRunner).
#include "Commands.h"
#include "SimRunner.h"

#include <iostream>

namespace brix::app {

int simCommand(int argc, char** argv) {
    std::vector<std::string> args(argv + 2, argv + argc);
    return runSimCommand(args, std::cout, std::cerr);
}

} // namespace brix::app
