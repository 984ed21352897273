/*
 * Checks immediate-mode GUI drawing: components issue draw calls while the engine ticks, and the
 * tests read back the list those calls leave behind. A test hands a lambda to a painter component,
 * queues scripted clicks if it needs them, runs a frame and compares the draw list, the paint
 * order or the pressed buttons. Order matters, because a click must be queued before the frame
 * that consumes it, and a click at a point is resolved against what the previous frame showed.
 * Later tests load skins from JSON text and confirm that two engines keep separate GUI and screen
 * state.
 */
#include "platform/content/ContentLoader.h"
#include "platform/core/Engine.h"
#include "platform/ui/Gui.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <functional>

namespace brix {
namespace {

// Draws whatever the test gives it in each GUI pass.
class Painter : public Component {
public:
    std::function<void(Gui&)> draw;
    void onGUI() override {
        // An empty function draws nothing, so a test may pass nullptr to get a painter that leaves
        // no entries.
        if (draw) draw(Gui::of(engine()));
    }
};

// Carries GUI looks set from data, as the game's GUI components do.
class Looks : public Component {
public:
    GuiSkin guiSkin;
    GuiStyle hpStyle;
    static void describe(ComponentType<Looks>& t) {
        // These strings are the keys the JSON in SkinsAndStylesComeFromData must use, and a load
        // error names the field by them.
        t.field("guiSkin", &Looks::guiSkin).field("hpStyle", &Looks::hpStyle);
    }
};

struct GuiTest : ::testing::Test {
    Engine e;
    // Bound from e, so it has to stay declared after it: members are initialised in declaration
    // order.
    Gui& gui = Gui::of(e);
    // Adds a new object with one Painter on each call. The engine keeps the component, so the
    // returned pointer is for changing or disabling it later. Pass a distinct name when a test
    // looks the object up with find().
    Painter* paint(std::function<void(Gui&)> fn, const std::string& name = "Painter") {
        Painter* p = e.createObject(name)->addComponent<Painter>();
        p->draw = std::move(fn);
        return p;
    }
    // One tick runs one GUI pass; the step length plays no part in what is drawn.
    void frame() { e.tick(0.02f); }
    // Flattens the draw list to "kind:text" strings, such as "label:plain", so that one comparison
    // covers the number, kind, order and text of the entries. A texture has no text and gives
    // "texture:".
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const GuiEntry& en : gui.drawList())
            out.push_back(std::string(guiKindName(en.kind)) + ":" + en.text);
        return out;
    }
};

TEST_F(GuiTest, EachPassRecordsItsCallsInOrderWithTheStateOfTheMoment) {
    GuiSkin menu;
    menu.name = "Menu";
    menu.box.fontSize = 12;
    menu.customStyles.push_back(GuiStyle::named("Title", TextAnchor::MiddleCenter));
    menu.customStyles.back().fixedHeight = 40;
    auto tex = std::make_shared<Texture>(Texture{"blackScreen", 4, 4});
    // The painter outlives these locals because the engine belongs to the fixture, so no frame may
    // run once the test body has returned.
    int pass = 0;
    paint([&](Gui& g) {
        ++pass;
        EXPECT_EQ(g.color(), Color::white()) << "the state starts afresh in every pass";
        EXPECT_EQ(g.depth(), 0);
        EXPECT_EQ(g.skin().name, "default");
        g.label({0, 0, 50, 20}, "plain");
        // The first pass goes on to change skin, depth and colour. The second stops here, after
        // the checks above have shown that none of those changes carried over, and leaves a single
        // entry.
        if (pass > 1) return;
        g.setSkin(menu);
        g.setDepth(-2);
        g.setColor(Color(1, 1, 1, 0.9f));
        g.drawTexture({0, 0, 1280, 720}, tex);
        g.box({565, 345, 150, 30}, "Connecting...");
        // The lookup ignores case: "title" finds the style named "Title". The result is
        // dereferenced at once, so the skin set above must contain it.
        g.label({10, 10, 200, 10}, "Title", *g.skin().find("title"));
        g.skin().box.fontSize = 38; // a notice in big letters, then back
        g.box({0, 150, 1280, 50}, "notice");
        // Entry 4 must still report size 38 after this line, which shows that an entry takes its
        // values at the time of the call and does not look at the skin later.
        g.skin().box.fontSize = 12;
        g.setColor(Color::red());
        g.setDepth(5);
        g.button({1, 2, 3, 4}, "Go");
    });
    frame();
    const auto& d = gui.drawList();
    ASSERT_EQ(texts(), (std::vector<std::string>{"label:plain", "texture:", "box:Connecting...",
                                                 "label:Title", "box:notice", "button:Go"}));
    EXPECT_EQ(d[0].style, "label");
    EXPECT_EQ(d[0].depth, 0);
    EXPECT_EQ(d[1].texture, "blackScreen");
    EXPECT_EQ(d[1].color, Color(1, 1, 1, 0.9f));
    EXPECT_EQ(d[1].depth, -2);
    EXPECT_EQ(d[2].style, "box");
    EXPECT_EQ(d[2].fontSize, 12);
    EXPECT_EQ(d[2].rect, (Rect{565, 345, 150, 30}));
    EXPECT_EQ(d[3].style, "Title");
    EXPECT_EQ(d[3].alignment, TextAnchor::MiddleCenter);
    // The call asked for a height of 10; the style's fixedHeight of 40 wins, while position and
    // width stay as given.
    EXPECT_EQ(d[3].rect, (Rect{10, 10, 200, 40})) << "a fixed height replaces the call's";
    EXPECT_EQ(d[4].fontSize, 38);
    EXPECT_EQ(d[5].color, Color::red());
    EXPECT_EQ(d[5].depth, 5);
    EXPECT_FALSE(d[5].clicked);
    EXPECT_EQ(menu.box.fontSize, 12) << "the active skin is the pass's own copy";

    frame();
    EXPECT_EQ(texts(), (std::vector<std::string>{"label:plain"})) << "the list holds only the last pass";
    EXPECT_EQ(gui.drawList()[0].color, Color::white());
    // Two ways to keep a painter silent: this one has its component disabled, the first one has
    // its object made inactive.
    paint(nullptr, "Idle")->setEnabled(false);
    e.find("Painter")->setActive(false);
    frame();
    EXPECT_TRUE(gui.drawList().empty());
    // The third frame drew nothing and still counts as a pass.
    EXPECT_EQ(gui.passCount(), 3);
}

TEST_F(GuiTest, StateCarriesFromOneComponentToTheNextWithinAPass) {
    paint([](Gui& g) {
        g.setColor(Color::green());
        g.setDepth(2);
        g.label({}, "first");
    });
    // Sets no state of its own, so the green colour and depth 2 in its entry can come only from
    // the painter created before it.
    paint([](Gui& g) { g.label({}, "second"); }, "Second");
    frame();
    ASSERT_EQ(gui.drawList().size(), 2u);
    EXPECT_EQ(gui.drawList()[1].color, Color::green());
    EXPECT_EQ(gui.drawList()[1].depth, 2);
}

TEST_F(GuiTest, PaintOrderPutsLowerDepthOnTopAndKeepsCallOrderWithinADepth) {
    paint([](Gui& g) {
        // Depths are mixed on purpose, with two entries at 2 and two at 0, so that both the sort
        // and its stability show.
        for (auto [depth, name] : {std::pair{0, "a"}, {-10, "top"}, {2, "back"}, {0, "b"}, {2, "back2"}}) {
            g.setDepth(depth);
            g.box({}, name);
        }
    });
    frame();
    std::vector<std::string> order;
    for (const GuiEntry& en : gui.paintOrder())
        order.push_back(en.text);
    // The first entry is painted first and ends up at the bottom: depth 2, then 0, then -10.
    // Within a depth the call order holds, so "back" precedes "back2".
    EXPECT_EQ(order, (std::vector<std::string>{"back", "back2", "a", "b", "top"}));
}

TEST_F(GuiTest, AreasOffsetTheirCalls) {
    paint([](Gui& g) {
        g.endArea(); // unmatched: ignored
        g.beginArea({100, 85, 300, 400});
        g.label({0, 0, 10, 10}, "row0");
        g.beginArea({5, 30, 50, 50});
        // Nested areas add up: x is 100 + 5 + 1 = 106 and y is 85 + 30 + 1 = 116.
        g.box({1, 1, 10, 10}, "inner");
        g.endArea();
        // Closing the inner area restores the outer offset, so y is 85 + 40 = 125.
        g.label({0, 40, 10, 10}, "row1");
        // left open: the next pass starts without it
    });
    frame();
    // The second frame is the real check. If the area left open were still in force, row0 would
    // land at (200, 170) instead of (100, 85).
    frame();
    ASSERT_EQ(gui.drawList().size(), 3u);
    EXPECT_EQ(gui.drawList()[0].rect, (Rect{100, 85, 10, 10}));
    EXPECT_EQ(gui.drawList()[1].rect, (Rect{106, 116, 10, 10}));
    EXPECT_EQ(gui.drawList()[2].rect, (Rect{100, 125, 10, 10}));
}

// ---------------------------------------------------------------- scripted clicks

struct ClickTest : GuiTest {
    // Texts of the buttons that reported a press, in order, gathered over all frames until a test
    // clears it.
    std::vector<std::string> pressed;
    // Buttons drawn every pass: (text, rect, depth).
    std::vector<std::tuple<std::string, Rect, int>> buttons;
    bool guiEnabled = true;
    Painter* painter = nullptr;
    // The lambda reads buttons and guiEnabled anew in each pass, so a test changes the screen by
    // assigning to them between frames.
    void SetUp() override {
        painter = paint([this](Gui& g) {
            g.setEnabled(guiEnabled);
            for (const auto& [text, rect, depth] : buttons) {
                g.setDepth(depth);
                // button() both records the entry and returns true in the pass where a click lands
                // on it.
                if (g.button(rect, text)) pressed.push_back(text);
            }
        });
    }
};

TEST_F(ClickTest, AClickPressesItsButtonInExactlyOnePass) {
    buttons = {{"Back", {0, 0, 100, 30}, 0}, {"Continue", {0, 40, 100, 30}, 0}};
    // A click by text needs no earlier frame: it waits for a button with that text in the coming
    // pass.
    gui.clickButton("Continue");
    frame();
    EXPECT_EQ(pressed, (std::vector<std::string>{"Continue"}));
    const GuiEntry* entry = gui.findText("Continue", GuiKind::Button);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->clicked);
    frame();
    frame();
    EXPECT_EQ(pressed.size(), 1u);

    // The point lies inside "Back", which covers y 0 to 30; "Continue" starts at 40.
    gui.clickAt({50, 10});
    frame();
    EXPECT_EQ(pressed, (std::vector<std::string>{"Continue", "Back"}));
    EXPECT_TRUE(gui.missedClicks().empty());
}

TEST_F(ClickTest, ClickAtHitsTheTopmostButtonOnScreen) {
    struct Case {
        const char* why;
        std::vector<std::tuple<std::string, Rect, int>> buttons;
        std::vector<std::string> pressed;
    };
    const Rect r{0, 0, 100, 100};
    const Case cases[] = {
        {"lower depth wins over a later call", {{"Front", r, -1}, {"Back", r, 0}}, {"Front"}},
        {"equal depth: the later call is on top", {{"Under", r, 0}, {"Over", r, 0}}, {"Over"}},
        {"same text twice: only the one on top", {{"Buy", r, 0}, {"Buy", {0, 0, 60, 60}, 0}}, {"Buy"}},
        {"outside every button", {{"Far", {500, 500, 10, 10}, 0}}, {}},
    };
    for (const Case& c : cases) {
        buttons = c.buttons;
        pressed.clear();
        // A click at a point picks its target from the last draw list, which without this frame
        // would still hold the previous case's buttons.
        frame(); // what is on screen
        gui.clickAt({50, 50});
        frame();
        EXPECT_EQ(pressed, c.pressed) << c.why;
        // The list of missed clicks covers just the latest pass, so a miss in one case does not
        // add to the next.
        EXPECT_EQ(gui.missedClicks().size(), c.pressed.empty() ? 1u : 0u) << c.why;
    }
    // Which of two equal buttons took it: the second, drawn on top.
    buttons = {{"Buy", r, 0}, {"Buy", r, 0}};
    frame();
    gui.clickAt({50, 50});
    // Both buttons look alike, so the text cannot tell them apart. The replacement draws the same
    // pair as the frame before and records the loop index instead.
    painter->draw = [&](Gui& g) {
        pressed.clear();
        for (int i = 0; i < 2; ++i)
            if (g.button(r, "Buy")) pressed.push_back(std::to_string(i));
    };
    frame();
    EXPECT_EQ(pressed, (std::vector<std::string>{"1"}));
}

TEST_F(ClickTest, ClickBeforeAnythingWasShownTakesTheFirstButtonUnderThePoint) {
    // A frame with the painter inactive leaves the draw list empty, so the click has no earlier
    // screen to be judged against.
    painter->gameObject().setActive(false);
    frame();
    buttons = {{"A", {0, 0, 100, 100}, 0}, {"B", {0, 0, 100, 100}, -5}};
    painter->gameObject().setActive(true);
    gui.clickAt({10, 10});
    frame();
    // "B" has the lower depth and would win on a screen already shown. Here the first call under
    // the point takes the click, since the pass cannot know what will be drawn later.
    EXPECT_EQ(pressed, (std::vector<std::string>{"A"}));
}

TEST_F(ClickTest, ClicksNoButtonTakesAreDroppedAndListed) {
    buttons = {{"Go", {0, 0, 100, 30}, 0}};
    frame();
    gui.clickButton("Go");
    gui.clickButton("Go"); // one call takes one click
    gui.clickButton("Nowhere");
    frame();
    EXPECT_EQ(pressed, (std::vector<std::string>{"Go"}));
    // The second "Go" and "Nowhere" are the two misses, listed in the order they were queued.
    ASSERT_EQ(gui.missedClicks().size(), 2u);
    EXPECT_NE(gui.missedClicks()[1].find("Nowhere"), std::string::npos);
    EXPECT_TRUE(e.log().contains("hit no button"));
    frame();
    EXPECT_EQ(pressed.size(), 1u) << "a dropped click does not wait for a later pass";
    EXPECT_TRUE(gui.missedClicks().empty());

    guiEnabled = false; // controls react only while the GUI is enabled
    gui.clickButton("Go");
    frame();
    EXPECT_EQ(pressed.size(), 1u);
    // A disabled button is still recorded, but it takes no click.
    EXPECT_FALSE(gui.drawList()[0].enabled);
    EXPECT_EQ(gui.missedClicks().size(), 1u);
}

TEST_F(ClickTest, AClickMadeDuringAPassWaitsForTheNext) {
    buttons = {{"Go", {0, 0, 100, 30}, 0}};
    paint(
        [this](Gui& g) {
            // This painter runs after the one drawing "Go", so its click comes too late for the
            // current pass and is kept rather than dropped. Once "Go" has been pressed, no further
            // clicks are made.
            if (pressed.empty()) g.clickButton("Go");
        },
        "Autopilot");
    frame();
    EXPECT_TRUE(pressed.empty());
    frame();
    EXPECT_EQ(pressed, (std::vector<std::string>{"Go"}));
}

// ---------------------------------------------------------------- text, skins, screens

TEST_F(GuiTest, AnyTextIsRecordedAsGiven) {
    // The third text is given its length, 10, because a plain literal would end at the embedded
    // zero byte.
    const std::string texts[] = {
        "",
        std::string(1 << 20, 'W'),
        std::string("nul\0inside", 10),
        "\xFF\xFE broken \xE2\x88",
        "<size=32><color=yelow>>SPAWN PROTECTION ACTIVE</color></size>",
        "Press \xC2\xB4"
        "F\xC2\xB4 for MORE GUNS!        ",
        "%s %n {0} \\ \" \n\t",
    };
    paint([&](Gui& g) {
        for (const std::string& t : texts) {
            g.label({}, t);
            g.button({0, 0, 10, 10}, t);
        }
    });
    // Matching must compare the full string, past the zero byte, for this button and no other to
    // be clicked.
    gui.clickButton(texts[2]);
    frame();
    ASSERT_EQ(gui.drawList().size(), 2 * std::size(texts));
    for (size_t i = 0; i < std::size(texts); ++i) {
        EXPECT_EQ(gui.drawList()[2 * i].text, texts[i]);
        EXPECT_EQ(gui.drawList()[2 * i + 1].clicked, i == 2);
    }
    // Text i gives a label at index 2 * i and a button at 2 * i + 1, so the button for text 3 is
    // entry 7 and the label for text 4 is entry 8.
    EXPECT_EQ(gui.findText(texts[3], GuiKind::Button), &gui.drawList()[7]);
    EXPECT_EQ(gui.findContaining("SPAWN PROTECTION"), &gui.drawList()[8]);
    EXPECT_EQ(gui.findText("absent"), nullptr);
    EXPECT_EQ(gui.entriesOf(GuiKind::Button).size(), std::size(texts));
}

TEST_F(GuiTest, SkinsAndStylesComeFromData) {
    ComponentRegistry reg;
    reg.add<Looks>();
    ContentLoader loader("/nonexistent-brix-ui-data", reg);
    // Wraps a JSON fragment into a scene with one object "L" carrying a Looks component, attaches
    // whatever roots were built, and returns the loader's verdict with its message in err.
    auto build = [&](const std::string& looks, std::string& err) {
        std::vector<std::unique_ptr<GameObject>> roots;
        bool ok = loader.buildSceneText(
            e, R"({"objects": [{"name": "L", "components": [{"type": "Looks", )" + looks + "}]}]}",
            "gui.json", roots, err);
        for (auto& r : roots)
            e.attach(std::move(r));
        return ok;
    };
    std::string err;
    ASSERT_TRUE(build(
        R"("guiSkin": {"name": "Feed", "font": "Blocky", "box": {"fontSize": 12, "textColor": [1, 1, 0]},
                          "customStyles": [{"name": "Big", "fontSize": 38, "alignment": 4, "background": "bar"}]},
                          "hpStyle": {"alignment": "MiddleCenter", "fixedWidth": 200, "wordWrap": true})",
        err))
        << err;
    Looks* l = e.find("L")->getComponent<Looks>();
    EXPECT_EQ(l->guiSkin.name, "Feed");
    EXPECT_EQ(l->guiSkin.box.name, "box") << "a style keeps its slot name unless the data renames it";
    EXPECT_EQ(l->guiSkin.box.textColor, Color(1, 1, 0));
    EXPECT_EQ(l->guiSkin.button.alignment, TextAnchor::MiddleCenter) << "unset styles keep their defaults";
    const GuiStyle* big = l->guiSkin.find("BIG");
    ASSERT_NE(big, nullptr);
    // An alignment may be given as a number or a name: 4 here and "MiddleCenter" in hpStyle give
    // the same anchor.
    EXPECT_EQ(big->alignment, TextAnchor::MiddleCenter);
    EXPECT_EQ(l->hpStyle.alignment, TextAnchor::MiddleCenter);
    EXPECT_EQ(l->guiSkin.find("nope"), nullptr);

    paint([l](Gui& g) {
        g.setSkin(l->guiSkin);
        g.box({0, 0, 10, 10}, "feed", g.style("big"));
        g.label({5, 5, 1, 1}, "tag", l->hpStyle);
        // A style the skin lacks still yields a usable one that keeps the requested name, so the
        // label is drawn.
        g.label({}, "missing", g.style("Headline"));
    });
    frame();
    frame();
    // The style's background is what the entry reports as its texture.
    EXPECT_EQ(gui.drawList()[0].texture, "bar");
    EXPECT_EQ(gui.drawList()[0].fontSize, 38);
    // fixedWidth replaces the width of 1 with 200; the height has no fixed value and stays 1.
    EXPECT_EQ(gui.drawList()[1].rect, (Rect{5, 5, 200, 1}));
    EXPECT_EQ(gui.drawList()[2].style, "Headline");
    EXPECT_EQ(e.log().countContaining("GUI style 'Headline' is not in skin 'Feed'"), 1u) << "reported once";

    for (const auto& [bad, part] :
         {std::pair{R"("hpStyle": {"alignment": "Centre"})", "unknown text anchor 'Centre'"},
          {R"("hpStyle": {"alignment": 9})", "out of range 0..8"},
          {R"("guiSkin": {"lable": {}})", "field 'guiSkin'"}}) {
        // Bad data must fail the build with a message naming the cause: an unknown anchor name, a
        // number past the range, or a misspelt key inside a skin.
        EXPECT_FALSE(build(bad, err)) << bad;
        EXPECT_NE(err.find(part), std::string::npos) << err;
    }
}

TEST(GuiEngineTest, EachClientProgramHasItsOwnGuiAndScreen) {
    Engine a, b;
    UiSystem& sa = installUi(a);
    EXPECT_EQ(&installUi(a), &sa) << "installing twice keeps one system";
    EXPECT_EQ(&Gui::of(a), &sa.gui());
    EXPECT_NE(&Gui::of(a), &Gui::of(b)) << "first use installs the system of that engine";
    a.createObject("P")->addComponent<Painter>()->draw = [](Gui& g) { g.label({}, "only in a"); };
    // Engine b has no painter, so this click must be missed there and leave no trace in a.
    Gui::of(b).clickButton("x");
    a.tick(0.02f);
    b.tick(0.02f);
    EXPECT_EQ(Gui::of(a).drawList().size(), 1u);
    EXPECT_TRUE(Gui::of(b).drawList().empty());
    EXPECT_EQ(Gui::of(a).missedClicks().size(), 0u);
    EXPECT_EQ(Gui::of(b).missedClicks().size(), 1u);

    Screen& s = Screen::of(a);
    EXPECT_EQ(s.width(), 1280);
    EXPECT_EQ(s.height(), 720);
    s.setResolution(800, -5, true);
    // A height below one is raised to 1 instead of being refused.
    EXPECT_EQ(s.height(), 1);
    EXPECT_TRUE(s.fullScreen());
    EXPECT_EQ(Screen::of(b).width(), 1280);
    s.setResolutions({});
    // An empty list still leaves one resolution to choose from.
    ASSERT_EQ(s.resolutions().size(), 1u);
    s.setResolutions({{1920, 1080}, {640, 480}, {1280, 720}});
    // The list is sorted on the way in, smallest first, although 1920x1080 was given first.
    EXPECT_EQ(s.resolutions().front(), (Resolution{640, 480}));
}

} // namespace
} // namespace brix
