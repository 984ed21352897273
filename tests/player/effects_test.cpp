// The screen effects of the local player: the blood overlay, the self-hiding hit marker, the
// floating label over a bot, and slow motion.
#include "ViewFixture.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Gui.h"
#include "player/DisableHitTexture.h"
#include "player/FloatingImage.h"
#include "player/SlowMotionEffect.h"
#include "player/r_BloodyScreen.h"

namespace brix::test {
namespace {

// Each test loads a small JSON scene into a Harness, drives it frame by frame and reads the result
// from the components. Waiting a few frames after loading gives the components time to start
// before their values are checked. The timing checks rest on a frame of 0.02 s, so a limit is
// tested a little before and a little after it, not on the exact frame. The label tests share a
// fixture, and the others build their own world.
const char* const kOverlay = R"({"objects": [{"name": "Blood", "components": [
    {"type": "RawImage", "color": [0.8, 0, 0, 0]}, {"type": "r_BloodyScreen", "m_BloodyScreen": "Blood"}]}]})";

// The fade runs at 1 per second, and a hit sets the opacity to 1 instead of adding to it. At the
// second hit about 0.5 is left; one frame later the value is 1 - 0.02 = 0.98, where adding would
// have given about 1.48.
TEST(BloodOverlay, AHitShowsItFullyAndItFadesOverOneSecondFromTheLastHit) {
    Harness::Options two;
    // The second client is never hit. It is there to show that the instance lookup goes by engine
    // and that a hit on one overlay leaves the other clear.
    two.clients = 2;
    Harness h(two);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(h.addSceneText(i, kOverlay));
    h.step();
    r_BloodyScreen* blood = r_BloodyScreen::instance(h.engine(0));
    ASSERT_NE(blood, nullptr);
    const RawImage* image = h.component<RawImage>(0, "Blood");
    const RawImage* other = h.component<RawImage>(1, "Blood");
    EXPECT_FLOAT_EQ(image->color.a, 0.0f);

    blood->OnHit();
    h.stepSeconds(0.5);
    EXPECT_NEAR(image->color.a, 0.5f, 0.03f);
    blood->OnHit(); // a second hit half a second later
    h.step();
    EXPECT_NEAR(image->color.a, 0.98f, 1e-3f);
    EXPECT_FLOAT_EQ(image->color.r, 0.8f) << "only the opacity changes";
    // From 0.98 this leaves about 0.04, still visible. The next 0.06 s would carry the value to
    // about -0.02, so the zero expected after it also proves the clamp.
    h.stepSeconds(0.94);
    EXPECT_GT(image->color.a, 0.0f);
    h.stepSeconds(0.06);
    EXPECT_FLOAT_EQ(image->color.a, 0.0f);
    h.step(3);
    EXPECT_FLOAT_EQ(blood->m_Alpha, 0.0f) << "a fade that overshoots settles at zero";
    EXPECT_FLOAT_EQ(other->color.a, 0.0f) << "each client program has its own overlay";

    // A newer overlay takes the place of the older.
    ASSERT_TRUE(h.addSceneText(0, kOverlay));
    h.step();
    EXPECT_NE(r_BloodyScreen::instance(h.engine(0)), nullptr);
    EXPECT_EQ(h.engine(0).findObjectsOfType<r_BloodyScreen>().size(), 1u);
}

// The marker is used over and over, so its count has to start from zero each time it is activated
// from hidden. The second round would fail if time from the first were carried over.
TEST(HitMarker, ItHidesAFifthOfASecondAfterItWasShownEvenWhenShownAgainMeanwhile) {
    Harness h;
    ASSERT_TRUE(h.addSceneText(0, R"({"objects": [{"name": "HitMarker", "active": false, "components": [
        {"type": "Image"}, {"type": "DisableHitTexture"}]}]})"));
    h.step();
    GameObject* marker = nullptr;
    // The marker starts inactive, so it is picked out by name while walking over the engine's
    // objects.
    h.engine(0).forEachObject([&](GameObject& o) {
        if (o.name() == "HitMarker") marker = &o;
    });
    ASSERT_NE(marker, nullptr);
    EXPECT_FLOAT_EQ(marker->getComponent<DisableHitTexture>()->lifeTime, 0.2f);
    for (int round = 0; round < 2; ++round) {
        marker->setActive(true);
        h.stepSeconds(0.1);
        marker->setActive(true); // shown again while shown: the count goes on
        h.stepSeconds(0.08);
        EXPECT_TRUE(marker->activeSelf()) << "round " << round;
        // The checks fall at 0.18 s and 0.22 s after the first activation, on both sides of the
        // 0.2 s lifetime. Had the second setActive restarted the count, only 0.12 s would have
        // passed here and the marker would still be up.
        h.stepSeconds(0.04);
        EXPECT_FALSE(marker->activeSelf()) << "round " << round;
        h.stepSeconds(0.5);
    }
}

// A bot with a name label, the local player and its view, and a wall that can stand between.
struct BotLabel : ::testing::Test {
    Harness h;
    GameObject *bot, *label, *name, *wall, *player;
    FloatingImage* floating;
    void SetUp() override {
        ASSERT_TRUE(h.addSceneText(0, R"({"objects": [
          {"name": "Canvas"},
          {"name": "Me", "tag": "Player", "components": [{"type": "CharacterController", "center": [0, 1, 0]}]},
          {"name": "Eye", "tag": "MainCamera", "position": [0, 1.6, 0], "components": [{"type": "Camera"}]},
          {"name": "Wall", "active": false, "position": [0, 1.5, 5], "scale": [4, 3, 0.3], "components": [{"type": "BoxCollider"}]},
          {"name": "Bot", "position": [0, 0, 10], "components": [{"type": "BoxCollider", "center": [0, 1, 0], "size": [1, 2, 1]}],
           "children": [
            {"name": "Label", "components": [{"type": "Image"},
              {"type": "FloatingImage", "anchorGo": "Bot", "offset": [0, 2.5, 0], "DontShowWhenBlocked": true,
               "botName": "Bot/Label/Name"}],
             "children": [{"name": "Name", "components": [{"type": "Text"}]}]}]}]})"));
        // The objects are looked up before the first frame because the label moves from the bot to
        // the canvas once it runs, after which the path Bot/Label no longer describes it. The
        // pointers stay good across the move.
        bot = h.find(0, "Bot");
        label = h.find(0, "Bot/Label");
        name = h.find(0, "Bot/Label/Name");
        wall = nullptr;
        h.engine(0).forEachObject([&](GameObject& o) {
            if (o.name() == "Wall") wall = &o;
        });
        player = h.find(0, "Me");
        floating = label->getComponent<FloatingImage>();
        h.step(2);
    }
    // The label stays active while hidden: its image goes transparent and the name object is
    // switched off. A half-done change satisfies neither shown() nor hidden(), so the two are not
    // opposites.
    bool shown() const { return label->getComponent<Image>()->color.a == 1.0f && name->activeSelf(); }
    bool hidden() const { return label->getComponent<Image>()->color.a == 0.0f && !name->activeSelf(); }
};

TEST_F(BotLabel, ItSitsOverTheBotOnScreenUnderTheCanvasAndNamesTheBot) {
    EXPECT_EQ(label->parent(), h.find(0, "Canvas"));
    const std::string& text = name->getComponent<Text>()->text;
    // The text is "Bot " and one digit from 1 to 8. The digit is not fixed, so only its range is
    // checked; the size is asserted first because text[4] is read below.
    ASSERT_EQ(text.size(), 5u);
    EXPECT_EQ(text.substr(0, 4), "Bot ");
    EXPECT_GE(text[4], '1');
    EXPECT_LE(text[4], '8');
    EXPECT_TRUE(shown());
    const Camera* cam = Camera::main(h.engine(0));
    // This is the bot's position (0, 0, 10) plus the label's offset (0, 2.5, 0). The camera counts
    // y up from the bottom, hence the flip by the screen height of 720 below.
    Vec3 s = cam->worldToScreenPoint({0, 2.5f, 10});
    Vec3 at = label->transform().position();
    EXPECT_NEAR(at.x, s.x, 1e-3f);
    EXPECT_NEAR(at.y, 720.0f - s.y, 1e-3f) << "UI positions run down from the top";
    // The bot moves: the label follows in the same frame.
    bot->transform().setPosition({3, 0, 10});
    h.step();
    EXPECT_NEAR(label->transform().position().x, cam->worldToScreenPoint({3, 2.5f, 10}).x, 1e-3f);
}

TEST_F(BotLabel, BehindAWallOrOutOfViewItHidesUnlessBlockingDoesNotMatter) {
    // The wall is centred at z 5, halfway between the eye and the bot, and spans y 0 to 3. The
    // line from the eye at 1.6 to the label's point at 2.5 crosses it at about 2.05.
    wall->setActive(true);
    h.step();
    EXPECT_TRUE(hidden()) << "behind the wall";
    floating->DontShowWhenBlocked = false;
    h.step();
    EXPECT_TRUE(shown()) << "in view, wall or not";
    wall->setActive(false);
    bot->transform().setPosition({0, 0, -10}); // behind the camera
    h.step();
    EXPECT_TRUE(hidden()) << "out of view";
    floating->DontShowWhenBlocked = true;
    h.step();
    EXPECT_TRUE(hidden()) << "out of view, with the blocking test";
    bot->transform().setPosition({0, 0, 10});
    h.step();
    EXPECT_TRUE(shown());
}

TEST_F(BotLabel, ItGoesInTheFrameAfterItsBotIsGone) {
    // By now the label hangs under the canvas, so destroying the bot does not take it along as a
    // child. It has to notice the lost anchor itself, which it can do only in the frame after the
    // bot is gone.
    ObjectRef l = label->ref();
    h.engine(0).destroy(bot);
    h.step(); // the bot goes at the end of this frame
    EXPECT_TRUE(l);
    h.step();
    EXPECT_FALSE(l);
}

TEST(SlowMotion, QTogglesTheTimeScaleThePhysicsStepAndEverySoundsPitch) {
    Harness h;
    addFloor(h, 0);
    ASSERT_TRUE(h.addSceneText(0, R"({"objects": [
        {"name": "Slow", "components": [{"type": "SlowMotionEffect"}]},
        {"name": "Music", "components": [{"type": "AudioSource"}]}]})"));
    FirstPerson p = addFirstPerson(h, 0, {0, 0, -15});
    h.step(3);
    Time& t = h.engine(0).time();
    const AudioSource* music = h.component<AudioSource>(0, "Music");
    Gui& gui = Gui::of(h.engine(0));
    ASSERT_NE(gui.findText("Slow Mo: False"), nullptr);
    const GuiEntry* box = gui.findText("Slow Mo: False");
    // The box is 200 wide and starts 205 from the right edge of a 1280 screen, which leaves a
    // margin of 5.
    EXPECT_EQ(box->rect, (Rect{1280 - 205, 60, 200, 30}));
    EXPECT_FLOAT_EQ(box->color.a, 0.8f);

    h.input(0).setAxis("Vertical", 1.0f);
    h.input(0).tapKey(Key::Q);
    h.step(2);
    EXPECT_FLOAT_EQ(t.timeScale, 0.5f);
    // The time scale halves, but the physics step drops to a quarter, from 0.02 to 0.005.
    EXPECT_FLOAT_EQ(t.fixedDeltaTime, 0.005f);
    EXPECT_FLOAT_EQ(music->pitch, 0.5f);
    EXPECT_FLOAT_EQ(p.root->getComponent<AudioSource>()->pitch, 0.5f);
    EXPECT_NE(gui.findText("Slow Mo: True"), nullptr);
    // The view bob keeps its pace in game time with the shorter steps.
    h.stepSeconds(1.0);
    // Steps a quarter as long come four times as often per second of game time, so the bob
    // advances a quarter as much per step: 0.005 / 0.02 = 0.25.
    EXPECT_FLOAT_EQ(p.bob->bobbingSpeed, p.bob->walkBobbingSpeed * 0.25f);

    t.timeScale = 0.0f; // paused: the key does nothing
    h.input(0).tapKey(Key::Q);
    h.step(2);
    // A toggle during the pause would have put the step back to 0.02. The value 0.005 shows that
    // the tap was dropped, not kept for later.
    EXPECT_FLOAT_EQ(t.fixedDeltaTime, 0.005f);
    // The pause above overwrote the slow time scale, so it is put back by hand before the key is
    // tried again. This tap then switches the effect off.
    t.timeScale = 0.5f;
    h.input(0).tapKey(Key::Q);
    h.step(2);
    EXPECT_FLOAT_EQ(t.timeScale, 1.0f);
    EXPECT_FLOAT_EQ(t.fixedDeltaTime, 0.02f);
    EXPECT_FLOAT_EQ(music->pitch, 1.0f);
    h.stepSeconds(0.5);
    EXPECT_FLOAT_EQ(p.bob->bobbingSpeed, p.bob->walkBobbingSpeed);
}

} // namespace
} // namespace brix::test
