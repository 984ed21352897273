// The shotgun, grenade-launcher and knife paths of WeaponScript on the range.
#include "platform/audio/AudioLog.h"
#include "platform/physics/Rigidbody.h"
#include "weapons/Bullet.h"
#include "weapons/Projectile.h"
#include "weapons/WeaponRig.h"
#include "weapons/WeaponScript.h"

#include <gtest/gtest.h>

namespace brix::test {
namespace {

// Puts one weapon in a player's hands and drives it with simulated input. A test calls arm first,
// which sets w, then presses or holds the trigger, steps the clock, and compares the weapon's own
// counters with the objects and sounds it has made. The fixture clears nothing between steps, so
// what bullets, shells and plays return are totals for the whole test.
struct Kinds : ::testing::Test {
    WeaponRig rig;
    WeaponScript* w = nullptr;

    // fields is the inside of a JSON object without its outer braces. The weapon is looked up
    // after the spawn and two frames, so w is null until this has run.
    void arm(const std::string& name, int kind, const std::string& fields) {
        rig.definePlayer({{name, kind, fields, {}, {}}});
        ASSERT_TRUE(rig.spawn());
        rig.step(2);
        w = rig.weapon(name);
        ASSERT_TRUE(w);
    }
    // One tap and one frame of 0.02 s. A shot without delay already exists when this returns, and
    // the tests count on that.
    void press() {
        rig.input().tapKey(Key::Mouse0);
        rig.step();
    }
    size_t plays(const char* clip) { return rig.engine().local<AudioLog>().count(clip); }
    std::vector<Bullet*> bullets() { return rig.engine().findObjectsOfType<Bullet>(); }
    std::vector<Projectile*> shells() { return rig.engine().findObjectsOfType<Projectile>(); }
};

// Ends inside the ShotGun object, after a comma: a test must append the magazine, the reserve and
// the closing brace.
constexpr const char* kShotgun = R"("singleFire": true, "ShotGun": {"bullet": "Test/Bullet", "fractions": 5,
    "errorAngle": 3, "fireRate": 0.5, "reloadTime": 1.0, "fireSound": {"name": "Blast", "length": 0.3},
    "reloadSound": {"name": "Pump", "length": 0.5}, )";

TEST_F(Kinds, AShotgunShotIsFivePelletsFannedAroundTheWeaponFromOneShell) {
    arm("Shotgun", 2, std::string(kShotgun) + R"("bulletsPerClip": 4, "clips": 8}, "Recoil": true)");
    press();
    std::vector<Bullet*> pellets = bullets();
    ASSERT_EQ(pellets.size(), 5u);
    // The whole fan costs one shell, 4 - 1 = 3, and makes one sound, not one for each pellet.
    EXPECT_EQ(w->ShotGun.bulletsLeft, 3);
    EXPECT_EQ(plays("Blast"), 1u);
    Vec3 forward = w->transform().forward();
    for (Bullet* p : pellets) {
        EXPECT_TRUE(p->doDamage);
        EXPECT_EQ(p->shooter.get(), rig.h().find(0, "Player"));
        // Euler angles inside a ball of 3 degrees turn the forward axis by at most 3 degrees.
        EXPECT_LE(Vec3::angle(forward, p->transform().forward()), 3.0f + 1e-3f);
    }
    // Held, the trigger fires again only after the shotgun's rate.
    rig.input().setMouseButton(0, true);
    // 0.3 s is short of the 0.5 s rate; 0.6 s is past it but short of a further shot at 1.0 s. So
    // exactly one more shell goes, 3 - 1 = 2, and the pellets come to 5 + 5 = 10. The button
    // repeats although singleFire is true.
    rig.h().stepSeconds(0.3);
    EXPECT_EQ(w->ShotGun.bulletsLeft, 3);
    rig.h().stepSeconds(0.3);
    EXPECT_EQ(w->ShotGun.bulletsLeft, 2);
    EXPECT_EQ(bullets().size(), 10u);
}

TEST_F(Kinds, AShotgunWithoutReserveNeitherReloadsOnTheKeyNorAfterItsLastShell) {
    arm("Shotgun", 2, std::string(kShotgun) + R"("bulletsPerClip": 2, "clips": 0})");
    press();
    rig.input().tapKey(Key::R);
    // Also longer than the 0.5 s fire rate, so the next press is not held back and spends the
    // second shell.
    rig.h().stepSeconds(0.6);
    EXPECT_FALSE(w->isReload);
    press();
    EXPECT_EQ(w->ShotGun.bulletsLeft, 0);
    // Long enough for a whole wait of 1 s and a reload of 1 s, after which isReload would be false
    // again. The count of "Pump" and the fruitless last press show that no reload ran in between.
    rig.h().stepSeconds(3.0);
    EXPECT_FALSE(w->isReload);
    EXPECT_FALSE(w->noBullets);
    EXPECT_EQ(plays("Pump"), 0u);
    press();
    EXPECT_EQ(bullets().size(), 10u) << "an empty shotgun fires nothing";

    // With a reserve, the empty magazine reloads one second after the last shell.
    WeaponRig r;
    r.definePlayer({{"Shotgun", 2, std::string(kShotgun) + R"("bulletsPerClip": 2, "clips": 5})", {}, {}}});
    ASSERT_TRUE(r.spawn());
    r.step(2);
    WeaponScript* g = r.weapon("Shotgun");
    for (int i = 0; i < 2; ++i) {
        r.input().tapKey(Key::Mouse0);
        r.h().stepSeconds(0.6);
    }
    ASSERT_EQ(g->ShotGun.bulletsLeft, 0);
    EXPECT_TRUE(g->noBullets);
    // The start must be seen before the end is awaited: isReload is false during the wait too, so
    // the second condition alone would hold at once.
    ASSERT_TRUE(r.h().stepUntil([&] { return g->isReload; }, 100));
    ASSERT_TRUE(r.h().stepUntil([&] { return !g->isReload; }, 100));
    EXPECT_EQ(g->ShotGun.bulletsLeft, 2);
    // The reserve counts shells, not magazines: filling two places takes it from 5 to 3.
    EXPECT_EQ(g->ShotGun.clips, 3);
}

// Returns the grenadeLauncher object already closed, unlike kShotgun; values brings its remaining
// fields, without a trailing comma.
std::string launcher(const std::string& values) {
    return R"("grenadeLauncher": {"projectile": "Test/Grenade", "fireSound": {"name": "Thump", "length": 0.3},
        "reloadSound": {"name": "Load", "length": 0.3}, "initialSpeed": 20, )" +
           values + "}";
}

TEST_F(Kinds, ALauncherWithOneGrenadeLaunchesOnceAtTheWeaponsForwardSpeed) {
    arm("Launcher", 1,
        R"("singleFire": true, )" + launcher(R"("ammoCount": 1, "shotDelay": 0, "reloadTime": 0.5)"));
    press();
    std::vector<Projectile*> launched = shells();
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_FALSE(launched[0]->isRemote);
    Rigidbody* body = launched[0]->getComponent<Rigidbody>();
    // Read in the frame of the launch, before further steps of flight can change it.
    Vec3 v = body->velocity();
    Vec3 expected = w->transform().forward() * 20.0f;
    EXPECT_NEAR(v.x, expected.x, 1e-3f);
    EXPECT_NEAR(v.y, expected.y, 1e-3f);
    EXPECT_NEAR(v.z, expected.z, 1e-3f);
    EXPECT_EQ(w->grenadeLauncher.ammoCount, 0);
    EXPECT_FALSE(w->isReload) << "no reload after the last grenade";
    // Outlasts the reloadTime of 0.5 s, so the second press fails for want of a grenade and not
    // because of a running reload.
    rig.h().stepSeconds(1.0);
    press();
    EXPECT_EQ(shells().size(), 1u);
    EXPECT_EQ(plays("Thump"), 1u);
    EXPECT_EQ(plays("Load"), 0u);
}

TEST_F(Kinds, ALaunchersShotDelayStartsTheReloadAtThePressAndLaunchesLater) {
    arm("Launcher", 1,
        R"("singleFire": true, )" +
            launcher(R"("ammoCount": 3, "shotDelay": 0.5, "waitBeforeReload": 0.1, "reloadTime": 0.3)"));
    press();
    EXPECT_TRUE(w->isReload) << "the reload starts with the press";
    EXPECT_TRUE(shells().empty());
    // With the frame of the press this makes about 0.46 s, short of the 0.5 s shotDelay; the next
    // 0.1 s passes it. The reload's own times add up to 0.1 + 0.3 = 0.4 s, so the grenade leaves
    // after them.
    rig.h().stepSeconds(0.44);
    EXPECT_TRUE(shells().empty());
    EXPECT_EQ(plays("Load"), 1u) << "after waitBeforeReload";
    rig.h().stepSeconds(0.1);
    EXPECT_EQ(shells().size(), 1u);
    EXPECT_EQ(plays("Thump"), 1u);
    EXPECT_EQ(w->grenadeLauncher.ammoCount, 2);
}

TEST_F(Kinds, AHeldLauncherTriggerLaunchesAtMostOnceAReloadCycle) {
    arm("Launcher", 1,
        launcher(R"("ammoCount": 3, "shotDelay": 0, "waitBeforeReload": 0.5, "reloadTime": 0.5)"));
    rig.input().setMouseButton(0, true);
    std::vector<double> launches;
    size_t seen = 0;
    // 175 frames are 3.5 s, time enough for a fourth launch one second after the third, but the
    // three grenades are spent by then.
    for (int f = 0; f < 175; ++f) {
        rig.step();
        // seen is the highest count so far, so a time is noted only when the number of shells has
        // grown.
        if (shells().size() > seen) {
            seen = shells().size();
            launches.push_back(rig.engine().time().time);
        }
    }
    ASSERT_EQ(launches.size(), 3u);
    for (size_t i = 1; i < launches.size(); ++i)
        EXPECT_GE(launches[i] - launches[i - 1], 1.0 - 1e-6) << "waitBeforeReload + reloadTime";
    EXPECT_EQ(w->grenadeLauncher.ammoCount, 0);
}

// A strike's bullet appears delayTime after its press, while fireRate runs from the hit. That is
// why a second press before the first hit is accepted.
constexpr const char* kKnife =
    R"("singleFire": true, "knife": {"bullet": "Test/Strike", "fireSound": {"name": "Swish", "length": 0.2},
    "fireRate": 0.5, "delayTime": 0.3})";

TEST_F(Kinds, KnifeStrikesLandAfterTheSwingAndEachPressDuringASwingStrikesAgain) {
    arm("Knife", 3, kKnife);
    EXPECT_FALSE(w->canAim);
    press();
    rig.h().stepSeconds(0.08);
    press(); // 0.1 s after the first, before its strike has landed
    EXPECT_TRUE(bullets().empty());
    EXPECT_EQ(plays("Swish"), 2u);
    // Counted from the first press, its strike lands at 0.3 s and the second one's at 0.4 s: each
    // press keeps its own delay.
    rig.h().stepSeconds(0.2);
    EXPECT_EQ(bullets().size(), 1u);
    rig.h().stepSeconds(0.1);
    ASSERT_EQ(bullets().size(), 2u);
    for (Bullet* b : bullets())
        EXPECT_TRUE(b->doDamage);

    // Within fireRate of the last hit a press does nothing; after it, it strikes again.
    press();
    // This wait serves twice: a strike begun by the ignored press would land within it, and it
    // carries the time past fireRate, so the next press counts.
    rig.h().stepSeconds(0.5);
    EXPECT_EQ(bullets().size(), 2u);
    EXPECT_EQ(plays("Swish"), 2u);
    press();
    rig.h().stepSeconds(0.4);
    EXPECT_EQ(bullets().size(), 3u);

    // Holding the button strikes nothing more: the knife answers presses only.
    rig.input().setMouseButton(0, true);
    rig.h().stepSeconds(2.0);
    EXPECT_EQ(bullets().size(), 3u);
}

} // namespace
} // namespace brix::test
