// Bullets through the real physics world: each frame's whole stretch is tested, so no speed or
// frame length carries one through a thin wall; the first hit stops it, spawns the surface's
// impact effect and pushes a body. (Hits on players' bodies: bullet_players_test.)
#include "weapons/ShotScene.h"

#include <cmath>

namespace brix::test {
namespace {

TEST(BulletFlight, NoSpeedOrFrameLengthCarriesABulletThroughAThinWall) {
    struct Case {
        float dt;
        int speed;
        float wallX; // a 2 cm wall this far ahead
    };
    // A 10 m stretch a frame (the template's 500 in 0.02 s), a 50 m one, and a wall reached in
    // the third frame.
    for (const Case& c :
         {Case{0.02f, 500, 5.0f}, Case{0.1f, 500, 5.0f}, Case{0.05f, 2000, 1.0f}, Case{0.02f, 500, 25.0f}}) {
        SCOPED_TRACE("dt " + std::to_string(c.dt) + " speed " + std::to_string(c.speed) + " wall " +
                     std::to_string(c.wallX));
        ShotScene s(c.dt);
        s.box("Wall", {c.wallX, 1, 0}, {0.02f, 4, 4}, "Metal");
        Rigidbody* behind = s.crate("Behind", {c.wallX + 3, 1, 0});
        Bullet* b = s.fire({0, 1, 0}, Vec3::right());
        ASSERT_NE(b, nullptr);
        b->speed = c.speed;
        ObjectRef bullet(&b->gameObject());
        int frames = 0;
        while (bullet && frames < 10) {
            s.h.step();
            ++frames;
        }
        EXPECT_FALSE(bullet) << "gone at the end of the frame of its hit";
        EXPECT_EQ(frames, int(std::ceil(c.wallX / (c.speed * c.dt)))) << "the frame that reached the wall";
        GameObject* impact = s.h.find(0, "Metal");
        ASSERT_NE(impact, nullptr);
        EXPECT_NEAR(impact->transform().position().x, c.wallX - 0.01f, 1e-3f) << "on the wall's near face";
        EXPECT_EQ(behind->velocity(), Vec3::zero()) << "nothing behind the wall was struck";
        EXPECT_EQ(s.count("Metal"), 1) << "one impact, on the wall";
    }
}

TEST(BulletFlight, ABulletThatHitsNothingFliesOnAndIsGoneAfterItsLife) {
    ShotScene s;
    Bullet* b = s.fire({0, 50, 0}, Vec3::forward());
    ObjectRef bullet(&b->gameObject());
    s.h.step(); // starts and moves 10 m
    EXPECT_NEAR(b->transform().position().z, 10.0f, 1e-3f);
    EXPECT_FALSE(b->hasHit);
    s.h.step(140);
    ASSERT_TRUE(bullet);
    EXPECT_NEAR(b->transform().position().z, 10.0f * 141, 0.1f) << "straight on at 500 m/s";
    s.h.stepSeconds(0.2);
    EXPECT_FALSE(bullet) << "gone 3 s after it started";
}

// The effect whose name is the struck surface's tag is made where the bullet struck, its up axis
// on the surface's normal; an untagged surface, or a bullet without holes, makes none, and a
// client nobody watches makes none either (the bullet stops there all the same).
TEST(BulletImpacts, TheEffectOfTheStruckSurfacesTagAppearsAtTheHitPoint) {
    struct Case {
        std::string tag;
        bool holes;
        int effects;
        bool drawn = true;
    };
    for (const Case& c : {Case{"Concrete", true, 1}, Case{"Metal", true, 1}, Case{"Wood", true, 1},
                          Case{"Water", true, 1}, Case{"Untagged", true, 0}, Case{"Metal", false, 0},
                          Case{"Metal", true, 0, false}}) {
        SCOPED_TRACE(c.tag + (c.holes ? "" : " without holes") + (c.drawn ? "" : " undrawn"));
        ShotScene s(0.02f, c.drawn);
        // A floor struck from above at an angle: the normal is up, not against the bullet.
        s.box("Floor", {0, -0.5f, 0}, {40, 1, 40}, c.tag);
        Bullet* b = s.fire({0, 2, -2}, Vec3(0, -1, 1).normalized());
        b->impactHoles = c.holes;
        ObjectRef bullet(&b->gameObject());
        s.h.step();
        ASSERT_FALSE(bullet) << "it struck the floor and is gone";
        int made = 0;
        for (const char* name : {"Concrete", "Metal", "Wood", "Water"}) {
            GameObject* fx = s.h.find(0, name);
            if (!fx) continue;
            ++made;
            EXPECT_EQ(name, c.tag) << "only the struck surface's effect";
            Vec3 p = fx->transform().position();
            EXPECT_NEAR(p.y, 0.0f, 1e-3f);
            EXPECT_NEAR(p.z, 0.0f, 1e-3f);
            Vec3 up = fx->transform().up();
            EXPECT_NEAR(up.y, 1.0f, 1e-4f) << "turned to the surface";
        }
        EXPECT_EQ(made, c.effects);
    }
}

TEST(BulletImpacts, ABulletPushesTheBodyItStrikesAlongItsFlight) {
    ShotScene s;
    Rigidbody* crate = s.crate("Crate", {0, 1, 5}, 2.0f);
    Bullet* b = s.fire({0, 1, 0}, Vec3::forward(), false); // a remote copy pushes too
    b->impactForce = 10;
    ObjectRef bullet(&b->gameObject());
    s.h.step();
    ASSERT_FALSE(bullet) << "it struck and is gone";
    Vec3 v = crate->velocity();
    EXPECT_NEAR(v.z, 10.0f / 2.0f, 0.2f) << "an impulse of 10 on 2 kg";
    EXPECT_NEAR(v.x, 0.0f, 1e-3f);
    EXPECT_EQ(s.count("Wood"), 1) << "and leaves its mark";
}

TEST(BulletOnPlayers, ABotsBulletFliesOnTheAiBulletLayer) {
    ShotScene s;
    Bullet* own = s.fire({0, 50, 0}, Vec3::forward());
    Bullet* bots = s.fire({0, 50, 0}, Vec3::forward(), false);
    bots->firedByAi = true;
    s.h.step();
    EXPECT_EQ(bots->gameObject().layer(), s.physics.layers().layer("AiBullet"));
    EXPECT_EQ(own->gameObject().layer(), 0);
}

TEST(BulletImpacts, ASpawnProtectionVolumeIsToldItWasStruck) {
    ShotScene s;
    GameObject* volume = s.box("Protection", {0, 1, 5}, {4, 4, 1});
    ShotProbe* probe = volume->addComponent<ShotProbe>();
    s.fire({0, 1, 0}, Vec3::forward(), false);
    s.h.step();
    EXPECT_EQ(probe->hits, 1);
    EXPECT_TRUE(probe->applyDamage.empty()) << "it is no player: no damage report";
}

} // namespace
} // namespace brix::test
