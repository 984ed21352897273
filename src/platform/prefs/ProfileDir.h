// Where a client program keeps its profile (the settings database). The apps call this with the
// value of their "--profile-dir" flag, if any, and open the settings store there.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace brix {

// Looks up an environment variable; nullopt when it is not set.
using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;

// The process environment.
std::optional<std::string> processEnv(const std::string& name);

// The first that is given and not empty: `flagValue`, $BRIXMOOR_PROFILE_DIR, $XDG_DATA_HOME/brixmoor
// (only when absolute, as the XDG rules ask), $HOME/.local/share/brixmoor. With none of them, a
// "brixmoor" folder in the working directory.
std::filesystem::path resolveProfileDir(std::optional<std::string> flagValue,
                                        const EnvLookup& env = processEnv);

} // namespace brix
