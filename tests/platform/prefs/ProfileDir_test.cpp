/*
 * Checks resolveProfileDir() against a table of flags, environments and expected folders.
 * Variables come from a map through a lookup function, so the cases never change the process's
 * real environment and do not depend on one another. A flag or BRIXMOOR_PROFILE_DIR is used as
 * given, while XDG_DATA_HOME and HOME are only bases to which a subfolder is added.
 */
#include "platform/prefs/ProfileDir.h"

#include <gtest/gtest.h>

#include <map>

namespace brix::test {
namespace {

// The order of precedence, one step at a time: each case removes the source that won before.
TEST(ResolveProfileDir, FlagThenEnvironmentThenXdgThenHome) {
    struct Case {
        const char* name;
        std::optional<std::string> flag;
        std::map<std::string, std::string> env;
        std::filesystem::path expected;
    };
    const std::map<std::string, std::string> all = {
        {"BRIXMOOR_PROFILE_DIR", "/env/profile"}, {"XDG_DATA_HOME", "/xdg/data"}, {"HOME", "/home/p"}};
    // Works on a copy, so all stays complete for the other cases.
    auto without = [&](std::initializer_list<const char*> names) {
        auto env = all;
        for (const char* n : names)
            env.erase(n);
        return env;
    };
    const std::vector<Case> cases = {
        {"flag wins", "/flag/dir", all, "/flag/dir"},
        {"relative flag kept as given", "rel/dir", all, "rel/dir"},
        {"environment variable", std::nullopt, all, "/env/profile"},
        {"empty flag counts as none", "", all, "/env/profile"},
        {"XDG data home", std::nullopt, without({"BRIXMOOR_PROFILE_DIR"}), "/xdg/data/brixmoor"},
        {"home", std::nullopt, without({"BRIXMOOR_PROFILE_DIR", "XDG_DATA_HOME"}),
         "/home/p/.local/share/brixmoor"},
        {"empty variables count as unset",
         std::nullopt,
         {{"BRIXMOOR_PROFILE_DIR", ""}, {"XDG_DATA_HOME", ""}, {"HOME", "/home/p"}},
         "/home/p/.local/share/brixmoor"},
        {"relative XDG data home is ignored",
         std::nullopt,
         {{"XDG_DATA_HOME", "data"}, {"HOME", "/home/p"}},
         "/home/p/.local/share/brixmoor"},
        {"nothing set", std::nullopt, {}, "brixmoor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An absent variable gives nullopt but one set to "" gives an empty string, so the
        // resolver itself has to treat both as unset.
        EnvLookup env = [&](const std::string& name) -> std::optional<std::string> {
            auto it = c.env.find(name);
            if (it == c.env.end()) return std::nullopt;
            return it->second;
        };
        EXPECT_EQ(resolveProfileDir(c.flag, env), c.expected);
    }
}

} // namespace
} // namespace brix::test
