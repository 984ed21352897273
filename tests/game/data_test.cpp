#include "game/ClientProgram.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace brix::test {
namespace {

// Every scene and template the game ships builds with the game's own component types.
TEST(GameData, EverySceneAndTemplateBuilds) {
    ClientProgram client(ClientOptions{});
    const std::filesystem::path data = client.options().dataDir;
    int scenes = 0, templates = 0;
    for (const auto& f : std::filesystem::directory_iterator(data / "scenes")) {
        if (f.path().extension() != ".json") continue;
        std::vector<std::unique_ptr<GameObject>> roots;
        std::string err;
        EXPECT_TRUE(client.content().buildScene(client.engine(), f.path().stem().string(), roots, err))
            << err;
        EXPECT_FALSE(roots.empty()) << f.path();
        ++scenes;
    }
    for (const auto& f : std::filesystem::recursive_directory_iterator(data / "resources")) {
        if (f.path().extension() != ".json") continue;
        std::string path =
            std::filesystem::relative(f.path(), data / "resources").replace_extension().string();
        std::string err;
        EXPECT_NE(client.content().buildTemplate(client.engine(), path, err), nullptr) << path << ": " << err;
        ++templates;
    }
    EXPECT_GE(scenes, 7); // Main, MainSP, four maps, Sandbox
    EXPECT_GE(templates, 5);
}

} // namespace
} // namespace brix::test
