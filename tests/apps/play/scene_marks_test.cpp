// What the play program draws of what the game makes, through the play program's own look and
// the game's own templates: a bot's body, the corpse it leaves, and an explosion, each on the
// draw list of the client that sees it. No display is needed: the draw list is built without GL.
#include "PlayLook.h"

#include "bots/BotWorld.h"
#include "platform/window/SceneDraw.h"

#include <gtest/gtest.h>

namespace brix::test {
namespace {

Vec3 centreOf(const window::BoxInstance& b) {
    return {b.model.at(0, 3), b.model.at(1, 3), b.model.at(2, 3)};
}

// Boxes of `colour` whose centres lie within `radius` of `at` (horizontally: a body's limbs
// stand above its feet, a corpse lies around its root).
int boxesNear(const window::SceneFrame& f, const Color& colour, Vec3 at, float radius) {
    int n = 0;
    for (const window::BoxInstance& b : f.boxes) {
        const Vec3 c = centreOf(b);
        n += b.color == colour && std::hypot(c.x - at.x, c.z - at.z) < radius;
    }
    return n;
}

const window::SceneLook::Kind& kind(const window::SceneLook& look, const std::string& type) {
    for (const window::SceneLook::Kind& k : look.kinds)
        if (k.componentType == type) return k;
    ADD_FAILURE() << "the look marks no " << type;
    return look.kinds.front();
}

Color bodyColour(const window::SceneLook& look, const std::string& prefix) {
    for (const window::SceneLook::Body& b : look.bodies)
        if (b.templatePrefix == prefix) return b.color;
    ADD_FAILURE() << "the look has no body " << prefix;
    return {};
}

// Client 1 stands at its team's end of Warehouse looking along +x, toward the other team; what the
// test puts ahead of it is in its view.
struct Watcher {
    BotWorld b{2, quietRoom(lobby::GameModes::TDM)};
    GameObject* me = b.body(1, {-14, 0, -16}, lobby::TeamNames::Team1);
    window::SceneDraw draw{app::playLook()};
    window::SceneFrame frame;

    const window::SceneFrame& look() {
        draw.build(b.e(1), frame);
        return frame;
    }
};

TEST(PlayMarks, ABotIsDrawnAsItsBodyAndItsDeathAsItsCorpse) {
    Watcher w;
    ASSERT_NE(w.me, nullptr);
    const window::SceneLook& look = w.draw.look();
    const Color bot = bodyColour(look, "WaveAI/");
    const Vec3 at{-8, 0, -16};
    GameObject* zombie = w.b.spawnBot(at);
    ASSERT_NE(zombie, nullptr);
    const int view = BotWorld::viewOf(zombie);
    const window::SceneFrame& alive = w.look();
    ASSERT_TRUE(alive.hasCamera);
    EXPECT_GE(boxesNear(alive, bot, at, 1.2f), 4) << "head, torso and limbs in the bot colour";

    // Killed: its copy goes and the corpse lies where it fell, in the same colour.
    w.b.ai(1, zombie)->DamageAI(1000, w.b.player(1));
    ASSERT_TRUE(w.b.h().stepUntil([&] { return !w.b.copyOn(1, view) && w.b.e(1).find("ZombieCorpse"); }, 30));
    const GameObject* corpse = w.b.e(1).find("ZombieCorpse");
    const window::SceneFrame& fallen = w.look();
    EXPECT_GE(boxesNear(fallen, bot, corpse->transform().position(), 1.6f), 2) << "the corpse's parts";
    EXPECT_EQ(boxesNear(fallen, bot, at, 3.0f), boxesNear(fallen, bot, corpse->transform().position(), 1.6f))
        << "nothing of the living bot is left there";
}

TEST(PlayMarks, AnExplosionIsABurstThatGrowsWhereItWent) {
    Watcher w;
    ASSERT_NE(w.me, nullptr);
    const window::SceneLook::Kind& burst = kind(w.draw.look(), "ExplosionDamage");
    const Vec3 at{-10, 1, -15};
    ASSERT_NE(w.b.e(1).instantiate("Weapons/Explosions/Explosion", at, Quat::identity()), nullptr);
    auto sizeNow = [&] {
        float size = 0;
        for (const window::BoxInstance& b : w.look().boxes)
            if (b.color == burst.color && b.unlit == 1.0f && Vec3::distance(centreOf(b), at) < 0.01f)
                size = std::max(size, Vec3{b.model.at(0, 0), b.model.at(1, 0), b.model.at(2, 0)}.magnitude());
        return size;
    };
    w.b.h().step();
    const float early = sizeNow();
    EXPECT_GT(early, 0.0f) << "drawn from its first frame";
    EXPECT_LT(early, burst.size);
    w.b.h().step(static_cast<int>(burst.seconds / 0.02f) + 2);
    EXPECT_NEAR(sizeNow(), burst.size, 1e-3f) << "grown to its full size";
}

} // namespace
} // namespace brix::test
