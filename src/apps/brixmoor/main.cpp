// brixmoor: the headless client tool.
//   brixmoor scene NAME --frames N   load a scene, run N frames, print the log
#include "Commands.h"

#include <cstring>
#include <iostream>

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "scene") == 0) return brix::app::sceneCommand(argc, argv);
    std::cerr << "usage: brixmoor scene NAME [--frames N] [--seed N] [--profile-dir DIR]\n";
    return 2;
}
