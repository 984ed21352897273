// The name tag over a body: the name lifted with distance (at most 50 pixels), the health bar's
// colour by the health left, nothing behind the camera, and the variant without the bar.
#include "match/DrawPlayerName.h"
#include "platform/render/Camera.h"
#include "platform/ui/Gui.h"
#include "platform/ui/Screen.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

namespace brix::test {
namespace {

// One client with a camera and a single named body, which is enough to draw a tag. The pointers
// stay null until make has loaded the scene, so each test calls it first.
struct NameTag : ::testing::Test {
    Harness h;
    GameObject* body = nullptr;
    PlayerDamage* health = nullptr;
    // The component's type is spliced into the scene text, so both variants of the tag run in the
    // same scene. The eye stands at the origin, 1.6 high, and the body 5 in front of it with the
    // anchor at 2.2.
    void make(const char* type) {
        ASSERT_TRUE(h.addSceneText(0, std::string(R"({"objects": [
          {"name": "Eye", "tag": "MainCamera", "position": [0, 1.6, 0], "components": [{"type": "Camera"}]},
          {"name": "P7", "position": [0, 0, 5], "components": [
            {"type": "PlayerDamage", "hp": 100},
            {"type": ")") + type + R"(", "positionDisplay": "P7/Head", "hpLine": "HUD/HpLine",
             "guiSKin": {"label": {"fontSize": 18}}}],
           "children": [{"name": "Head", "position": [0, 2.2, 0]}]}]})"));
        body = h.find(0, "P7");
        health = body->getComponent<PlayerDamage>();
        h.step(2);
    }
    // The draw list holds everything the GUI drew in the last frame, so the tag's entries are
    // picked out by their depth. They keep their drawing order: name, frame, fill.
    std::vector<GuiEntry> tag() {
        std::vector<GuiEntry> out;
        for (const GuiEntry& e : Gui::of(h.engine(0)).drawList())
            if (e.depth == DrawPlayerName::kDepth) out.push_back(e);
        return out;
    }
    Vec3 anchorOnScreen() {
        return Camera::main(h.engine(0))->worldToScreenPoint(h.find(0, "P7/Head")->transform().position());
    }
};

TEST_F(NameTag, TheNameSitsOverTheAnchorLiftedByDistanceUpToFiftyPixels) {
    make("DrawPlayerName");
    // The lift is 3 pixels per unit of distance with a cap: 5 gives 15, 10 gives 30, and 40 would
    // give 120 but stops at 50.
    struct Case {
        float distance, lift;
    } const cases[] = {{5.0f, 15.0f}, {10.0f, 30.0f}, {40.0f, 50.0f}};
    const float H = float(Screen::of(h.engine(0)).height());
    for (const Case& c : cases) {
        body->transform().setPosition({0, 0, c.distance});
        h.step();
        std::vector<GuiEntry> t = tag();
        ASSERT_EQ(t.size(), 3u) << c.distance;
        Vec3 s = anchorOnScreen();
        // The z of a screen point is its distance in front of the camera, which here equals the
        // body's z because the eye is at zero.
        ASSERT_NEAR(s.z, c.distance, 1e-3f);
        EXPECT_EQ(t[0].kind, GuiKind::Label);
        EXPECT_EQ(t[0].text, "P7");
        EXPECT_NEAR(t[0].rect.x, s.x - 100.0f, 1e-3f);
        // Screen points count from the bottom and GUI rectangles from the top, hence H minus y. At
        // a distance of 5 the label starts 5 + 15 = 20 pixels above the anchor.
        EXPECT_NEAR(t[0].rect.y, H - s.y - 5.0f - c.lift, 1e-3f) << c.distance;
        EXPECT_EQ(t[0].rect.width, 200.0f);
        EXPECT_EQ(t[0].rect.height, 30.0f);
        EXPECT_EQ(t[0].color, DrawPlayerName::kTint);
        EXPECT_EQ(t[0].textColor, Color::white());
        EXPECT_EQ(t[0].alignment, TextAnchor::MiddleCenter);
        EXPECT_EQ(t[0].fontSize, 18) << "the skin's label size";
        // This is 30 below the top of the label, exactly its height, so the bar begins where the
        // name ends and rises with it.
        EXPECT_NEAR(t[1].rect.y, H - s.y + 25.0f - c.lift, 1e-3f);
    }
    // The tag follows the body's name (the owner's nickname).
    body->setName("P7 renamed");
    h.step();
    EXPECT_EQ(tag()[0].text, "P7 renamed");
}

TEST_F(NameTag, TheBarShowsTheHealthLeftInItsColour) {
    make("DrawPlayerName");
    // The pairs sit on both sides of each limit: above 60 is green, above 30 up to and including
    // 60 is yellow, and 30 or less is red.
    struct Case {
        float hp;
        Color color;
    } const cases[] = {{100, Color::green()}, {61, Color::green()}, {60, Color::yellow()},
                       {31, Color::yellow()}, {30, Color::red()},   {1, Color::red()}};
    for (const Case& c : cases) {
        // Set directly instead of by dealing damage, so only the display is under test.
        health->currentHp = c.hp;
        h.step();
        std::vector<GuiEntry> t = tag();
        ASSERT_EQ(t.size(), 3u);
        EXPECT_EQ(t[1].kind, GuiKind::Box);
        EXPECT_EQ(t[1].color, c.color) << c.hp;
        EXPECT_FLOAT_EQ(t[1].rect.width, 100.0f) << "the frame is the full health";
        EXPECT_NEAR(t[1].rect.x, anchorOnScreen().x - 50.0f, 1e-3f);
        EXPECT_EQ(t[2].kind, GuiKind::Texture);
        EXPECT_EQ(t[2].color, c.color) << c.hp;
        // One pixel for each point of health: at 30 the fill covers 30 of the frame's 100 pixels,
        // starting from the same left edge.
        EXPECT_FLOAT_EQ(t[2].rect.width, c.hp) << "the fill is the health left";
        EXPECT_EQ(t[2].rect.x, t[1].rect.x);
    }
}

TEST_F(NameTag, NothingIsDrawnForAnAnchorBehindTheCamera) {
    make("DrawPlayerName");
    body->transform().setPosition({0, 0, -5});
    h.step();
    EXPECT_TRUE(tag().empty());
    h.find(0, "Eye")->setActive(false); // no main camera at all
    // The body is moved back into view, so only the missing camera can explain the empty result.
    body->transform().setPosition({0, 0, 5});
    h.step();
    EXPECT_TRUE(tag().empty());
}

TEST_F(NameTag, TheOtherTagDrawsTheNameWithoutTheBar) {
    make("DrawPlayerName1");
    std::vector<GuiEntry> t = tag();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].text, "P7");
    // The body still stands at 5, so the lift is 15 and the name has the same height as in the
    // variant with the bar.
    EXPECT_NEAR(t[0].rect.y, float(Screen::of(h.engine(0)).height()) - anchorOnScreen().y - 5.0f - 15.0f,
                1e-3f);
}

} // namespace
} // namespace brix::test
