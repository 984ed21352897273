// brixmoor: the headless client tool.
//   brixmoor sim [flags]             run a match headless: clients create and join a room from the menu
//   brixmoor scene NAME --frames N   load a scene, run N frames, print the log
#include "Commands.h"
#include "SimOptions.h"

#include <cstring>
#include <iostream>

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "sim") == 0) return brix::app::simCommand(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "scene") == 0) return brix::app::sceneCommand(argc, argv);
    std::cerr << brix::app::kSimUsage
              << "       brixmoor scene NAME [--frames N] [--seed N] [--profile-dir DIR]\n";
    return 2;
}
