// Grenades and launcher shells through the real physics world: a shell explodes where it first
// touches, a timed grenade exactly when its delay runs out wherever it landed, an untouched one
// at its time-out; the explosion takes over the projectile's remote flag.
#include "platform/render/ParticleSystem.h"
#include "weapons/ExplosionDamage.h"
#include "weapons/Projectile.h"
#include "weapons/ShotScene.h"

namespace brix::test {
namespace {

// Launches projectile templates into a physics scene, steps time and looks for the explosion they
// leave. launch sets the body's velocity directly, and explosionObject finds the result by name,
// null until something has exploded. A shell is destroyed when it explodes, so what must be
// checked afterwards is held by ObjectRef, which tests false once its object is gone. The two
// timed tests look just before and just after the expected moment.
Projectile* launch(ShotScene& s, const std::string& path, Vec3 at, Vec3 velocity) {
    GameObject* o = s.e.instantiate(path, at, Quat::identity());
    if (!o) return nullptr;
    o->getComponent<Rigidbody>()->setVelocity(velocity);
    return o->getComponent<Projectile>();
}

GameObject* explosionObject(ShotScene& s) {
    return s.h.find(0, "Explosion");
}

TEST(Projectile, AShellExplodesWhereItFirstTouchesTurnedToTheSurface) {
    ShotScene s;
    // Centred at -0.5 and 1 high, the floor has its top at y = 0, where the explosion is expected.
    s.box("Floor", {0, -0.5f, 0}, {40, 1, 40}, "Concrete");
    Projectile* shell = launch(s, "Weapons/Projectiles/LauncherShell", {0, 3, 0}, {4, 0, 0});
    ASSERT_NE(shell, nullptr);
    ObjectRef shellObject(&shell->gameObject());
    GameObject* extra = s.object("Extra", {0, 10, 0});
    shell->objectsToDestroy.push_back(extra);
    ObjectRef extraRef(extra);
    // The trail is looked up while it still hangs under the shell, as the explosion detaches it.
    GameObject* trail = s.h.find(0, "LauncherShell/Trail");
    ASSERT_NE(trail, nullptr);
    ObjectRef trailRef(trail);

    s.h.step(3);
    // The shell starts unturned, so a heading along x can only come from its flight.
    Vec3 heading = shellObject->transform().forward();
    EXPECT_GT(heading.x, 0.5f) << "turned along its flight";
    EXPECT_LT(heading.y, 0.0f) << "falling";
    ASSERT_TRUE(s.h.stepUntil([&] { return explosionObject(s) != nullptr; }, 100));
    GameObject* boom = explosionObject(s);
    EXPECT_FALSE(shellObject);
    EXPECT_FALSE(extraRef) << "its companions go with it";
    ASSERT_TRUE(trailRef) << "its trail is left behind";
    EXPECT_EQ(trailRef->parent(), nullptr);
    EXPECT_FALSE(trailRef->getComponent<ParticleSystem>()->isPlaying()) << "and stops";
    EXPECT_NEAR(boom->transform().position().y, 0.0f, 0.1f) << "at the floor";
    EXPECT_NEAR(boom->transform().up().y, 1.0f, 1e-3f) << "turned to the floor's normal";
    s.h.step(20);
    EXPECT_EQ(s.count("Explosion"), 1) << "one explosion";
}

TEST(Projectile, ATimedGrenadeThatLandsEarlyExplodesWhenItsDelayRunsOut) {
    ShotScene s;
    s.box("Floor", {0, -0.5f, 0}, {40, 1, 40});
    // Thrown down onto the floor: it lands well within the first half second.
    Projectile* grenade = launch(s, "Weapons/Projectiles/Grenade", {0, 1, 0}, {0, -5, 0});
    ASSERT_NE(grenade, nullptr);
    ASSERT_FLOAT_EQ(grenade->destroyDelay, 2.0f);
    s.h.stepSeconds(0.5);
    EXPECT_LT(grenade->transform().position().y, 0.2f) << "it has landed";
    EXPECT_EQ(explosionObject(s), nullptr);
    // 0.5 + 1.45 = 1.95 s, just short of the delay of 2 s; the next 0.1 s takes it to 2.05 s.
    // Landing must neither set the grenade off nor restart the delay.
    s.h.stepSeconds(1.45);
    EXPECT_EQ(explosionObject(s), nullptr) << "not before 2 s";
    s.h.stepSeconds(0.1);
    EXPECT_NE(explosionObject(s), nullptr);
}

TEST(Projectile, AnUntouchedProjectileExplodesAtItsTimeOutUnturned) {
    ShotScene s;
    Projectile* shell = launch(s, "Weapons/Projectiles/LauncherShell", {0, 50, 0}, {0, 0, 1});
    // With no gravity and nothing placed in its way, the shell can only be set off by its
    // time-out; at speed 1 it is then 3 from where it started.
    shell->getComponent<Rigidbody>()->useGravity = false;
    shell->isRemote = true;
    s.h.stepSeconds(2.9);
    EXPECT_EQ(explosionObject(s), nullptr);
    s.h.stepSeconds(0.2);
    GameObject* boom = explosionObject(s);
    ASSERT_NE(boom, nullptr);
    EXPECT_NEAR(boom->transform().position().z, 3.0f, 0.1f) << "where it flew to";
    EXPECT_NEAR(boom->transform().up().y, 1.0f, 1e-5f) << "the identity: nothing was touched";
    EXPECT_TRUE(boom->getComponent<ExplosionDamage>()->isRemote) << "a remote shell's explosion";
}

} // namespace
} // namespace brix::test
