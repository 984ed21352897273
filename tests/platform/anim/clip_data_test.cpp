/*
 * Checks that animation clips written as JSON load through the content loader, play with the
 * values given, and are refused with a useful message when their data is wrong. The fixture writes
 * clip files into a temporary data directory and gives an engine a loader over it; the tests then
 * reach clips either by building a scene whose Animation component names them or by asking for the
 * resource directly. The two routes report differently: a failed scene build hands its message
 * back to the caller, while a failed direct load returns null and writes to the engine's log.
 */
#include "AnimRig.h"
#include "platform/anim/AnimRegistry.h"
#include "platform/content/ContentLoader.h"
#include "platform/core/ComponentRegistry.h"
#include "support/TempDataDir.h"

#include <gtest/gtest.h>

namespace brix::test {
namespace {

// The registry is built on the first call and lives until the program ends, so the reference given
// to a loader outlasts the engine that owns the loader.
const ComponentRegistry& registry() {
    static const ComponentRegistry r = [] {
        ComponentRegistry x;
        registerAnimComponents(x);
        return x;
    }();
    return r;
}

// Members are destroyed in reverse order, so the engine and its loader go before the temporary
// directory they read from. `loader` is a borrowed pointer: the engine owns the object.
struct ClipData : ::testing::Test {
    TempDataDir data{"brix-clips"};
    Engine engine;
    ContentLoader* loader = nullptr;

    void SetUp() override {
        write("resources/Clips/Body/walk.json",
              R"({"//": "a step", "animation": {"length": 1, "wrapMode": "loop",
            "speed": 1.5, "curves": [
              {"path": "LegL", "rotation": [[0, [0, 0, 0]], [0.5, [0, 90, 0]], [1, [0, 0, 0]]]},
              {"path": "", "position": [[0, [0, 0, 0]], [0.5, [0, 0.1, 0]], [1, [0, 0, 0]]]}]}})");
        write("resources/Props/Box.json", R"({"name": "Box"})");
        auto l = std::make_unique<ContentLoader>(data.path(), registry());
        // The raw pointer must be taken before the move, which leaves `l` empty.
        loader = l.get();
        engine.setResources(std::move(l));
    }
    void write(const std::string& rel, const std::string& text) { data.write(rel, text); }
    // Wraps the given component JSON in a scene with one object, "Body", expects the build to
    // fail, and returns its message. The text is pasted in unescaped, so it must be valid JSON for
    // an array element.
    std::string sceneError(const std::string& components) {
        std::vector<std::unique_ptr<GameObject>> roots;
        std::string err;
        EXPECT_FALSE(loader->buildSceneText(
            engine, R"({"objects": [{"name": "Body", "components": [)" + components + "]}]}", "t.json", roots,
            err));
        return err;
    }
};

TEST_F(ClipData, ClipsLoadByPathAndPlayFromSceneData) {
    std::vector<std::unique_ptr<GameObject>> roots;
    std::string err;
    ASSERT_TRUE(loader->buildSceneText(engine, R"({"objects": [{"name": "Body", "components": [
        {"type": "Animation", "clip": "Clips/Body/walk", "clips": ["Clips/Body/walk",
          {"name": "wave", "length": 0.5, "curves": [{"path": "LegL", "rotation": [[0, [0, 10, 0]]]}]}]}],
        "children": [{"name": "LegL"}]}]})",
                                       "t.json", roots, err))
        << err;
    GameObject* body = engine.attach(std::move(roots[0]));
    Animation* anim = body->getComponent<Animation>();
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->clipCount(), 2u);
    // The scene gave this clip no name, only a path, so the state is looked up by the last part of
    // "Clips/Body/walk". The inline clip beside it has to carry its own name.
    AnimationState* walk = anim->state("walk");
    ASSERT_NE(walk, nullptr) << "a clip is named after its file";
    EXPECT_TRUE(anim->isPlaying("walk")) << "the default clip plays by itself";
    EXPECT_FLOAT_EQ(walk->speed, 1.5f);
    EXPECT_EQ(walk->wrapMode, WrapMode::Loop);
    EXPECT_FLOAT_EQ(walk->length(), 1.0f);
    EXPECT_EQ(anim->state("wave")->wrapMode, WrapMode::Default);

    engine.tick(0.2f); // 0.3 s into the clip at speed 1.5
    // At 0.3 s the clip is 0.6 of the way from its key at 0 to its key at 0.5, so the yaw is 0.6 x
    // 90 = 54 and, on the next line, the height is 0.6 x 0.1 = 0.06.
    EXPECT_NEAR(yawOf(body->transform().find("LegL")->localRotation()), 54, 1e-2);
    EXPECT_NEAR(body->transform().localPosition().y, 0.06f, 1e-5);

    // Loaded once, shared by every player.
    EXPECT_EQ(loadResource<AnimationClip>(engine, "Clips/Body/walk"), anim->getClip("walk"));
}

TEST_F(ClipData, BadClipsAreRefusedWithTheFileAndTheField) {
    struct Case {
        const char* file;
        // All of these parts have to appear in the one message, in any order.
        std::vector<std::string> mustContain;
    };
    const Case cases[] = {
        {R"({"animation": {"curves": []}})", {"needs a \"length\""}},
        {R"({"animation": {"length": 0}})", {"field '.length'", "above 0"}},
        {R"({"animation": {"length": 1, "wrapMode": "bounce"}})", {"unknown wrap mode 'bounce'"}},
        {R"({"animation": {"length": 1, "curves": [{"path": "A", "rotation": [[1.5, [0, 0, 0]]]}]}})",
         {"field '.curves[0].rotation[0]'", "within the clip"}},
        {R"({"animation": {"length": 1, "curves": [{"path": "A", "position": [[0.5, [0, 0, 0]], [0.2, [0, 0, 0]]]}]}})",
         {"must not decrease"}},
        {R"({"animation": {"length": 1, "curves": [{"path": "A", "rotation": [[0, [0, 0]]]}]}})",
         {"3 numbers"}},
        {R"({"animation": {"length": 1, "curves": [{"path": "A"}]}})",
         {"needs \"rotation\" or \"position\""}},
        {R"({"animation": {"length": 1, "loop": true}})", {"unknown animation clip key 'loop'"}},
        {R"({"animation": {"length": 1}, "texture": {}})", {"unknown key 'texture'"}},
        {R"({"texture": {"width": 4}})", {"holds no \"animation\" resource"}},
    };
    int i = 0;
    for (const Case& c : cases) {
        // Each case gets a path of its own, Clips/Bad0, Clips/Bad1 and so on, so a message that
        // names the right path can only be about this case's file.
        std::string path = "Clips/Bad" + std::to_string(i++);
        write("resources/" + path + ".json", c.file);
        std::string err = sceneError(R"({"type": "Animation", "clips": [")" + path + R"("]})");
        EXPECT_NE(err.find("data/resources/" + path + ".json"), std::string::npos) << err;
        for (const std::string& part : c.mustContain)
            EXPECT_NE(err.find(part), std::string::npos) << c.file << "\n  gave: " << err;
    }
}

// A scene that names a missing clip fails to build and says which entry of "clips" was at fault,
// counted from 0.
TEST_F(ClipData, MissingClipsAreErrorsNotCrashes) {
    std::string err = sceneError(R"({"type": "Animation", "clips": ["Clips/Body/run"]})");
    EXPECT_NE(err.find("object 'Body' component 'Animation' field 'clips[0]'"), std::string::npos) << err;
    EXPECT_NE(err.find("no resource 'Clips/Body/run'"), std::string::npos) << err;
    EXPECT_NE(sceneError(R"({"type": "Animation", "clips": ["../secrets"]})").find("invalid resource path"),
              std::string::npos);
    EXPECT_NE(sceneError(R"({"type": "Animation", "clips": [{"length": 1}]})").find("needs a \"name\""),
              std::string::npos);

    EXPECT_EQ(loadResource<AnimationClip>(engine, "Clips/Body/run"), nullptr);
    EXPECT_TRUE(engine.log().contains("Cannot load animation 'Clips/Body/run': no resource")) << "logged";
    EXPECT_EQ(loadResource<AnimationClip>(engine, "Props/Box"), nullptr) << "a template is no clip";
    // Only the two direct loads above are logged. The three failed scene builds before them
    // returned their messages through `err` and added nothing here.
    EXPECT_EQ(engine.log().errors().size(), 2u);
}

} // namespace
} // namespace brix::test
