// Explosions through the real physics world: damage falls off with the distance to each
// collider's bounds, every overlapping collider is treated on its own, bodies in range are
// pushed, and a remote explosion pushes without damaging.
#include "platform/render/ParticleSystem.h"
#include "weapons/ExplosionDamage.h"
#include "weapons/ShotScene.h"

#include <gmock/gmock.h>

namespace brix::test {
namespace {

// The game's explosion (radius 5, 100 at the centre) at `at`; it does its work next frame.
ExplosionDamage* explode(ShotScene& s, Vec3 at, bool remote = false) {
    GameObject* o = s.e.instantiate("Weapons/Explosions/Explosion", at, Quat::identity());
    ExplosionDamage* x = o ? o->getComponent<ExplosionDamage>() : nullptr;
    if (x) x->isRemote = remote;
    return x;
}

TEST(Explosion, DamageFallsOffFromTheCentreToNothingAtTheRadius) {
    struct Case {
        float gap; // from the centre to the target's nearest face
        std::vector<float> damage;
    };
    for (const Case& c :
         {Case{2.5f, {50}}, Case{0.0f, {100}}, Case{4.0f, {20}}, Case{1.0f, {80}}, Case{5.5f, {}}}) {
        SCOPED_TRACE("gap " + std::to_string(c.gap));
        ShotScene s;
        // A 1 m box whose near face is `gap` from the centre.
        GameObject* target = s.box("Target", {c.gap + 0.5f, 0, 0}, Vec3::one());
        ShotProbe* probe = target->addComponent<ShotProbe>();
        ASSERT_NE(explode(s, Vec3::zero()), nullptr);
        s.h.step();
        ASSERT_EQ(probe->applyDamage.size(), c.damage.size());
        for (size_t i = 0; i < c.damage.size(); ++i)
            EXPECT_NEAR(probe->applyDamage[i], c.damage[i], 1e-3f);
        s.h.step(100);
        EXPECT_EQ(probe->applyDamage.size(), c.damage.size()) << "one explosion, one report";
    }
}

// A body of three boxes, two in range: the body hears of each of the two, each with its own
// distance, and nothing of the third.
TEST(Explosion, EveryOverlappingColliderOfABodyIsDamagedOnItsOwn) {
    ShotScene s;
    GameObject* body = s.object("Body", {0, 0, 0});
    ShotProbe* root = body->addComponent<ShotProbe>();
    GameObject* near = s.box("Near", {1.5f, 0, 0}, Vec3::one(), "Untagged", body); // face at 1
    GameObject* mid = s.box("Mid", {3.5f, 0, 0}, Vec3::one(), "Untagged", body);   // face at 3
    GameObject* far = s.box("Far", {0, 0, 9}, Vec3::one(), "Untagged", body);      // out of range
    ShotProbe* nearProbe = near->addComponent<ShotProbe>();
    ShotProbe* midProbe = mid->addComponent<ShotProbe>();
    ShotProbe* farProbe = far->addComponent<ShotProbe>();
    explode(s, Vec3::zero());
    s.h.step();
    using ::testing::ElementsAre;
    using ::testing::FloatNear;
    using ::testing::UnorderedElementsAre;
    EXPECT_THAT(nearProbe->applyDamage, ElementsAre(FloatNear(80, 1e-3f)));
    EXPECT_THAT(midProbe->applyDamage, ElementsAre(FloatNear(40, 1e-3f)));
    EXPECT_TRUE(farProbe->applyDamage.empty());
    EXPECT_THAT(root->applyDamage, UnorderedElementsAre(FloatNear(40, 1e-3f), FloatNear(80, 1e-3f)))
        << "sent upward: the body hears of both";
}

// Local or remote, an explosion pushes bodies away and up; only the local one damages.
TEST(Explosion, ARemoteExplosionPushesButDamagesNothing) {
    for (bool remote : {false, true}) {
        SCOPED_TRACE(remote ? "remote" : "local");
        ShotScene s;
        Rigidbody* crate = s.crate("Crate", {2.5f, 0, 0});
        ShotProbe* probe = crate->gameObject().addComponent<ShotProbe>();
        explode(s, Vec3::zero(), remote);
        s.h.step(2); // the work, then the physics step that applies the force
        Vec3 v = crate->velocity();
        EXPECT_GT(v.x, 0.0f) << "away from the centre";
        EXPECT_GT(v.y, 0.0f) << "and lifted";
        EXPECT_EQ(probe->applyDamage.size(), remote ? 0u : 1u);
    }
}

TEST(Explosion, TheBurstPlaysHalfASecondAndTheObjectGoesAfterItsTimeout) {
    ShotScene s;
    ExplosionDamage* x = explode(s, {0, 50, 0});
    ObjectRef boom(&x->gameObject());
    ParticleSystem* burst = boom->getComponent<ParticleSystem>();
    EXPECT_FALSE(burst->isPlaying()) << "it waits for the explosion's work";
    s.h.step();
    EXPECT_TRUE(burst->isPlaying());
    s.h.stepSeconds(0.45);
    EXPECT_TRUE(burst->isPlaying());
    s.h.stepSeconds(0.1);
    EXPECT_FALSE(burst->isPlaying());
    s.h.stepSeconds(1.9);
    EXPECT_TRUE(boom) << "the 2 s count from the end of its work";
    s.h.stepSeconds(0.2);
    EXPECT_FALSE(boom);
}

} // namespace
} // namespace brix::test
