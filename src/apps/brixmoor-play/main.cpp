// brixmoor-play: a window to play the game in (see PlaySession.h; `brixmoor-play --help`).
#include "PlaySession.h"

#include <iostream>

int main(int argc, char** argv) {
    return brix::app::runPlay(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
