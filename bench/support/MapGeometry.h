// The benchmarks that time physics or shots on a real map without its players: the map loaded in
// one frame of `frame` seconds, then everything but its geometry (the "Level" object) destroyed.
#pragma once

#include "platform/core/Engine.h"

#include <string>

namespace brix::bench {

void loadGeometryOnly(Engine& e, float frame, const std::string& map = "Warehouse");

} // namespace brix::bench
