// The code folders stand in levels, written once in the README's layout section: no file
// includes a header of a folder above its own, and nothing in src/platform includes game code.
// The check reads the levels from the README and every quoted include under src/.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace brix::test {
namespace {

namespace fs = std::filesystem;

// violations() tests for this level by equality, not order, because platform code may include no
// other listed folder. Game folders therefore need levels from 1 up: one listed as level 0 would
// be held to the platform's rule.
constexpr int kPlatform = 0;

// Folder -> level from the layout lines "- `src/NAME/` (level N): ..." and "(platform)".
std::map<std::string, int> readLevels(const fs::path& readme) {
    std::map<std::string, int> levels;
    std::ifstream in(readme);
    // Group 1 is the folder, group 2 the whole level text and group 3 the digits, empty for the
    // platform. "- `src/lobby/` (level 2): rooms" gives lobby = 2. The whole line must match, with
    // some text after the colon; a line that doesn't is skipped, and its folder then shows up in
    // violations() as having no level.
    const std::regex line(R"(^- `src/([a-z]+)/` \((platform|level ([0-9]+))\): .+)");
    std::string text;
    std::smatch m;
    while (std::getline(in, text))
        if (std::regex_match(text, m, line)) levels[m[1]] = m[2] == "platform" ? kPlatform : std::stoi(m[3]);
    return levels;
}

// Every include of a folder above the including one, as "file:line: what".
std::vector<std::string> violations(const fs::path& src, const std::map<std::string, int>& levels) {
    std::vector<std::string> out;
    // Only quoted includes with a folder part match, so "Local.h" and <menus/angle.h> are passed
    // over. The end is not anchored, which lets a comment follow the include.
    const std::regex include(R"(^\s*#\s*include\s*"([a-z]+)/[^"]+")");
    for (const auto& folder : fs::directory_iterator(src)) {
        const std::string name = folder.path().filename().string();
        auto own = levels.find(name);
        // An unlisted folder is reported once and its files are not read, since there is no level
        // to compare them with.
        if (own == levels.end()) {
            out.push_back("src/" + name + "/ has no level in the layout");
            continue;
        }
        for (const auto& f : fs::recursive_directory_iterator(folder.path())) {
            if (!f.is_regular_file()) continue;
            std::ifstream in(f.path());
            std::string text;
            std::smatch m;
            for (int n = 1; std::getline(in, text); ++n) {
                if (!std::regex_search(text, m, include)) continue;
                auto target = levels.find(m[1]);
                if (target == levels.end()) continue; // a folder of its own (apps/brixmoor/...)
                // Folders of equal level may include each other. With lobby at 2 and menus at 3,
                // lobby including menus is upward and menus including lobby is not.
                const bool up =
                    own->second == kPlatform ? target->second != kPlatform : target->second > own->second;
                if (up)
                    out.push_back(fs::relative(f.path(), src.parent_path()).string() + ":" +
                                  std::to_string(n) + ": includes " + std::string(m[1]) + "/ (" +
                                  (own->second == kPlatform ? "game code" : "a higher level") + ")");
            }
        }
    }
    return out;
}

// The data directory must sit directly in the source root, beside README.md and src.
const fs::path kSource = fs::path(BRIX_DATA_DIR).parent_path();

TEST(Layers, NoFileIncludesAHigherFolderAndThePlatformNoGameCode) {
    const std::map<std::string, int> levels = readLevels(kSource / "README.md");
    ASSERT_FALSE(levels.empty()) << "no layout lines in the README";
    std::vector<std::string> found = violations(kSource / "src", levels);
    std::ostringstream all;
    for (const std::string& v : found)
        all << v << "\n";
    EXPECT_TRUE(found.empty()) << all.str();
}

TEST(Layers, TheCheckCatchesUpwardIncludes) {
    // The process id keeps test runs at the same time out of each other's tree, and the removal
    // below clears what an earlier process with that id left.
    const fs::path root = fs::temp_directory_path() / ("brix-layers-" + std::to_string(::getpid()));
    fs::remove_all(root);
    auto write = [&](const std::string& path, const std::string& text) {
        fs::create_directories((root / path).parent_path());
        std::ofstream(root / path) << text;
    };
    write("src/platform/core/A.h", "#include \"platform/core/B.h\"\n#include \"lobby/X.h\"\n");
    write("src/lobby/X.h", "#include \"progression/Y.h\"\n  #  include \"menus/Z.h\" // upward\n");
    write("src/menus/Z.h", "#include \"lobby/X.h\"\n#include <menus/angle.h>\n");
    write("src/progression/Y.h", "#include \"Local.h\"\n");
    write("src/extra/E.h", "");
    const std::map<std::string, int> levels = {
        {"platform", 0}, {"progression", 1}, {"lobby", 2}, {"menus", 3}};
    std::vector<std::string> found = violations(root / "src", levels);
    fs::remove_all(root);
    // Directory iteration has no fixed order, so the findings are sorted before they are compared.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"src/extra/ has no level in the layout",
                                               "src/lobby/X.h:2: includes menus/ (a higher level)",
                                               "src/platform/core/A.h:2: includes lobby/ (game code)"}));
}

} // namespace
} // namespace brix::test
