/*
 * Takes each JSON file in the game's data through the loader that would use it, with one client
 * and its component registry shared by the whole walk. Scenes are built by file stem. Resource
 * files are sorted by their keys, those naming a texture, audio or animation loading as assets and
 * the rest building as templates. The minimum counts at the end keep an empty or half-filled data
 * directory from passing with nothing checked.
 */
#include "game/ClientProgram.h"
#include "platform/anim/AnimationClip.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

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
    int assets = 0;
    for (const auto& f : std::filesystem::recursive_directory_iterator(data / "resources")) {
        if (f.path().extension() != ".json") continue;
        // Loaders take a path relative to resources without its extension: resources/a/b.json is
        // asked for as "a/b".
        std::string path =
            std::filesystem::relative(f.path(), data / "resources").replace_extension().string();
        // A data resource names its kind; everything else is a template.
        nlohmann::json j = nlohmann::json::parse(std::ifstream(f.path()), nullptr, false);
        Engine& e = client.engine();
        // Parsing runs with exceptions off, so malformed JSON gives a discarded value that is no
        // object, and the file goes on to buildTemplate.
        if (j.is_object() && (j.contains("texture") || j.contains("audio") || j.contains("animation"))) {
            bool loaded = j.contains("texture")  ? loadResource<Texture>(e, path) != nullptr
                          : j.contains("audio") ? loadResource<AudioClip>(e, path) != nullptr
                                                : loadResource<AnimationClip>(e, path) != nullptr;
            EXPECT_TRUE(loaded) << path << ": " << (e.log().errors().empty() ? "" : e.log().errors().back());
            ++assets;
            continue;
        }
        std::string err;
        EXPECT_NE(client.content().buildTemplate(e, path, err), nullptr) << path << ": " << err;
        ++templates;
    }
    EXPECT_GE(scenes, 7); // Main, MainSP, four maps, Sandbox
    EXPECT_GE(templates, 5);
    EXPECT_GE(assets, 15 + 8 + 18); // the body clips, the sounds, the pictures
}

} // namespace
} // namespace brix::test
