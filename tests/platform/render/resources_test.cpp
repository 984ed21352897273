// Textures and sounds by resource path, and the render components from scene data.
#include "platform/content/ContentLoader.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/render/RenderRegistry.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "support/TempDataDir.h"

#include <gtest/gtest.h>

namespace brix::test {
namespace {

// Takes one sound and one texture from scene data. The two fields treat a path without a file
// differently: the clip makes the load fail, while the icon becomes a texture that has only a
// name.
class Speaker : public Component {
public:
    AudioClipRef clip;
    TextureRef icon;
    static void describe(ComponentType<Speaker>& t) {
        t.field("clip", &Speaker::clip).field("icon", &Speaker::icon);
    }
};

// Built on the first call and then shared by the tests. Being static, it outlives each loader that
// is given a reference to it.
const ComponentRegistry& registry() {
    static const ComponentRegistry r = [] {
        ComponentRegistry x;
        registerRenderComponents(x);
        x.add<Speaker>();
        return x;
    }();
    return r;
}

struct DataResources : ::testing::Test {
    // Declared before the engine, so it is destroyed after it: the directory is still there for as
    // long as the engine and its loader live.
    TempDataDir data{"brix-res"};
    Engine engine;
    // Not owned. The engine owns the loader once SetUp has run; this pointer is kept because
    // load() calls buildSceneText on it.
    ContentLoader* loader = nullptr;

    // The files are written before the loader is made, so the tests do not depend on when it reads
    // the directory.
    void SetUp() override {
        data.write("resources/GunImage/AK47.json",
                   R"({"texture": {"width": 128, "height": 64, "color": [0.2, 0.2, 0.2]}})");
        data.write("resources/Textures/Crate.json",
                   R"({"texture": {"name": "crate", "width": 64, "height": 64}})");
        data.write("resources/Sounds/Win.json", R"({"audio": {"length": 2.5}})");
        data.write("resources/Sounds/Odd.json", R"({"audio": {"length": -1}})");
        data.write("resources/Props/Box.json", R"({"name": "Box"})");
        auto l = std::make_unique<ContentLoader>(data.path(), registry());
        // Taken before the move, which leaves l empty.
        loader = l.get();
        engine.setResources(std::move(l));
    }
    // Wraps the objects in a scene, builds it and hands the root to the engine. On failure it
    // returns null with the reason in err. Pass exactly one root object: only roots[0] is
    // attached, and further ones would be destroyed with the vector on return.
    GameObject* load(const std::string& objects, std::string& err) {
        std::vector<std::unique_ptr<GameObject>> roots;
        if (!loader->buildSceneText(engine, R"({"objects": [)" + objects + "]}", "t.json", roots, err))
            return nullptr;
        return engine.attach(std::move(roots[0]));
    }
};

TEST_F(DataResources, TexturesAndSoundsLoadByPath) {
    // The path is relative to the resources directory and has no ".json" ending.
    TextureRef gun = loadResource<Texture>(engine, "GunImage/AK47");
    ASSERT_NE(gun, nullptr);
    // AK47.json gives no name, so the path stands in for it. Crate.json does give one, and there
    // "crate" wins over "Textures/Crate".
    EXPECT_EQ(gun->name, "GunImage/AK47") << "a texture is known by its path";
    EXPECT_EQ(gun->width, 128);
    EXPECT_EQ(gun->height, 64);
    // The file gives three colour numbers; the alpha left out becomes 1.
    EXPECT_EQ(gun->color, Color(0.2f, 0.2f, 0.2f, 1));
    EXPECT_EQ(loadResource<Texture>(engine, "Textures/Crate")->name, "crate");
    EXPECT_EQ(loadResource<Texture>(engine, "GunImage/AK47"), gun) << "loaded once";

    AudioClipRef win = loadResource<AudioClip>(engine, "Sounds/Win");
    ASSERT_NE(win, nullptr);
    // Only the last part of the path, unlike a texture, which would be called "Sounds/Win".
    EXPECT_EQ(win->name, "Win") << "a sound is named after its file";
    EXPECT_FLOAT_EQ(win->length, 2.5f);
    EXPECT_TRUE(engine.log().errors().empty());
}

// A load that fails returns null and logs exactly one error, whether the file is missing, is of
// another kind, holds a bad value or has a path that leaves the resources directory.
TEST_F(DataResources, MissingOrWrongResourcesAreLoggedAndNull) {
    struct Case {
        // Picks the type to load, since a template argument cannot come from a table.
        bool texture;
        const char* path;
        const char* logged;
    };
    const Case cases[] = {
        {true, "GunImage/M4", "Cannot load texture 'GunImage/M4': no resource 'GunImage/M4'"},
        {true, "Sounds/Win", "holds no \"texture\" resource"},
        {false, "GunImage/AK47", "holds no \"audio\" resource"},
        {true, "Props/Box", "holds no \"texture\" resource"},
        {false, "Sounds/Odd", "data/resources/Sounds/Odd.json: clip length must be a finite number >= 0"},
        {true, "../../etc/passwd", "invalid resource path"},
        {true, "", "invalid resource path"},
    };
    for (const Case& c : cases) {
        // Without this the count of one below would include the errors of earlier cases.
        engine.log().clear();
        bool gotNull = c.texture ? loadResource<Texture>(engine, c.path) == nullptr
                                 : loadResource<AudioClip>(engine, c.path) == nullptr;
        EXPECT_TRUE(gotNull) << c.path;
        ASSERT_EQ(engine.log().errors().size(), 1u) << c.path;
        EXPECT_NE(engine.log().errors()[0].find(c.logged), std::string::npos) << engine.log().errors()[0];
    }

    engine.log().clear();
    // The same path loads well as a texture, but instantiate needs an object description.
    EXPECT_EQ(engine.instantiate("GunImage/AK47"), nullptr) << "a texture is no template";
    EXPECT_TRUE(engine.log().contains("Cannot instantiate 'GunImage/AK47'"));

    Engine bare; // no resources at all
    EXPECT_EQ(loadResource<Texture>(bare, "GunImage/AK47"), nullptr);
    EXPECT_TRUE(bare.log().contains("Cannot load texture 'GunImage/AK47': no resources"));
}

TEST_F(DataResources, SceneDataNamesResourcesByPath) {
    std::string err;
    GameObject* o = load(R"({"name": "Crate", "components": [
        {"type": "Renderer", "size": [2, 1, 2], "materials": [{"color": [1, 0, 0], "mainTexture": "Textures/Crate"}]},
        {"type": "Speaker", "clip": "Sounds/Win", "icon": "UI/Unlisted"}]})",
                         err);
    ASSERT_NE(o, nullptr) << err;
    Renderer* r = o->getComponent<Renderer>();
    ASSERT_EQ(r->materials.size(), 1u);
    EXPECT_EQ(r->materials[0].color, Color::red());
    // The width of 64 comes from Crate.json, which shows that the path led to the file and not
    // just to a texture of that name.
    ASSERT_TRUE(r->materials[0].mainTexture);
    EXPECT_EQ(r->materials[0].mainTexture->width, 64);
    EXPECT_EQ(o->getComponent<Speaker>()->clip, loadResource<AudioClip>(engine, "Sounds/Win"));
    ASSERT_TRUE(o->getComponent<Speaker>()->icon);
    EXPECT_EQ(o->getComponent<Speaker>()->icon->name, "UI/Unlisted")
        << "a texture with no file is known by name";

    // A sound has no fallback by name, so the whole load fails, and the error leads from the file
    // through object and component to the field.
    EXPECT_EQ(load(R"({"name": "A", "components": [{"type": "Speaker", "clip": "Sounds/Lose"}]})", err),
              nullptr);
    EXPECT_NE(err.find("t.json: object 'A' component 'Speaker' field 'clip': no resource 'Sounds/Lose'"),
              std::string::npos)
        << err;
    // The fallback by name holds only where there is no file. Sounds/Win exists but is audio, so
    // it is an error for a texture field.
    EXPECT_EQ(load(R"({"name": "A", "components": [{"type": "Speaker", "icon": "Sounds/Win"}]})", err),
              nullptr);
    EXPECT_NE(err.find("field 'icon'"), std::string::npos) << err;
}

TEST_F(DataResources, SceneRenderSettingsApplyWhenTheSceneWakes) {
    // Set to true beforehand because the scene data leaves fog out. It reads false afterwards, so
    // the component replaces the settings as a whole and does not merge in just the fields it
    // names.
    RenderSettings::of(engine).fog = true;
    std::string err;
    ASSERT_NE(load(R"({"name": "Lighting", "components": [{"type": "SceneRenderSettings", "settings": {
        "fogColor": [0.6, 0.6, 0.65], "fogMode": "linear", "fogStartDistance": 10, "fogEndDistance": 45,
        "ambientLight": [0.4, 0.4, 0.4]}}]})",
                   err),
              nullptr)
        << err;
    // No tick has run since load(), so attaching the object is enough to apply its settings.
    const RenderSettings& s = RenderSettings::of(engine);
    EXPECT_FALSE(s.fog) << "the scene's own value";
    EXPECT_EQ(s.fogMode, FogMode::Linear);
    EXPECT_EQ(s.fogColor, Color(0.6f, 0.6f, 0.65f, 1));
    EXPECT_FLOAT_EQ(s.fogEndDistance, 45);
    EXPECT_EQ(s.ambientLight, Color(0.4f, 0.4f, 0.4f, 1));

    EXPECT_EQ(
        load(
            R"({"name": "L", "components": [{"type": "SceneRenderSettings", "settings": {"fogMode": "thick"}}]})",
            err),
        nullptr);
    // The error names the nested key, and an unknown mode fails the load; it does not fall back to
    // a default.
    EXPECT_NE(err.find("field 'settings.fogMode': unknown fog mode 'thick'"), std::string::npos) << err;
}

} // namespace
} // namespace brix::test
