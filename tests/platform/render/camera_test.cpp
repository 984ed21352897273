#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Screen.h"

#include <gtest/gtest.h>

namespace brix::test {
namespace {

void expectNear(Vec3 got, Vec3 want, float tol, const std::string& what = "") {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
    EXPECT_NEAR(got.z, want.z, tol) << what;
}

// A 90-degree camera on an 800 x 600 screen: at depth z the view is 2z high and 8z/3 wide.
struct View {
    Engine engine;
    GameObject* eye = engine.createObject("Eye");
    Camera* cam = eye->addComponent<Camera>();
    View() {
        Screen::of(engine).setResolution(800, 600, false);
        cam->fieldOfView = 90;
        cam->nearClipPlane = 1;
        cam->farClipPlane = 100;
    }
};

TEST(Camera, WorldToScreenAndBack) {
    View v;
    EXPECT_FLOAT_EQ(v.cam->aspect(), 800.0f / 600.0f);
    struct Case {
        Vec3 world, screen;
    };
    const Case ahead[] = {
        {{0, 0, 10}, {400, 300, 10}},
        {{5, 2.5f, 10}, {550, 375, 10}},     // 5 / (10 x 4/3) of the half width right
        {{-40.0f / 3, -10, 10}, {0, 0, 10}}, // the bottom-left corner
        {{0, 0, -10}, {400, 300, -10}},      // behind: negative depth
    };
    for (const Case& c : ahead) {
        expectNear(v.cam->worldToScreenPoint(c.world), c.screen, 1e-3f);
        if (c.world.z > 0) expectNear(v.cam->screenToWorldPoint(c.screen), c.world, 1e-4f, "back again");
    }
    expectNear(v.cam->worldToViewportPoint({5, 2.5f, 10}), {0.6875f, 0.625f, 10}, 1e-5f);

    // Moved to (10, 0, 0) and turned to face +x: its right is -z.
    v.eye->transform().setPosition({10, 0, 0});
    v.eye->transform().setRotation(Quat::euler(0, 90, 0));
    expectNear(v.cam->worldToScreenPoint({20, 2.5f, -5}), {550, 375, 10}, 1e-3f);

    // A camera on the right half of the screen.
    v.cam->rect = {0.5f, 0, 0.5f, 1};
    EXPECT_FLOAT_EQ(v.cam->aspect(), 400.0f / 600.0f);
    expectNear(v.cam->worldToScreenPoint({20, 0, 0}), {600, 300, 10}, 1e-3f);
    v.cam->setAspect(2);
    EXPECT_FLOAT_EQ(v.cam->aspect(), 2);
    v.cam->resetAspect();
    Screen::of(v.engine).setResolution(1000, 600, false);
    EXPECT_FLOAT_EQ(v.cam->aspect(), 500.0f / 600.0f) << "follows the screen";
}

TEST(Camera, FrustumTests) {
    View v;
    struct Case {
        Vec3 p;
        bool inside;
    };
    const Case points[] = {
        {{0, 0, 10}, true},    {{0, 0, 0.5f}, false}, // nearer than the near plane
        {{0, 0, 99}, true},    {{0, 0, 101}, false},  // beyond the far plane
        {{13, 0, 10}, true},   {{14, 0, 10}, false},  // the side planes at x = 40/3
        {{0, 9.9f, 10}, true}, {{0, -10.1f, 10}, false}, {{0, 0, -10}, false},
    };
    for (const Case& c : points)
        EXPECT_EQ(v.cam->isVisible(c.p), c.inside) << c.p;

    struct Box {
        Bounds b;
        bool visible;
    };
    const Box boxes[] = {
        {Bounds({0, 0, 10}, {1, 1, 1}), true},
        {Bounds({14, 0, 10}, {2, 2, 2}), true},  // straddles the right plane
        {Bounds({16, 0, 10}, {2, 2, 2}), false}, // wholly right of it
        {Bounds({0, 0, -5}, {4, 4, 4}), false},  // behind
        {Bounds({0, 0, 0}, {4, 4, 4}), true},    // around the near plane
        {Bounds({0, 0, 103}, {8, 8, 8}), true},  // reaches over the far plane
        {Bounds({0, 0, 110}, {8, 8, 8}), false},
    };
    for (const Box& c : boxes)
        EXPECT_EQ(v.cam->isVisible(c.b), c.visible) << c.b.center;

    // The planes turn with the camera.
    v.eye->transform().setRotation(Quat::euler(0, 180, 0));
    EXPECT_TRUE(v.cam->isVisible(Vec3{0, 0, -10}));
    EXPECT_FALSE(v.cam->isVisible(Vec3{0, 0, 10}));
}

TEST(Camera, MainCameraIsTheFirstEnabledOneTaggedMainCamera) {
    Engine engine;
    GameObject* room = engine.createObject("RoomCamera");
    GameObject* other = engine.createObject("Overview");
    GameObject* player = engine.createObject("PlayerCamera");
    room->setTag("MainCamera");
    player->setTag("MainCamera");
    Camera* roomCam = room->addComponent<Camera>();
    other->addComponent<Camera>();
    Camera* playerCam = player->addComponent<Camera>();
    EXPECT_EQ(Camera::main(engine), roomCam);
    EXPECT_EQ(Camera::allCameras(engine).size(), 3u);

    room->setActive(false); // the player spawned
    EXPECT_EQ(Camera::main(engine), playerCam);
    playerCam->setEnabled(false);
    EXPECT_EQ(Camera::main(engine), nullptr) << "an untagged camera is never the main one";
    room->setActive(true);
    EXPECT_EQ(Camera::main(engine), roomCam);
    engine.destroy(room);
    engine.tick(0.02f);
    EXPECT_EQ(Camera::main(engine), nullptr);
    EXPECT_EQ(Camera::allCameras(engine).size(), 1u);
}

TEST(Renderer, WorldBoundsOfItsBox) {
    Engine engine;
    GameObject* crate = engine.createObject("Crate");
    crate->transform().setPosition({1, 2, 3});
    crate->transform().setRotation(Quat::euler(0, 90, 0));
    crate->transform().setLocalScale({4, 1, 2});
    Renderer* r = crate->addComponent<Renderer>();
    Bounds b = r->bounds();
    // The 4 x 1 x 2 box turned a quarter: 2 along x, 4 along z.
    expectNear(b.center, {1, 2, 3}, 1e-4f);
    expectNear(b.size(), {2, 1, 4}, 1e-4f);
    r->center = {0.5f, 0, 0}; // half a unit along its own x: 2 m after the scale, along -z after the turn
    expectNear(r->bounds().center, {1, 2, 1}, 1e-4f);

    EXPECT_TRUE(r->materials.empty());
    r->material().color = Color::red();
    ASSERT_EQ(r->materials.size(), 1u);
    EXPECT_EQ(r->materials[0].color, Color::red());
}

} // namespace
} // namespace brix::test
