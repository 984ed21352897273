/*
 * Tests how scene and template JSON becomes live objects: field values, references, nested
 * templates, error messages, scene switching and the sharing of parsed files. A few small
 * component types describe their fields to a registry, and the loader uses those descriptions to
 * fill them from text. The fixture gives each test a fresh directory and an engine that owns a
 * loader over it. Tests that call the loader directly get the roots and error text back, and must
 * attach the roots themselves; tests that go through the engine find failures in its log, and
 * scene requests take effect only when the engine is ticked.
 */
#include "platform/content/ContentLoader.h"
#include "platform/core/Engine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace brix {
namespace {

// A plain struct, not a component, used as the element of `Everything::table` to show that
// described structs nest inside fields. The strings in describe() are the JSON keys, and errors
// quote them, as in 'table[1].Level_Kills_Required'.
struct Levels {
    int Level_Level = 0;
    int Level_Kills_Required = 0;
    static void describe(StructType<Levels>& t) {
        t.field("Level_Level", &Levels::Level_Level)
            .field("Level_Kills_Required", &Levels::Level_Kills_Required);
    }
};

class Target : public Component {
public:
    int hits = 0;
    static void describe(ComponentType<Target>& t) { t.field("hits", &Target::hits); }
};

// Has a field for each kind of value these tests read from JSON: numbers, text, vectors, lists,
// structs, and references to objects, components, templates and audio clips. A new member stays
// unknown to the loader until describe() names it.
class Everything : public Component {
public:
    int count = 0;
    // One byte wide so that the range check can be tested: 200 loads, while 300 is refused as out
    // of range 0..255.
    uint8_t small = 0;
    float speed = 0;
    bool flag = false;
    std::string label;
    Vec3 offset;
    Quat turn;
    Color tint;
    std::vector<int> numbers;
    std::vector<Levels> table;
    ObjectRef other;
    ComponentRef<Target> target;
    std::vector<ObjectRef> spawns;
    TemplateRef prefab;
    AudioClipRef clip;
    // Left out of describe(), since it is a record and not data. It gains one entry per awake()
    // call, so comparing it with a single "yes" proves both that the target was already set and
    // that awake() ran once.
    std::vector<std::string> awokenSeesTarget;

    void awake() override { awokenSeesTarget.push_back(target ? "yes" : "no"); }

    static void describe(ComponentType<Everything>& t) {
        t.field("count", &Everything::count)
            .field("small", &Everything::small)
            .field("speed", &Everything::speed)
            .field("flag", &Everything::flag)
            .field("label", &Everything::label)
            .field("offset", &Everything::offset)
            .field("turn", &Everything::turn)
            .field("tint", &Everything::tint)
            .field("numbers", &Everything::numbers)
            .field("table", &Everything::table)
            .field("other", &Everything::other)
            .field("target", &Everything::target)
            .field("spawns", &Everything::spawns)
            .field("prefab", &Everything::prefab)
            .field("clip", &Everything::clip);
    }
};

// Its data is checked as a whole once its fields are read: low may not be above high.
class Range : public Component {
public:
    int low = 0, high = 0;
    // Runs after the fields are read, when both ends are known. The name pushed first becomes part
    // of the reported field path, so low 5 with high 1 reads "field 'low'" and "above high (1)".
    // Each pushName needs its popName, or later errors would be reported under the wrong field.
    void checkData(FieldContext& ctx) const {
        if (low <= high) return;
        ctx.pushName("low");
        ctx.error("above high (" + std::to_string(high) + ")");
        ctx.popName();
    }
    static void describe(ComponentType<Range>& t) {
        t.field("low", &Range::low).field("high", &Range::high).check(&Range::checkData);
    }
};

// Built once on first use and kept until the program ends, so every loader in these tests, on
// whatever thread, can refer to the same registry. A component type not added here is an "unknown
// component type" to the loader.
const ComponentRegistry& registry() {
    static const ComponentRegistry r = [] {
        ComponentRegistry x;
        x.add<Everything>().add<Target>().add<Range>();
        return x;
    }();
    return r;
}

struct ContentTest : ::testing::Test {
    // The test's name is part of the directory name, so different tests do not write into each
    // other's files even when they run at the same time in separate processes.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("brix-content-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Engine engine;
    ContentLoader* loader = nullptr;

    void SetUp() override {
        // Clears what an interrupted earlier run may have left under the same name.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "scenes");
        std::filesystem::create_directories(dir / "resources/Props");
        // The Crate template is the common test piece: a Target with 3 hits and a child Lid one
        // unit up. Many expected values below, such as hits of 3 and a Lid height of 1, come from
        // here.
        write("resources/Props/Crate.json",
              R"({"name": "Crate", "components": [{"type": "Target", "hits": 3}],
              "children": [{"name": "Lid", "position": [0, 1, 0]}]})");
        auto l = std::make_unique<ContentLoader>(dir, registry());
        // Taken before the move, as the engine becomes the owner. The pointer is good for as long
        // as the engine keeps this loader.
        loader = l.get();
        engine.setResources(std::move(l));
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // The temporary stream is closed at the end of the statement, so the file is complete when
    // write() returns. It makes no directories: only "scenes" and "resources/Props" exist, and a
    // path elsewhere would write nothing and report nothing.
    void write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }

    // Builds a scene that has to fail and returns the message. It also checks that nothing half
    // built remains: `roots` stays empty and the engine counts as many live objects as before.
    std::string buildError(const std::string& text) {
        std::vector<std::unique_ptr<GameObject>> roots;
        std::string err;
        size_t before = engine.objectTable().liveCount();
        bool ok = loader->buildSceneText(engine, text, "t.json", roots, err);
        EXPECT_FALSE(ok) << text;
        EXPECT_TRUE(roots.empty());
        EXPECT_EQ(engine.objectTable().liveCount(), before) << "a failed build leaves no objects behind";
        return err;
    }
};

// "Game" comes first yet refers to "World" and "World/Box" further down, so references can only be
// resolved once all the objects exist. Box is inactive and its Target disabled, which must not
// stop either from being found.
const char* kGoodScene = R"({"objects": [
  {"name": "Game", "tag": "Network", "position": [1, 2, 3], "rotation": [0, 90, 0],
   "components": [{"type": "Everything", "count": -7, "small": 200, "speed": 2.5, "flag": true, "label": "hi",
                   "offset": [1, 0, 0], "turn": [0, 180, 0], "tint": [1, 0, 0], "numbers": [1, 2, 3],
                   "table": [{"Level_Level": 1, "Level_Kills_Required": 0}, {"Level_Level": 2, "Level_Kills_Required": 50}],
                   "other": "World/Box", "target": "World/Box", "spawns": ["World", "World/Box"],
                   "prefab": "Props/Crate", "clip": {"name": "Win", "length": 1.5}}]},
  {"name": "World", "children": [
     {"name": "Box", "active": false, "components": [{"type": "Target", "hits": 2, "enabled": false}]}]},
  {"name": "Placed", "template": "Props/Crate", "position": [5, 0, 0]}
]})";

TEST_F(ContentTest, SceneFieldsReferencesAndTemplates) {
    std::vector<std::unique_ptr<GameObject>> roots;
    std::string err;
    ASSERT_TRUE(loader->buildSceneText(engine, kGoodScene, "good.json", roots, err)) << err;
    ASSERT_EQ(roots.size(), 3u);
    // Building only hands over the roots. They belong to this test until attach() puts them into
    // the engine, where find() and findWithTag() can see them.
    for (auto& r : roots)
        engine.attach(std::move(r));

    GameObject* game = engine.findWithTag("Network");
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->transform().position(), (Vec3{1, 2, 3}));
    Everything* e = game->getComponent<Everything>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->count, -7);
    EXPECT_EQ(e->small, 200);
    EXPECT_FLOAT_EQ(e->speed, 2.5f);
    EXPECT_TRUE(e->flag);
    EXPECT_EQ(e->label, "hi");
    // A half turn about the vertical axis points forward along -z. Checking the rotated vector
    // avoids comparing quaternions, where q and -q are the same rotation.
    EXPECT_NEAR((e->turn * Vec3::forward()).z, -1.0f, 1e-5f);
    // The scene gives three numbers for the colour, so the alpha of 1 is filled in.
    EXPECT_EQ(e->tint, Color(1, 0, 0, 1));
    EXPECT_EQ(e->numbers, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(e->table.size(), 2u);
    EXPECT_EQ(e->table[1].Level_Kills_Required, 50);
    EXPECT_EQ(e->awokenSeesTarget, (std::vector<std::string>{"yes"})) << "references are set before awake";

    ASSERT_TRUE(e->other);
    EXPECT_EQ(e->other->name(), "Box");
    EXPECT_FALSE(e->other->activeSelf());
    ASSERT_TRUE(e->target);
    EXPECT_EQ(e->target->hits, 2);
    EXPECT_FALSE(e->target->enabled());
    ASSERT_EQ(e->spawns.size(), 2u);
    EXPECT_EQ(e->spawns[0]->name(), "World");
    EXPECT_EQ(e->prefab.path, "Props/Crate");
    ASSERT_TRUE(e->clip);
    EXPECT_EQ(e->clip->name, "Win");
    EXPECT_FLOAT_EQ(e->clip->length, 1.5f);

    GameObject* placed = engine.find("Placed");
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->getComponent<Target>()->hits, 3);
    // The scene puts the instance at x = 5 and the template puts its Lid at y = 1, so the Lid's
    // world position is (5, 1, 0). The instance also takes the scene's name, "Placed", in place of
    // "Crate".
    EXPECT_EQ(placed->transform().find("Lid")->position(), (Vec3{5, 1, 0}));
}

TEST_F(ContentTest, TemplateInstancesAreIndependentDeepCopies) {
    GameObject* a = engine.instantiate("Props/Crate", {0, 0, 0}, Quat::identity());
    GameObject* b = engine.instantiate("Props/Crate", {10, 0, 0}, Quat::identity());
    ASSERT_TRUE(a && b);
    // Changes one copy in its component data and in its child's name. Anything shared between the
    // copies would show up in `b`.
    a->getComponent<Target>()->hits = 99;
    a->transform().find("Lid")->gameObject().setName("Open");
    EXPECT_EQ(b->getComponent<Target>()->hits, 3);
    EXPECT_NE(b->transform().find("Lid"), nullptr);
    EXPECT_EQ(b->templatePath(), "Props/Crate");
    EXPECT_EQ(b->transform().find("Lid")->position(), (Vec3{10, 1, 0}));
}

// A template is compiled once and built from that again and again: every build is a whole new
// tree with its own references, and a bad value is reported by every build as the file says it.
TEST_F(ContentTest, ATemplateBuiltAgainAndAgainIsTheSameEachTime) {
    // Shelf nests another template, so the references have to reach into it: "Top" finds the
    // Target that came from Crate, and "Top/Lid" finds Crate's own child. The path "." means the
    // shelf itself.
    write("resources/Props/Shelf.json", R"({"name": "Shelf", "layer": 3, "rotation": [0, 90, 0],
        "components": [{"type": "Everything", "count": 4, "enabled": false, "other": "Top", "target": "Top",
                        "spawns": [".", "Top/Lid"], "prefab": "Props/Crate", "numbers": [5, 6]}],
        "children": [{"name": "Top", "template": "Props/Crate", "position": [0, 2, 0], "tag": "Top"}]})");
    write("resources/Props/Broken.json", R"({"name": "Broken", "components": [{"type": "Target", "hits": "three"}]})");
    std::vector<GameObject*> made;
    for (float x : {0.0f, 10.0f, 20.0f})
        made.push_back(engine.instantiate("Props/Shelf", {x, 0, 0}, Quat::identity()));
    // Every copy is checked, not just the last, because a reference still tied to the first build
    // would look right on copy 0 and wrong only on the later ones.
    for (size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(i);
        GameObject* shelf = made[i];
        ASSERT_NE(shelf, nullptr);
        EXPECT_EQ(shelf->layer(), 3);
        Everything* e = shelf->getComponent<Everything>();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->count, 4);
        EXPECT_FALSE(e->enabled());
        EXPECT_EQ(e->numbers, (std::vector<int>{5, 6}));
        Transform* top = shelf->transform().find("Top");
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->gameObject().tag(), "Top");
        EXPECT_EQ(e->other.get(), &top->gameObject()) << "its own copy's child, not the first one's";
        ASSERT_TRUE(e->target);
        EXPECT_EQ(e->target->hits, 3) << "the nested template's value";
        ASSERT_EQ(e->spawns.size(), 2u);
        EXPECT_EQ(e->spawns[0].get(), shelf);
        EXPECT_EQ(e->spawns[1].get(), &top->find("Lid")->gameObject());
        // The copies stand at x = 0, 10 and 20. Top is 2 up and Lid another 1, which gives a
        // height of 3. Both lie on the shelf's vertical axis, so its yaw cannot move them.
        EXPECT_NEAR(top->find("Lid")->position().x, 10.0f * float(i), 1e-4f);
        EXPECT_NEAR(top->find("Lid")->position().y, 3.0f, 1e-4f);
    }
    // The second round matters: a template that failed once must fail again with the full message,
    // which adds exactly one more error to the log.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(engine.instantiate("Props/Broken"), nullptr);
        ASSERT_EQ(engine.log().errors().size(), size_t(i + 1));
        const std::string err = engine.log().errors().back();
        EXPECT_NE(err.find("object 'Broken' component 'Target' field 'hits'"), std::string::npos) << err;
        EXPECT_NE(err.find("expected an integer, found a string"), std::string::npos) << err;
    }
}

TEST_F(ContentTest, CosmeticTemplatesAreMadeOnlyOnAClientAScreenShows) {
    write("resources/Props/Dust.json",
          R"({"name": "Dust", "cosmetic": true, "components": [{"type": "Target"}], "children": [{"name": "Mote"}]})");
    write("resources/Props/Smoke.json", R"({"name": "Smoke", "cosmetic": false})");
    write("resources/Props/BadFlag.json", R"({"name": "BadFlag", "cosmetic": "yes"})");
    write("resources/Props/DeepFlag.json", R"({"name": "DeepFlag", "children": [{"name": "C", "cosmetic": true}]})");
    // The engine starts out not drawn, so the cosmetic Dust is not made here. The count shows that
    // it was really skipped, not built and lost.
    const size_t before = engine.objectTable().liveCount();
    EXPECT_EQ(engine.instantiate("Props/Dust"), nullptr);
    EXPECT_EQ(engine.objectTable().liveCount(), before);
    // An explicit false behaves like no mark at all.
    EXPECT_NE(engine.instantiate("Props/Smoke"), nullptr);
    EXPECT_NE(engine.instantiate("Props/Crate"), nullptr) << "an unmarked template is made everywhere";
    EXPECT_TRUE(engine.log().errors().empty()) << "not making a cosmetic object is no error";

    engine.setDrawn(true);
    GameObject* dust = engine.instantiate("Props/Dust");
    ASSERT_NE(dust, nullptr);
    EXPECT_NE(dust->transform().find("Mote"), nullptr);

    // A bad mark fails the template on every client, drawn or not.
    for (bool drawn : {true, false}) {
        engine.setDrawn(drawn);
        // The log keeps its earlier errors, so the two new ones are found by their offset from
        // this count: BadFlag's first, then DeepFlag's, in the order of the calls. DeepFlag fails
        // because the mark sits on a child and not on the template's root.
        const size_t errors = engine.log().errors().size();
        EXPECT_EQ(engine.instantiate("Props/BadFlag"), nullptr);
        EXPECT_EQ(engine.instantiate("Props/DeepFlag"), nullptr);
        ASSERT_EQ(engine.log().errors().size(), errors + 2);
        EXPECT_NE(engine.log().errors()[errors].find("'cosmetic' must be true or false"), std::string::npos);
        EXPECT_NE(engine.log().errors()[errors + 1].find("object 'DeepFlag/C'"), std::string::npos);
    }
}

// Each case breaks one thing, and its message has to lead to the place: the file, the object's
// path from the root, the component, and the field with any index. Cases at the level of the whole
// file, such as malformed JSON, name only the file.
TEST_F(ContentTest, BadInputNamesFileObjectAndField) {
    struct Case {
        // An owning string, because the last case is put together at run time: 200 opening
        // brackets and as many closing ones, to go past the parser's nesting limit.
        std::string text;
        std::vector<std::string> mustContain;
    };
    const Case cases[] = {
        {R"({"objects": [ {"name": "A",, } ]})", {"t.json", "malformed JSON", "line 1"}},
        {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         {"t.json: object 'A'", "unknown component type 'Nope'"}},
        {R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Target", "hitz": 1}]}]}]})",
         {"object 'A/B' component 'Target'", "unknown field 'hitz'"}},
        {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "count": "seven"}]}]})",
         {"component 'Everything' field 'count'", "expected an integer, found a string"}},
        {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "small": 300}]}]})",
         {"field 'small'", "out of range 0..255"}},
        {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "offset": [1, 2]}]}]})",
         {"field 'offset'", "3 numbers"}},
        {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "table": [{"Level_Level": 1}, {"Level_Kills_Required": true}]}]}]})",
         {"field 'table[1].Level_Kills_Required'", "expected an integer"}},
        {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "other": "Missing/Thing"}]}]})",
         {"object 'A' component 'Everything' field 'other'", "dangling reference", "Missing/Thing"}},
        {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "target": "A"}]}]})",
         {"field 'target'", "no component of the referenced type"}},
        {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "prefab": "Props/Barrel"}]}]})",
         {"field 'prefab'", "no template 'Props/Barrel'"}},
        {R"({"objects": [{"name": "A", "template": "../../etc/passwd"}]})",
         {"object 'A'", "invalid resource path"}},
        {R"({"objects": [{"name": "A", "colour": 1}]})", {"object 'A'", "unknown key 'colour'"}},
        {R"({"objects": [{"name": "A", "cosmetic": true}]})", {"object 'A'", "only a template's root"}},
        {R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Range", "low": 5, "high": 1}]}]}]})",
         {"t.json: object 'A/B' component 'Range' field 'low'", "above high (1)"}},
        {R"({"objects": {"name": "A"}})", {"t.json", "\"objects\" array"}},
        {std::string(R"({"objects": )") + std::string(200, '[') + std::string(200, ']') + "}",
         {"t.json", "malformed JSON", "nesting"}},
    };
    for (const Case& c : cases) {
        std::string err = buildError(c.text);
        for (const std::string& part : c.mustContain)
            EXPECT_NE(err.find(part), std::string::npos) << err;
    }
    // The counterpart to the Range case above: without it, a check that refused everything would
    // pass too.
    std::vector<std::unique_ptr<GameObject>> roots;
    std::string err;
    EXPECT_TRUE(loader->buildSceneText(
        engine, R"({"objects": [{"name": "A", "components": [{"type": "Range", "low": 1, "high": 5}]}]})",
        "t.json", roots, err))
        << "data the check accepts loads: " << err;
}

TEST_F(ContentTest, UnsafeNamesAreRefusedBeforeTouchingFiles) {
    // Covers parent steps, absolute paths, empty and "." parts, an empty name, backslashes and
    // punctuation such as ";".
    for (const char* bad : {"../x", "/etc/passwd", "a//b", "a/./b", "", "a\\b", "x;rm", "Props/.."})
        EXPECT_FALSE(ContentLoader::isSafeName(bad)) << bad;
    // Dots and spaces within a part are allowed, as is an underscore, so the rule is not simply
    // "letters, digits and slashes".
    for (const char* good : {"Main", "Characters/Team1/Swat_01", "Map 2", "v1.2"})
        EXPECT_TRUE(ContentLoader::isSafeName(good)) << good;
    // The same rule holds for requests made through the engine. Each refusal returns at once and
    // logs one error, which makes two in all.
    EXPECT_FALSE(engine.loadScene("../scenes/Main"));
    EXPECT_EQ(engine.instantiate("../../x"), nullptr);
    EXPECT_EQ(engine.log().errors().size(), 2u);
}

// Asks for an asynchronous load from its first update, as a menu would.
class AsyncLoader : public Component {
public:
    std::string scene;
    // Points at the test's own variable, so it must be set before the first update() and must
    // outlive the component's last one.
    std::shared_ptr<SceneLoad>* out = nullptr;
    void update() override {
        // Asks only while the result is still empty. Without this check each frame would make a
        // new request, and that would supersede the one before.
        if (!*out) *out = engine().loadSceneAsync(scene);
    }
};

TEST_F(ContentTest, SceneLoadsReplaceTheSceneAtTheEndOfTheFrame) {
    write("scenes/One.json",
          R"({"objects": [{"name": "OneThing"}, {"name": "Keeper", "dontDestroyOnLoad": true}]})");
    write("scenes/Two.json", R"({"objects": [{"name": "TwoThing"}]})");
    write("scenes/Broken.json", R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})");
    // True means only that the request was accepted. The old scene stays until the tick below
    // reaches its end.
    ASSERT_TRUE(engine.loadScene("One"));
    EXPECT_EQ(engine.find("OneThing"), nullptr) << "not before step 9";
    engine.tick(0.02f);
    EXPECT_EQ(engine.sceneName(), "One");
    ASSERT_NE(engine.find("OneThing"), nullptr);

    std::shared_ptr<SceneLoad> op;
    // The asker sits on Keeper, which survives the switch. On OneThing it would be gone with the
    // scene it replaces.
    AsyncLoader* asker = engine.find("Keeper")->addComponent<AsyncLoader>();
    asker->scene = "Two";
    asker->out = &op;
    engine.tick(0.02f);
    ASSERT_TRUE(op);
    EXPECT_FALSE(op->isDone) << "an asynchronous load is done over the following frame";
    EXPECT_NE(engine.find("OneThing"), nullptr);
    engine.tick(0.02f);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(engine.find("OneThing"), nullptr);
    EXPECT_NE(engine.find("TwoThing"), nullptr);
    EXPECT_NE(engine.find("Keeper"), nullptr) << "marked objects survive scene loads";

    // The request is accepted although the scene cannot be built. The failure appears in the log
    // during the tick, whereas a scene with no file, as at the end of this test, is refused
    // straight away.
    ASSERT_TRUE(engine.loadScene("Broken"));
    engine.tick(0.02f);
    EXPECT_EQ(engine.sceneName(), "Two") << "a scene that fails to build leaves the current one";
    EXPECT_NE(engine.find("TwoThing"), nullptr);
    ASSERT_EQ(engine.log().errors().size(), 1u);
    EXPECT_NE(engine.log().errors()[0].find("unknown component type 'Nope'"), std::string::npos);
    EXPECT_FALSE(engine.loadScene("Missing"));
}

// Client programs share parsed files: each file is parsed once for all of them, and each builds
// its own objects from it.
TEST_F(ContentTest, ParsedFilesAreSharedByEveryLoader) {
    write("scenes/One.json", R"({"objects": [{"name": "Box", "template": "Props/Crate"}]})");
    // Declared before the engines, so it is destroyed after them and their loaders never outlive
    // it.
    ContentCache cache;
    Engine a, b;
    a.setResources(std::make_unique<ContentLoader>(dir, registry(), cache));
    b.setResources(std::make_unique<ContentLoader>(dir, registry(), cache));
    // Each engine uses Crate twice, once inside the scene and once directly. That makes four uses
    // of the template and two of the scene, yet only two parses.
    for (Engine* e : {&a, &b}) {
        ASSERT_TRUE(e->loadScene("One"));
        e->tick(0.02f);
        ASSERT_NE(e->instantiate("Props/Crate"), nullptr);
    }
    EXPECT_EQ(cache.parses(), 2u) << "one scene and one template, for both clients";
    a.find("Box")->getComponent<Target>()->hits = 9;
    EXPECT_EQ(b.find("Box")->getComponent<Target>()->hits, 3) << "each client has its own objects";

    // A file changed on disk is parsed anew for a loader that has not read it yet.
    write("resources/Props/Crate.json",
          R"({"name": "Crate", "components": [{"type": "Target", "hits": 40}]})");
    // `a` and `b` have already read Crate, so a third loader is needed to see the changed file.
    // That one new parse brings the count from 2 to 3.
    Engine c;
    c.setResources(std::make_unique<ContentLoader>(dir, registry(), cache));
    GameObject* crate = c.instantiate("Props/Crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->getComponent<Target>()->hits, 40);
    EXPECT_EQ(cache.parses(), 3u);

    // A file that does not parse is not kept: every load reports it.
    write("resources/Props/Bad.json", "{ not json");
    for (Engine* e : {&a, &b})
        EXPECT_EQ(e->instantiate("Props/Bad"), nullptr);
    // Failed parses count as well: two engines asked for Bad, so 3 + 2 = 5.
    EXPECT_EQ(cache.parses(), 5u);
    EXPECT_TRUE(a.log().contains("data/resources/Props/Bad.json: malformed JSON"));
    EXPECT_TRUE(b.log().contains("data/resources/Props/Bad.json: malformed JSON"));
}

// Each thread has its own engine and loader. Only the cache, the registry and the files are
// shared, so this exercises the cache's locking.
TEST_F(ContentTest, ClientProgramsOnSeveralThreadsReadTheSharedFilesTogether) {
    ContentCache cache;
    constexpr int kThreads = 8, kEach = 50;
    // Sized before any thread starts and never resized. Each thread adds only to its own element,
    // so the vector needs no lock.
    std::vector<int> hits(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            Engine e;
            e.setResources(std::make_unique<ContentLoader>(dir, registry(), cache));
            for (int i = 0; i < kEach; ++i)
                if (GameObject* o = e.instantiate("Props/Crate"))
                    hits[size_t(t)] += o->getComponent<Target>()->hits;
        });
    for (std::thread& t : threads)
        t.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(hits[size_t(t)], 3 * kEach) << "thread " << t;
    EXPECT_GE(cache.parses(), 1u);
    // Threads that find the file missing from the cache at the same moment may each parse it, so
    // the count can be anywhere from 1 to 8. Requiring exactly 1 would make the test depend on
    // timing.
    EXPECT_LE(cache.parses(), uint64_t(kThreads))
        << "at most one parse for each thread that missed it at once";
}

// Waits on a scene load from an object that survives it.
class LoadWatcher : public Component {
public:
    bool finished = false;
    // The load is passed by value, so the coroutine keeps its own share in it while suspended,
    // even if the caller lets go.
    Routine Watch(std::shared_ptr<SceneLoad> op) {
        // Kept as a named local, which lives in the coroutine's frame and so is still there when
        // the wait resumes. Its own copy of `op` lets it be called without going through the
        // component.
        auto done = [op] { return op->isDone; };
        co_await waitUntil(done);
        finished = true;
    }
};

// Several scene requests in one frame leave only the last in force. The earlier asynchronous ones
// must still end, as done and failed, or a routine waiting on them would hang forever.
TEST_F(ContentTest, ASupersededSceneLoadEndsAsDoneAndFailed) {
    write("scenes/One.json", R"({"objects": [{"name": "OneThing"}]})");
    write("scenes/Two.json", R"({"objects": [{"name": "TwoThing"}]})");
    struct Request {
        std::string scene;
        bool async;
    };
    // Requests made in one frame; the last one names "One".
    const std::vector<std::vector<Request>> cases = {
        {{"Two", true}, {"One", true}},
        {{"Two", true}, {"One", false}},
        {{"Two", true}, {"Two", true}, {"One", true}},
        {{"Two", false}, {"Two", true}, {"One", false}},
    };
    for (size_t ci = 0; ci < cases.size(); ++ci) {
        SCOPED_TRACE("case " + std::to_string(ci));
        // Starts each case from scene Two, because the case before it ended in One and the checks
        // below need a real change of scene.
        ASSERT_TRUE(engine.loadScene("Two"));
        engine.tick(0.02f);
        GameObject* keeper = engine.createObject("Keeper");
        keeper->dontDestroyOnLoad = true;
        LoadWatcher* w = keeper->addComponent<LoadWatcher>();

        std::vector<std::shared_ptr<SceneLoad>> ops;
        for (const Request& r : cases[ci]) {
            if (r.async)
                ops.push_back(engine.loadSceneAsync(r.scene));
            else
                ASSERT_TRUE(engine.loadScene(r.scene));
        }
        const bool lastIsAsync = cases[ci].back().async;
        // `ops` holds only the asynchronous requests, and its last entry is the winner only if the
        // final request was asynchronous. The first case gives 2 - 1 = 1 superseded, the second 1
        // - 0 = 1 and the third 3 - 1 = 2.
        const size_t superseded = ops.size() - (lastIsAsync ? 1 : 0);
        for (size_t i = 0; i < superseded; ++i) {
            // Checked before any tick: a request ends at the moment a later one replaces it, not
            // at the end of the frame.
            EXPECT_TRUE(ops[i]->isDone) << "request " << i;
            EXPECT_TRUE(ops[i]->failed) << "request " << i;
        }
        // The first asynchronous request is superseded in every case, since none of the lists ends
        // with it.
        w->startRoutine(w->Watch(ops.front()));
        for (int i = 0; i < 3; ++i)
            engine.tick(0.02f);
        EXPECT_TRUE(w->finished) << "a routine waiting on a superseded load goes on";
        if (lastIsAsync) {
            EXPECT_TRUE(ops.back()->isDone);
            EXPECT_FALSE(ops.back()->failed);
        }
        EXPECT_EQ(engine.sceneName(), "One") << "the last request wins";
        EXPECT_NE(engine.find("OneThing"), nullptr);
        EXPECT_EQ(engine.find("TwoThing"), nullptr);
        EXPECT_TRUE(engine.log().errors().empty());
        // Keeper survives scene loads, so it has to be removed by hand. The tick after it gives
        // the removal a frame to take effect before the next case makes another one.
        engine.destroy(keeper);
        engine.tick(0.02f);
    }
}

} // namespace
} // namespace brix
