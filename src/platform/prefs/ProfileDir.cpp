/*
 * Picks the profile folder from the flag or the environment; it only builds a path and does not
 * create or check the folder.
 */
#include "platform/prefs/ProfileDir.h"

#include <cstdlib>

namespace brix {

// Copies the text, since a later change to the environment can invalidate getenv's pointer.
std::optional<std::string> processEnv(const std::string& name) {
    const char* v = std::getenv(name.c_str());
    if (!v) return std::nullopt;
    return std::string(v);
}

std::filesystem::path resolveProfileDir(std::optional<std::string> flagValue, const EnvLookup& env) {
    auto given = [](const std::optional<std::string>& v) { return v && !v->empty(); };
    if (given(flagValue)) return *flagValue;
    if (auto dir = env("BRIXMOOR_PROFILE_DIR"); given(dir)) return *dir;
    // A relative value is skipped and HOME is tried next.
    if (auto data = env("XDG_DATA_HOME"); given(data) && std::filesystem::path(*data).is_absolute())
        return std::filesystem::path(*data) / "brixmoor";
    if (auto home = env("HOME"); given(home))
        return std::filesystem::path(*home) / ".local" / "share" / "brixmoor";
    return "brixmoor";
}

} // namespace brix
