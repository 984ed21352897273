// A person's presses, drags, wheel and typing on the widgets as laid out: what each widget
// takes, and the immediate-mode GUI's buttons under the retained widgets.
#include "platform/core/Engine.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Gui.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "platform/window/UiPointer.h"

#include <gtest/gtest.h>

#include "WindowTestSupport.h"

namespace brix::test {

// Draws one immediate-mode button and counts the passes in which it was clicked.
class GuiButtonDrawer : public Component {
public:
    int clicks = 0;
    // Gui's button() draws and answers in the same call. A press therefore counts only when a
    // later tick runs this method again.
    void onGUI() override {
        if (Gui::of(engine()).button({600, 600, 100, 30}, "OK")) ++clicks;
    }
};

namespace {

using window::UiLayout;
using window::UiPointer;

struct UiPointerTest : ::testing::Test {
    Engine engine;
    FixedMetrics metrics;
    UiLayout layout{metrics};
    UiPointer pointer;
    GameObject* panel = nullptr;

    // The UI is installed before the first widget exists, and the tests then hang their widgets
    // under the panel.
    UiPointerTest() {
        installUi(engine);
        panel = engine.createObject("Panel");
    }
    // Builds the layout anew before it measures, so the point fits the widgets as they are now.
    // The click that follows relies on this build, as click() makes none.
    Vec2 centre(const Component* c) {
        layout.build(engine, {1280, 720}, {});
        const auto r = layout.rectOf(c);
        EXPECT_TRUE(r.has_value());
        return r ? r->center() : Vec2{};
    }
    // Works on the layout as last built. After a change that moves, opens or closes widgets, build
    // again first.
    void click(Vec2 p) {
        pointer.press(engine, layout, p);
        pointer.release(layout, p);
    }
};

TEST_F(UiPointerTest, AButtonClicksWhenPressedAndReleasedOverIt) {
    Button* b = button(*engine.createObject("Go", panel), "Go");
    int clicks = 0;
    b->onClick.addListener([&] { ++clicks; });
    const Vec2 at = centre(b);

    click(at);
    EXPECT_EQ(clicks, 1);
    pointer.press(engine, layout, at);
    // 500 pixels to the right is well off the button, so the press is given up when it is
    // released.
    pointer.release(layout, {at.x + 500, at.y});
    EXPECT_EQ(clicks, 1) << "let go elsewhere: no click";
    // The layout is not rebuilt after this, so the refusal must come from the button's state at
    // the time of the press and not from a missing hit area.
    b->interactable = false;
    click(at);
    EXPECT_EQ(clicks, 1) << "a button that takes no press";
}

TEST_F(UiPointerTest, AFocusedFieldTakesTypingUntilTheEditEnds) {
    InputField* f = engine.createObject("PlayerName", panel)->addComponent<InputField>();
    f->setText("Ab\xc3\xa9"); // "Abé": the last character is two bytes
    std::vector<std::string> ended;
    f->onEndEdit.addListener([&](const std::string& t) { ended.push_back(t); });
    Button* other = button(*engine.createObject("Other", panel), "Other");

    // Typing without a focused field must be dropped. The pointer does not pick a field by itself.
    pointer.text("x");
    EXPECT_EQ(f->text(), "Ab\xc3\xa9") << "no field has the focus yet";
    click(centre(f));
    EXPECT_TRUE(pointer.typing());
    // Both bytes of the last character must go. Taking one would leave a broken UTF-8 sequence
    // behind "Ab".
    pointer.key(Key::Backspace);
    EXPECT_EQ(f->text(), "Ab") << "Backspace takes a whole character";
    pointer.text("c");
    pointer.key(Key::Return);
    EXPECT_EQ(f->text(), "Abc");
    EXPECT_EQ(ended, std::vector<std::string>{"Abc"});
    EXPECT_FALSE(pointer.typing());

    // The second edit changes nothing, yet its end is reported too, which makes two entries in
    // ended.
    click(centre(f));
    click(centre(other));
    EXPECT_FALSE(pointer.typing()) << "a press elsewhere ends the edit";
    EXPECT_EQ(ended.size(), 2u);
}

TEST_F(UiPointerTest, ChoicesSlidersAndTogglesTakeTheirPresses) {
    GameObject* d = engine.createObject("Quality", panel);
    Dropdown* dd = d->addComponent<Dropdown>();
    dd->addOptions({"Low", "Medium", "High"});
    Slider* s = engine.createObject("Volume", panel)->addComponent<Slider>();
    s->setMaxValue(10);
    Toggle* t = engine.createObject("Fog", panel)->addComponent<Toggle>();
    text(t->gameObject(), "Fog", 14);

    click(centre(dd));
    EXPECT_TRUE(dd->isExpanded());
    // The open list's rows exist for the pointer only after a build that sees the dropdown
    // expanded.
    layout.build(engine, {1280, 720}, {});
    const Rect r = *layout.rectOf(dd);
    // Rows are 26 high and start at the control's lower edge: 26 * 2 skips two of them and 13 goes
    // to the middle of the third, which has index 2. A different row height in the layout has to
    // be followed here.
    const Vec2 third{r.x + 10, r.y + r.height + 26 * 2 + 13}; // the third row of the open list
    click(third);
    EXPECT_EQ(dd->value(), 2);
    EXPECT_FALSE(dd->isExpanded());

    // Built again because the last layout still has the list open, and its rows could lie over the
    // slider.
    layout.build(engine, {1280, 720}, {});
    const Rect sr = *layout.rectOf(s);
    pointer.press(engine, layout, {sr.x + sr.width * 0.75f, sr.center().y});
    // The press alone sets the value, before any drag: three quarters of the way from 0 to 10 is
    // 7.5.
    EXPECT_FLOAT_EQ(s->value(), 7.5f);
    pointer.move({sr.x + sr.width * 0.25f, sr.center().y});
    pointer.release(layout, {sr.x + sr.width * 0.25f, sr.center().y});
    EXPECT_FLOAT_EQ(s->value(), 2.5f) << "a drag moves the value";

    click(centre(t));
    EXPECT_TRUE(t->isOn());
}

TEST_F(UiPointerTest, TheWheelScrollsTheViewUnderThePointer) {
    GameObject* list = engine.createObject("List", panel);
    list->addComponent<UiRect>()->size = {300, 100};
    ScrollRect* v = list->addComponent<ScrollRect>();
    GameObject* content = engine.createObject("Content", list);
    v->content = content;
    for (int i = 0; i < 10; ++i)
        engine.createObject("Entry", content)->addComponent<UiRect>()->size = {280, 40};
    const Vec2 over = centre(v);
    // The answer false tells the caller that no view took the wheel, and the scroll position stays
    // at 1, the top.
    EXPECT_FALSE(pointer.wheel(layout, {1200, 700}, -1)) << "nothing to scroll there";
    EXPECT_FLOAT_EQ(v->verticalNormalizedPosition(), 1.0f);
    EXPECT_TRUE(pointer.wheel(layout, over, -1));
    const float once = v->verticalNormalizedPosition();
    EXPECT_LT(once, 1.0f);
    // A hundred more turns reach the end whatever one turn is worth, so the check is about
    // stopping at 0 and not about the step.
    for (int i = 0; i < 100; ++i)
        pointer.wheel(layout, over, -1);
    EXPECT_FLOAT_EQ(v->verticalNormalizedPosition(), 0.0f) << "it stops at the bottom";
}

TEST_F(UiPointerTest, APressOnNoWidgetGoesToTheImmediateModeGui) {
    auto* drawer = engine.createObject("Feed")->addComponent<GuiButtonDrawer>();
    // The immediate-mode GUI learns where its button is only by running the drawer. Without this
    // tick the press below would find nothing there.
    engine.tick(0.02f); // one pass draws the button
    layout.build(engine, {1280, 720}, {});
    // The middle of the drawer's button, {600, 600, 100, 30}. The true says the GUI claims the
    // press, but the click is counted in the next tick's pass.
    EXPECT_TRUE(pointer.press(engine, layout, {650, 615}));
    engine.tick(0.02f);
    EXPECT_EQ(drawer->clicks, 1);
    EXPECT_FALSE(pointer.press(engine, layout, {100, 650})) << "nothing there: the game sees the press";
    // One more pass shows that the missed press was not kept and that the earlier click is not
    // counted again.
    engine.tick(0.02f);
    EXPECT_EQ(drawer->clicks, 1);
}

} // namespace
} // namespace brix::test
