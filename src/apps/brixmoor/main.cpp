// brixmoor: the headless client tool (see Commands.h; `brixmoor --help`).
#include "Commands.h"

#include <iostream>

int main(int argc, char** argv) {
    return brix::app::runCommand(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
