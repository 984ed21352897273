// A data directory for front-end tests: the real front-end scenes ("Main", "MainSP") and UI
// templates, with every map they name replaced by an empty loadable scene. Front-end tests
// depend only on a map loading, never on what the match content inside it does.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace brix::test {

// Made once per test program (in the temp directory) and removed when it exits.
const std::filesystem::path& frontEndDataDir();
// The maps the real "Main" offers (MaxMaps) and the real "MainSP" missions play, in scene order.
std::vector<std::string> menuMaps();
std::vector<std::string> missionMaps();

} // namespace brix::test
