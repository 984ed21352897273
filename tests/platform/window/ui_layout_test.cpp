// Where the retained widgets land on screen and what is painted for them: places from
// transforms (scaled, text anchored by its alignment), flows in columns and rows, wrapping at
// the bottom, scroll views and their clip, labels inside their controls.
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"
#include "platform/window/UiLayout.h"

#include <gtest/gtest.h>

#include "WindowTestSupport.h"

namespace brix::test {
namespace {

using window::HitKind;
using window::PaintKind;
using window::UiLayout;
using window::UiPaint;

// FixedMetrics makes text widths computable without a font: "100" at size 24 is 0.5 * 24 * 3 = 36
// wide. The metrics are declared before the layout because members are built in that order and the
// layout is constructed from them.
struct UiLayoutTest : ::testing::Test {
    Engine engine;
    FixedMetrics metrics;
    UiLayout layout{metrics};

    // Gives the first painted text that matches exactly, or null. Texts looked up this way should
    // be unique within a test, and the pointer should not be used after the next build, which
    // makes the paints anew.
    const UiPaint* paintOf(std::string_view text) const {
        for (const UiPaint& p : layout.paints())
            if (p.kind == PaintKind::Text && p.text == text) return &p;
        return nullptr;
    }
    // ASSERT cannot be used in a function that returns a value. A widget without a place is
    // therefore reported by EXPECT, and the test goes on with an empty rectangle instead of
    // reading an empty optional.
    Rect rectOf(const Component* c) const {
        auto r = layout.rectOf(c);
        EXPECT_TRUE(r.has_value());
        return r.value_or(Rect{});
    }
};

// Places are given in units of a 1280 x 720 screen and grow with the real one. At 1920 x 1080 the
// place {20, 680} becomes {30, 1020} and the font size 24 becomes 36.
TEST_F(UiLayoutTest, PlacedObjectsFollowTheScreenAndTextsTheirAlignment) {
    GameObject* hud = engine.createObject("HUD");
    GameObject* health = engine.createObject("Health", hud);
    health->transform().setLocalPosition({20, 680, 0});
    text(*health, "100", 24);
    GameObject* win = engine.createObject("Victory", hud);
    win->transform().setLocalPosition({640, 300, 0});
    text(*win, "VICTORY", 48, TextAnchor::MiddleCenter);

    struct Case {
        Vec2 screen;
        float k; // the screen's scale against 1280 x 720
    };
    // Both screens have the same shape, so one factor holds across and down: 1920 / 1280 = 1080 /
    // 720 = 1.5.
    for (const Case c : {Case{{1280, 720}, 1.0f}, Case{{1920, 1080}, 1.5f}}) {
        layout.build(engine, c.screen, {});
        const UiPaint* hp = paintOf("100");
        ASSERT_NE(hp, nullptr);
        EXPECT_FLOAT_EQ(hp->rect.x, 20 * c.k);
        EXPECT_FLOAT_EQ(hp->rect.y, 680 * c.k);
        EXPECT_FLOAT_EQ(hp->size, 24 * c.k);
        const UiPaint* v = paintOf("VICTORY");
        ASSERT_NE(v, nullptr);
        // Comparing centres keeps the check free of the text's width, which would move the left
        // edge.
        EXPECT_FLOAT_EQ(v->rect.x + v->rect.width / 2, 640 * c.k) << "a centred text is centred on its place";
        EXPECT_FLOAT_EQ(v->rect.y + v->rect.height / 2, 300 * c.k);
    }
}

// None of these objects is given a position, so the layout has to place them, in the order in
// which they were created.
TEST_F(UiLayoutTest, UnplacedChildrenFlowInAColumnAndSteppersInARow) {
    GameObject* panel = engine.createObject("Panel");
    text(*engine.createObject("Title", panel), "Create", 24);
    GameObject* row = engine.createObject("PlayersRow", panel);
    Button* left = button(*engine.createObject("Left", row), "<");
    text(*engine.createObject("Value", row), "8", 14);
    Button* right = button(*engine.createObject("Right", row), ">");
    Button* go = button(*engine.createObject("Continue", panel), "Continue");
    InputField* name = engine.createObject("RoomName", panel)->addComponent<InputField>();

    layout.build(engine, {1280, 720}, {});
    const UiPaint* title = paintOf("Create");
    ASSERT_NE(title, nullptr);
    EXPECT_FLOAT_EQ(title->rect.x, 20) << "a root's flow starts at the margin";
    EXPECT_FLOAT_EQ(title->rect.y, 20);
    const Rect l = rectOf(left), r = rectOf(right), c = rectOf(go), n = rectOf(name);
    // The slack of 0.01 lets the row touch the title's lower edge in spite of rounding, but not
    // overlap it.
    EXPECT_GT(l.y, title->rect.y + title->rect.height - 0.01f) << "the row comes below the title";
    EXPECT_FLOAT_EQ(r.y, l.y) << "a stepper's parts stand in a row";
    EXPECT_GT(r.x, l.x + l.width);
    EXPECT_LT(l.width, c.width) << "a one-glyph button is narrow";
    EXPECT_GE(c.y, l.y + l.height) << "the next child of the column comes below the row";
    EXPECT_GE(n.y, c.y + c.height);
    // The row runs sideways only within itself. The column's later children are back at the left
    // margin.
    EXPECT_FLOAT_EQ(n.x, 20);
}

TEST_F(UiLayoutTest, AColumnThatReachesTheBottomGoesOnInANewColumn) {
    GameObject* panel = engine.createObject("Panel");
    std::vector<Button*> buttons;
    // Thirty buttons on 720 pixels would have to take no more than 24 pixels each, gap included,
    // to fit in one column. If buttons ever became that flat, nothing would wrap and the test
    // would need more of them.
    for (int i = 0; i < 30; ++i)
        buttons.push_back(
            button(*engine.createObject("B" + std::to_string(i), panel), "Button " + std::to_string(i)));
    layout.build(engine, {1280, 720}, {});
    const Rect first = rectOf(buttons.front());
    bool wrapped = false;
    for (Button* b : buttons) {
        const Rect r = rectOf(b);
        EXPECT_LE(r.y + r.height, 720.0f) << "nothing is placed below the screen";
        // Only a button that starts beyond the first one's right edge counts as wrapped, so a
        // small sideways shift does not pass for a new column.
        if (r.x > first.x + first.width) {
            wrapped = true;
            EXPECT_GE(r.y, first.y - 0.01f);
        }
    }
    EXPECT_TRUE(wrapped);
    // If every button after the break opened its own column, the last two would differ in x. The
    // check needs both in the same column, so the number of buttons must not put a break right
    // before the last one.
    EXPECT_FLOAT_EQ(rectOf(buttons.back()).x, rectOf(buttons[buttons.size() - 2]).x)
        << "a new column stays a column";
}

TEST_F(UiLayoutTest, AScrollViewClipsItsContentAndMovesItByItsPosition) {
    GameObject* list = engine.createObject("ServerList");
    // The view is 100 high and the six entries of 40 need at least 240, so there is something to
    // scroll.
    list->addComponent<UiRect>()->size = {300, 100};
    ScrollRect* view = list->addComponent<ScrollRect>();
    GameObject* content = engine.createObject("Content", list);
    view->content = content;
    std::vector<Button*> entries;
    for (int i = 0; i < 6; ++i) {
        GameObject* e = engine.createObject("Entry", content);
        e->addComponent<UiRect>()->size = {280, 40};
        entries.push_back(e->addComponent<Button>());
    }

    layout.build(engine, {1280, 720}, {});
    const Rect v = rectOf(view), top = rectOf(entries[0]);
    // The content begins 4 pixels inside the view's upper edge.
    EXPECT_NEAR(top.y, v.y + 4, 0.01f) << "at the top the first entry shows first";
    // The hit belongs to the layout as built just now, so it is asked for again after the second
    // build.
    const window::UiHit* h = layout.hitAt({top.x + 5, top.y + 5});
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->widget.getBase(), entries[0]);
    const Rect last = rectOf(entries.back());
    EXPECT_GT(last.y, v.y + v.height);
    // The last entry still has a rectangle below the view, and the point lies inside it. A miss
    // here therefore comes from the clipping, not from a missing place. Hitting nothing or some
    // other widget are both fine.
    h = layout.hitAt({last.x + 5, last.y + 5});
    EXPECT_TRUE(!h || h->widget.getBase() != entries.back()) << "an entry outside the view cannot be hit";

    // 1 is the top and 0 the bottom. The new position shows in the rectangles only after another
    // build.
    view->setVerticalNormalizedPosition(0); // scrolled to the bottom
    layout.build(engine, {1280, 720}, {});
    const Rect bottom = rectOf(entries.back());
    EXPECT_LE(bottom.y + bottom.height, v.y + v.height + 0.01f);
    // Together with the line above, this pins the last entry's lower edge to the final 10 pixels
    // of the view, so scrolling too far fails as well as too little.
    EXPECT_GT(bottom.y + bottom.height, v.y + v.height - 10);
    h = layout.hitAt({bottom.x + 5, bottom.y + 5});
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->widget.getBase(), entries.back());
    bool clipped = false;
    // The clip must equal the rectangle taken before scrolling, so this also shows that the view
    // itself stays put while its content moves.
    for (const UiPaint& p : layout.paints())
        if (p.kind == PaintKind::PushClip && p.rect == v) clipped = true;
    EXPECT_TRUE(clipped);
}

TEST_F(UiLayoutTest, LabelsArePaintedInsideTheirControlsOnly) {
    GameObject* join = engine.createObject("JoinTeam1");
    join->transform().setLocalPosition({340, 120, 0});
    Button* b = join->addComponent<Button>();
    text(*engine.createObject("Label", join), "Team_1(0)", 14, TextAnchor::MiddleCenter);
    b->interactable = false;

    layout.build(engine, {1280, 720}, {});
    // Counts every painted text, because paintOf() stops at the first match and would not notice a
    // label painted twice, once in the button and once as a child of its own.
    int texts = 0;
    for (const UiPaint& p : layout.paints())
        texts += p.kind == PaintKind::Text;
    EXPECT_EQ(texts, 1);
    const UiPaint* label = paintOf("Team_1(0)");
    ASSERT_NE(label, nullptr);
    // The label's paint gets the button's whole rectangle, not one cut to the text, so its
    // alignment works within the button.
    EXPECT_EQ(label->rect, rectOf(b));
    EXPECT_LT(label->color.a, 1.0f) << "the label of a button that takes no press is dimmed";
    EXPECT_FLOAT_EQ(rectOf(b).x, 340);
}

// Covers two ways of being hidden: an inactive object with all it carries, and a disabled
// component on an active object.
TEST_F(UiLayoutTest, HiddenWidgetsTakeNoPlace) {
    GameObject* panel = engine.createObject("Panel");
    GameObject* off = engine.createObject("Off", panel);
    button(*off, "Hidden");
    off->setActive(false);
    Text* quiet = text(*engine.createObject("Quiet", panel), "disabled", 14);
    quiet->setEnabled(false);
    Button* shown = button(*engine.createObject("Shown", panel), "Shown");
    layout.build(engine, {1280, 720}, {});
    // 20 is the margin where a root's flow begins, so neither hidden widget has left a gap above.
    EXPECT_FLOAT_EQ(rectOf(shown).y, 20) << "the first widget that shows sits at the top";
    EXPECT_EQ(paintOf("Hidden"), nullptr);
    EXPECT_EQ(paintOf("disabled"), nullptr);
    EXPECT_EQ(layout.hits().size(), 1u);
    EXPECT_EQ(layout.hits()[0].kind, HitKind::Button);
}

} // namespace
} // namespace brix::test
