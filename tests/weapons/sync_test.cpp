// WeaponSync on a hand model of the range's player: how a shot notice is drawn (harmless
// bullets, sound, flash, shell), the thrown grenade that shows nothing, and the bots' trigger.
#include "platform/audio/AudioLog.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderer.h"
#include "weapons/Bullet.h"
#include "weapons/Projectile.h"
#include "weapons/WeaponRig.h"
#include "weapons/WeaponScript.h"
#include "weapons/WeaponSync.h"

#include <gtest/gtest.h>

namespace brix::test {
namespace {

// Checks how a shot is shown on a hand model. Hand spawns a player with one weapon and hangs the
// model on its body; a test then sends the model a notice by message name, or calls Fire, and
// reads the bullets, projectiles, sound log, flash and shells. The number in a notice is a spread
// in degrees for the machine gun, a pellet count for the shotgun and a launch speed for the
// launcher. Bullets, sound and flash are there as soon as the message returns, while the shell
// needs steps.
constexpr const char* kGun =
    R"("machineGun": {"bullet": "Test/Bullet", "fireSound": {"name": "Shot", "length": 0.1},
    "AimErrorAngle": 2.0})";

// The range's player holding one weapon, with a hand model of the same name on its body (as
// the bodies' models are named), which looks for its first-person weapon when it first shows.
struct Hand {
    WeaponRig rig;
    GameObject* player = nullptr;
    GameObject* model = nullptr;
    WeaponSync* sync = nullptr;

    // Templates must be defined before anything is made from them, and the player spawned before
    // the model, which is created as its child.
    explicit Hand(const TestWeapon& weapon) {
        rig.defineTemplate("Test/Shell", R"({"name": "Shell", "components": [{"type": "Rigidbody"},
            {"type": "BoxCollider", "size": [0.01, 0.01, 0.03]}]})");
        rig.defineTemplate("Test/Model",
                           R"({"name": ")" + weapon.name + R"(", "components": [{"type": "AudioSource"},
            {"type": "WeaponSync", "firePoint": "FirePoint", "muzzleFlash": "MuzzleFlash", "canEject": true,
             "ejectionPort": "EjectionPort", "shellTemplate": "Test/Shell"}],
          "children": [{"name": "FirePoint", "position": [0, 0, 0.3]},
                       {"name": "MuzzleFlash", "components": [{"type": "Renderer"}]},
                       {"name": "EjectionPort", "position": [0.1, 0, 0]}]})");
        rig.definePlayer({weapon});
        player = rig.spawn();
        // The turn of 5 degrees sets the muzzle's direction apart from the body's, so the tests
        // measure against firePoint.
        model = rig.engine().instantiate("Test/Model", {0.3f, 1.2f, 0.2f}, Quat::euler(0, 5, 0), player);
        sync = model->getComponent<WeaponSync>();
        rig.step(2);
    }
    void notice(const char* name, float value) { model->sendMessage(name, Value(value)); }
    std::vector<Bullet*> bullets() { return rig.engine().findObjectsOfType<Bullet>(); }
    int shells() {
        int n = 0;
        // The shell template sets no tag, so its copies are searched for among the untagged
        // objects and told apart by name.
        for (GameObject* o : rig.engine().findObjectsWithTag("Untagged"))
            n += o->name() == "Shell";
        return n;
    }
    bool flash() { return sync->muzzleFlash->enabled(); }
    size_t plays(const char* clip) { return rig.engine().local<AudioLog>().count(clip); }
    Vec3 muzzle() { return sync->firePoint->transform().forward(); }
};

TEST(Drawing, AMachineGunNoticeIsOneHarmlessBulletWithinTheSpreadASoundAFlashAndAShell) {
    Hand h({"Gun", 0, kGun, {}, {}});
    ASSERT_TRUE(h.sync->firstPersonWeapon);
    EXPECT_EQ(h.sync->bullet.path, "Test/Bullet") << "taken from the first-person weapon";
    EXPECT_FALSE(h.flash()) << "off until a shot";

    h.notice("syncMachineGun", 3.0f);
    std::vector<Bullet*> drawn = h.bullets();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_FALSE(drawn[0]->doDamage);
    EXPECT_FALSE(drawn[0]->firedByAi);
    EXPECT_EQ(drawn[0]->shooter.get(), h.player);
    Vec3 muzzle = h.muzzle();
    // The bound is the notice's 3 degrees, not the 2 degrees of AimErrorAngle in kGun; 1e-3 allows
    // for rounding.
    EXPECT_LE(Vec3::angle(muzzle, drawn[0]->transform().forward()), 3.0f + 1e-3f);
    EXPECT_EQ(h.plays("Shot"), 1u);
    EXPECT_TRUE(h.flash());
    EXPECT_EQ(h.shells(), 0);
    h.rig.step(1);
    EXPECT_TRUE(h.flash());
    // At 0.02 s a step, the flash of 0.04 s is still on after one step and over after three, at
    // 0.06 s.
    h.rig.step(2);
    EXPECT_FALSE(h.flash()) << "0.04 s of flash";
    EXPECT_EQ(h.shells(), 1) << "then the shell";
}

TEST(Drawing, AShotgunNoticeIsItsPelletCountSpreadThreeDegreesWithOneSound) {
    Hand h({"Gun", 0, kGun, {}, {}});
    h.notice("syncShotGun", 5.0f);
    std::vector<Bullet*> pellets = h.bullets();
    ASSERT_EQ(pellets.size(), 5u);
    Vec3 muzzle = h.muzzle();
    for (Bullet* p : pellets) {
        EXPECT_FALSE(p->doDamage);
        EXPECT_LE(Vec3::angle(muzzle, p->transform().forward()), 3.0f + 1e-3f);
    }
    EXPECT_EQ(h.plays("Shot"), 1u);
}

TEST(Drawing, ANewShotCutsThePreviousShotsFlashAndShell) {
    Hand h({"Gun", 0, kGun, {}, {}});
    h.notice("syncMachineGun", 0.0f);
    h.rig.step(1);
    h.notice("syncMachineGun", 0.0f);
    EXPECT_TRUE(h.flash());
    // This is 0.04 s after the first shot, when its own flash would have ended; the second, fired
    // at 0.02 s, lasts until 0.06 s, and the last check comes at 0.08 s.
    h.rig.step(1);
    EXPECT_TRUE(h.flash()) << "the second shot's flash";
    h.rig.step(2);
    EXPECT_FALSE(h.flash());
    EXPECT_EQ(h.shells(), 1) << "the first shot's shell never came";
    EXPECT_EQ(h.bullets().size(), 2u);
}

TEST(Drawing, ALauncherNoticeLaunchesARemoteShellButAThrownGrenadeShowsNothing) {
    // The two weapons share their fields and differ only in name, so the name alone decides
    // whether a notice shows anything. Each gets a new Hand, so nothing launched or played for one
    // counts for the other.
    for (const char* name : {"Launcher", "Grenade"}) {
        SCOPED_TRACE(name);
        Hand h(
            {name,
             1,
             R"("grenadeLauncher": {"projectile": "Test/Grenade", "fireSound": {"name": "Thump", "length": 0.2}})",
             {},
             {}});
        h.notice("syncGrenadeLauncher", 20.0f);
        std::vector<Projectile*> launched = h.rig.engine().findObjectsOfType<Projectile>();
        if (std::string(name) == "Grenade") {
            EXPECT_TRUE(launched.empty());
            EXPECT_EQ(h.plays("Thump"), 0u);
            continue;
        }
        ASSERT_EQ(launched.size(), 1u);
        EXPECT_TRUE(launched[0]->isRemote) << "its explosion deals no damage";
        EXPECT_EQ(h.plays("Thump"), 1u);
        // The force of one physics step: initialSpeed × 50 on a body of mass 1.
        h.rig.step(1);
        Vec3 v = launched[0]->getComponent<Rigidbody>()->velocity();
        // A force of 20 x 50 = 1000 on mass 1 for 0.02 s gives a speed of 20; the 0.5 leaves room
        // for what gravity adds in the step.
        EXPECT_NEAR(v.magnitude(), 20.0f, 0.5f);
        EXPECT_GT(Vec3::dot(v.normalized(), h.sync->firePoint->transform().forward()), 0.99f);
    }
}

TEST(Drawing, ABotsTriggerFiresABulletThatFliesOnTheBotBulletLayer) {
    Hand h({"Gun", 0, kGun, {}, {}});
    h.sync->Fire(true);
    std::vector<Bullet*> drawn = h.bullets();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_TRUE(drawn[0]->firedByAi);
    EXPECT_FALSE(drawn[0]->doDamage);
    h.rig.step(1);
    // The layer is asked for by name, so the test does not depend on its number, and it is read
    // after a step.
    EXPECT_EQ(drawn[0]->gameObject().layer(), PhysicsSystem::of(h.rig.engine()).layers().layer("AiBullet"));
}

} // namespace
} // namespace brix::test
