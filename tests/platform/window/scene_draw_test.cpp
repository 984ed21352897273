// What the window draws of a scene: boxes of renderers, colliders and body limbs with their
// colours, the marks of component types named in the look, the camera's view and what falls
// outside it, and the view that stays when the camera goes.
#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/window/SceneDraw.h"

#include <gtest/gtest.h>

namespace brix::test {

// Stand-ins for the game's shot components: the look names them by type name only.
class Bullet : public Component {};
// An empty class is enough, because look() pairs a mark with the type's name and reads no member.
// Renaming a class here means changing its string in look() too, or its mark no longer applies.
class ExplosionDamage : public Component {};
class SpawnVolume : public Component {};

namespace {

using window::BoxInstance;
using window::SceneDraw;
using window::SceneFrame;
using window::SceneLook;

// The three colours differ from one another, so a comparison tells which rule coloured a box: the
// surface tag, the body's template path or the fallback.
const Color kConcrete{0.6f, 0.6f, 0.6f}, kTeam1{0.2f, 0.4f, 0.9f}, kDefault{0.5f, 0.5f, 0.5f};

// The expected values in the tests come from this table. Bodies are matched by the start of their
// template path: "Characters/Team1/" covers "Characters/Team1/Swat".
SceneLook look() {
    SceneLook l;
    l.surfaces = {{"Concrete", kConcrete}, {"Ladder", {0.8f, 0.6f, 0.2f}}};
    l.defaultSurface = kDefault;
    l.bodies = {{"Characters/Team1/", kTeam1}};
    // The first number after the colour shows up in the marked types' test: 3 is the distance from
    // the tracer's tail to the bullet, 4 the edge of a burst that has stopped growing.
    l.kinds = {{"Bullet", SceneLook::Mark::Tracer, Color::yellow(), 3.0f, 0},
               {"ExplosionDamage", SceneLook::Mark::Burst, Color(1, 0.5f, 0), 4.0f, 0.5f},
               {"SpawnVolume", SceneLook::Mark::Hidden, Color::white(), 0, 0}};
    return l;
}

// Column 3 of the model matrix holds the translation, which is where the box's own origin, its
// centre, lands in the world.
Vec3 centerOf(const BoxInstance& b) {
    return {b.model.at(0, 3), b.model.at(1, 3), b.model.at(2, 3)};
}

// Columns 0 to 2 are the box's own axes after scaling, so their lengths give its size whichever
// way it is turned. A mirrored axis would read as positive here, as a length has no sign.
Vec3 sizeOf(const BoxInstance& b) {
    auto len = [&](int c) { return Vec3{b.model.at(0, c), b.model.at(1, c), b.model.at(2, c)}.magnitude(); };
    return {len(0), len(1), len(2)};
}

// The tolerance absorbs float rounding from rotations and matrix products. EXPECT rather than
// ASSERT lets one failure report all three axes.
void expectNear(Vec3 a, Vec3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

struct SceneDrawTest : ::testing::Test {
    Engine engine;
    // Lives as long as the test because it carries state from one build to the next: the last view
    // it had, which the lost-camera test relies on.
    SceneDraw draw{look()};
    SceneFrame frame;

    // A camera at the origin looking along +z, like a person standing on a map.
    Camera* camera(Vec3 at = {0, 0, -10}) {
        GameObject* c = engine.createObject("Camera");
        c->setTag("MainCamera");
        // Unless a test passes a place, the camera stands at z = -10, so the objects that the
        // tests put around z = 0 to 12 are ahead of it.
        c->transform().setPosition(at);
        return c->addComponent<Camera>();
    }
    // The collider's size stays at its default, so the drawn box has the size of the object's
    // scale: {40, 1, 40} for the ground in the first test.
    GameObject* box(const std::string& name, const std::string& tag, Vec3 at, Vec3 scale) {
        GameObject* o = engine.createObject(name);
        o->setTag(tag);
        o->transform().setPosition(at);
        o->transform().setLocalScale(scale);
        o->addComponent<BoxCollider>();
        return o;
    }
    // Returns a reference to the one shared frame, which the next build refills. A test that
    // compares two builds must copy what it needs from the first, as is done with the burst's size
    // and the view matrix.
    const SceneFrame& build() {
        draw.build(engine, frame);
        return frame;
    }
};

TEST_F(SceneDrawTest, CollidersAndRenderersAreBoxesInTheirColours) {
    camera();
    box("Ground", "Concrete", {0, -0.5f, 5}, {40, 1, 40});
    box("Crate", "Wood", {2, 1, 5}, {2, 2, 2}); // a tag the look does not know
    // This object has both a collider and a renderer, yet the four objects must give four boxes,
    // so it may be drawn only once.
    GameObject* flag = box("Painted", "Concrete", {-2, 1, 5}, {1, 3, 1});
    Renderer* paint = flag->addComponent<Renderer>();
    paint->material().color = Color::red();
    GameObject* capsule = engine.createObject("Pillar");
    capsule->transform().setPosition({0, 1, 8});
    CapsuleCollider* cc = capsule->addComponent<CapsuleCollider>();
    // The enclosing box is twice the radius across and as high as the whole capsule: 0.5 and 3
    // give {1, 3, 1}.
    cc->radius = 0.5f;
    cc->height = 3;

    const SceneFrame& f = build();
    ASSERT_TRUE(f.hasCamera);
    // Asserted before the indexing below, which would run past the end of a shorter list. The
    // indices follow the order in which the objects were created: ground, crate, painted, pillar.
    ASSERT_EQ(f.boxes.size(), 4u);
    expectNear(centerOf(f.boxes[0]), {0, -0.5f, 5}, "ground centre");
    expectNear(sizeOf(f.boxes[0]), {40, 1, 40}, "ground size");
    EXPECT_EQ(f.boxes[0].color, kConcrete);
    EXPECT_EQ(f.boxes[1].color, kDefault) << "an unknown surface tag";
    EXPECT_EQ(f.boxes[2].color, Color::red()) << "a renderer's material wins over its collider";
    expectNear(sizeOf(f.boxes[2]), {1, 3, 1}, "the renderer's box is sized by its object's scale");
    expectNear(sizeOf(f.boxes[3]), {1, 3, 1}, "a capsule as the box around it");
}

// Each case starts from a box straight ahead of the camera and changes one thing about it, so an
// empty frame is due to that change and not to the box being out of view.
TEST_F(SceneDrawTest, WhatTheGameDoesNotShowIsNotDrawn) {
    camera();
    struct Case {
        const char* what;
        std::function<void(GameObject&)> make;
    };
    const std::vector<Case> cases = {
        {"an inactive object", [](GameObject& o) { o.setActive(false); }},
        {"a disabled collider", [](GameObject& o) { o.getComponent<BoxCollider>()->setEnabled(false); }},
        {"a trigger with an unknown tag",
         [](GameObject& o) {
             // The tag has to change along with the flag. With a tag from the surface table a
             // trigger is still drawn, as the ladder below shows.
             o.setTag("Spawn");
             o.getComponent<BoxCollider>()->isTrigger = true;
         }},
        {"a component type the look hides", [](GameObject& o) { o.addComponent<SpawnVolume>(); }},
        {"a renderer faded out to nothing",
         [](GameObject& o) { o.addComponent<Renderer>()->material().color = Color(1, 0, 0, 0); }},
    };
    for (const Case& c : cases) {
        GameObject* o = box("Thing", "Concrete", {0, 0, 5}, {1, 1, 1});
        c.make(*o);
        EXPECT_TRUE(build().boxes.empty()) << c.what;
        // Removed at once, without waiting for a tick, so that the next case has only its own
        // object in front of the camera.
        engine.destroyImmediate(o);
    }
    GameObject* ladder = box("Ladder", "Ladder", {0, 0, 5}, {1, 4, 1});
    ladder->getComponent<BoxCollider>()->isTrigger = true;
    EXPECT_EQ(build().boxes.size(), 1u) << "a trigger whose tag has a surface colour shows";
    engine.destroyImmediate(ladder);

    GameObject* mover = engine.createObject("Mover");
    mover->transform().setPosition({0, 0, 5});
    mover->addComponent<CharacterController>();
    EXPECT_TRUE(build().boxes.empty()) << "a character controller is a body's movement capsule";
}

// A camera inside a body looks out of it: the body's own colliders around the eye are not drawn,
// what hangs under the camera (the weapon in hand) and other bodies' colliders are.
TEST_F(SceneDrawTest, AFirstPersonViewSeesItsWeaponButNotItsOwnBody) {
    GameObject* body = engine.createObject("Body");
    body->transform().setPosition({0, 0, -10});
    GameObject* capsule = engine.createObject("Capsule", body);
    capsule->addComponent<BoxCollider>()->size = {1, 2, 1};
    GameObject* eye = engine.createObject("Eye", body);
    eye->setTag("MainCamera");
    eye->transform().setLocalPosition({0, 1.6f, 0});
    eye->addComponent<Camera>();
    // The gun hangs under the eye and the capsule beside it under the body. That place in the tree
    // is what separates the drawn weapon from the hidden body.
    GameObject* gun = engine.createObject("Gun", eye);
    gun->transform().setLocalPosition({0.2f, -0.2f, 0.5f});
    gun->addComponent<BoxCollider>()->size = {0.1f, 0.1f, 0.5f};
    GameObject* other = engine.createObject("Other");
    other->transform().setPosition({0, 1, 0});
    other->addComponent<BoxCollider>();

    const SceneFrame& f = build();
    ASSERT_EQ(f.boxes.size(), 2u);
    // The local places add up along the chain, as nothing is turned: y = 1.6 - 0.2 = 1.4 and z =
    // -10 + 0.5 = -9.5.
    expectNear(centerOf(f.boxes[0]), {0.2f, 1.4f, -9.5f}, "the weapon under the camera");
    expectNear(centerOf(f.boxes[1]), {0, 1, 0}, "another body in view");
}

TEST_F(SceneDrawTest, BodiesAreABoxPerScaledLimbInTheBodyColour) {
    camera();
    GameObject* body = engine.createObject("Player");
    // The template path makes this object a body and picks its colour. The statue further down has
    // the same child but no path, and must give no box.
    body->setTemplatePath("Characters/Team1/Swat");
    body->transform().setPosition({3, 0, 5});
    body->transform().setRotation(Quat::euler(0, 90, 0));
    GameObject* torso = engine.createObject("Body", body);
    // After the body's quarter turn the local z of 0.5 points along world x, so the centre moves
    // from x = 3 to 3.5, while y becomes 0.9 and z stays 5.
    torso->transform().setLocalPosition({0, 0.9f, 0.5f});
    torso->transform().setLocalScale({0.6f, 1.2f, 0.35f});
    engine.createObject("LookTarget", body)
        ->transform()
        .setLocalPosition({0, 1.6f, 10}); // a marker, not a limb

    // The same shape outside a body is no limb.
    GameObject* other = engine.createObject("Statue");
    engine.createObject("Body", other)->transform().setLocalScale({0.6f, 1.2f, 0.35f});

    const SceneFrame& f = build();
    ASSERT_EQ(f.boxes.size(), 1u);
    EXPECT_EQ(f.boxes[0].color, kTeam1);
    // Turned a quarter to the right, the body's forward half metre points along +x.
    expectNear(centerOf(f.boxes[0]), {3.5f, 0.9f, 5}, "limb centre in the world");
    // Measured along the limb's own axes, so the quarter turn does not swap width and depth.
    expectNear(sizeOf(f.boxes[0]), {0.6f, 1.2f, 0.35f}, "limb size");
}

TEST_F(SceneDrawTest, MarkedTypesAreDrawnAsTheLookSays) {
    camera();
    GameObject* shot = engine.createObject("Bullet");
    shot->transform().setPosition({0, 1, 10});
    shot->transform().setRotation(Quat::euler(0, 90, 0)); // flying along +x
    shot->addComponent<Bullet>();
    GameObject* blast = engine.createObject("Explosion");
    blast->transform().setPosition({0, 0, 12});
    blast->addComponent<ExplosionDamage>();

    build();
    // A line is stored as two entries, its start and its end, so one tracer gives two.
    ASSERT_EQ(frame.lines.size(), 2u);
    // The bullet is at x = 0 and flies along +x. A tracer of length 3 trails behind it, so it
    // starts at x = -3.
    expectNear(frame.lines[0].position, {-3, 1, 10}, "the tracer starts behind the bullet");
    expectNear(frame.lines[1].position, {0, 1, 10}, "and ends at it");
    EXPECT_EQ(frame.lines[0].color, Color::yellow());
    ASSERT_EQ(frame.boxes.size(), 1u);
    EXPECT_EQ(frame.boxes[0].unlit, 1.0f);
    // Copied before the ticks because the second build() overwrites the frame. No tick has run
    // yet, so this is the burst at its youngest.
    const float first = sizeOf(frame.boxes[0]).x;

    for (int i = 0; i < 50; ++i) // one simulated second
        engine.tick(0.02f);
    build();
    ASSERT_EQ(frame.boxes.size(), 1u);
    EXPECT_LT(first, 1.0f) << "a burst starts small";
    // 50 ticks of 0.02 s make 1 s, by which time the edge must be the 4.0 of the look's entry and
    // not more.
    EXPECT_NEAR(sizeOf(frame.boxes[0]).x, 4.0f, 1e-4f) << "and holds its full size once grown";
}

TEST_F(SceneDrawTest, OnlyWhatTheCameraCanSeeIsDrawnThroughItsView) {
    Camera* cam = camera({0, 0, 0});
    // With 60 degrees the view reaches 10 * tan(30°), about 5.8, from its axis at a depth of 10.
    // The box at x = -50 is far outside even on a wide picture.
    cam->fieldOfView = 60;
    box("Ahead", "Concrete", {0, 0, 10}, {1, 1, 1});
    box("Behind", "Concrete", {0, 0, -10}, {1, 1, 1});
    box("FarLeft", "Concrete", {-50, 0, 10}, {1, 1, 1});
    const SceneFrame& f = build();
    ASSERT_EQ(f.boxes.size(), 1u);
    expectNear(centerOf(f.boxes[0]), {0, 0, 10}, "the box ahead");
    // A point ahead lands in the middle of the picture, one to the right on the right half.
    const Vec3 ahead{0, 0, 10}, right{2, 0, 10};
    // A projected point gets its place in the picture only after division by w. The test divides
    // by hand: x / w is 0 in the middle and positive on the right half.
    const float w = f.viewProjection.transformW(ahead);
    EXPECT_NEAR(f.viewProjection.transformPoint(ahead).x / w, 0.0f, 1e-5f);
    EXPECT_GT(f.viewProjection.transformPoint(right).x / f.viewProjection.transformW(right), 0.0f);
    EXPECT_EQ(f.viewport, cam->pixelRect());
}

TEST_F(SceneDrawTest, TheLastViewStaysWhenTheSceneLosesItsCamera) {
    Camera* cam = camera({1, 2, 3});
    cam->backgroundColor = Color::green();
    box("Ahead", "Concrete", {1, 2, 10}, {1, 1, 1});
    // A copy, not a reference: the next build() writes into the same frame, and a reference would
    // compare the matrix with itself.
    const window::Mat4 seen = build().viewProjection;
    cam->gameObject().setActive(false); // the overview camera goes when the body spawns
    const SceneFrame& f = build();
    EXPECT_TRUE(f.hasCamera);
    // Compared without tolerance, since the kept matrix must come back unchanged.
    EXPECT_EQ(f.viewProjection.m, seen.m);
    EXPECT_EQ(f.clear, Color::green());
    // Only the view is kept from before. The scene is still walked, and the box is found through
    // the old view.
    EXPECT_EQ(f.boxes.size(), 1u);

    // The same engine with a new SceneDraw has no view, which shows that the memory is in the
    // SceneDraw and not in the scene.
    SceneDraw fresh{look()};
    SceneFrame none;
    fresh.build(engine, none);
    EXPECT_FALSE(none.hasCamera) << "a scene that never had a camera shows nothing";
}

TEST_F(SceneDrawTest, TheScenesFogGoesWithTheFrame) {
    camera();
    // The settings belong to one engine, so fog set here does not reach the engines of other
    // tests. They are set before build(), which copies them into the frame.
    RenderSettings& rs = RenderSettings::of(engine);
    rs.fog = true;
    rs.fogMode = FogMode::Linear;
    rs.fogStartDistance = 10;
    rs.fogEndDistance = 50;
    rs.fogColor = Color(0.5f, 0.5f, 0.52f);
    const SceneFrame& f = build();
    EXPECT_TRUE(f.fog);
    // The frame carries the mode as a plain number. Linear has to arrive as 0, so a reader of
    // fogMode and the code that fills it must change together.
    EXPECT_EQ(f.fogMode, 0);
    EXPECT_EQ(f.fogStart, 10);
    EXPECT_EQ(f.fogEnd, 50);
    EXPECT_EQ(f.fogColor, Color(0.5f, 0.5f, 0.52f));
}

} // namespace
} // namespace brix::test
