// The machine-gun path of WeaponScript on a real player in a real physics world: the rate
// control, the first shot after idle, reloads, aiming against running and reloading, auto-fire
// and pause.
#include "platform/audio/AudioLog.h"
#include "platform/physics/CharacterMotor.h"
#include "progression/GameResources.h"
#include "weapons/Bullet.h"
#include "weapons/WeaponManager.h"
#include "weapons/WeaponRig.h"
#include "weapons/WeaponScript.h"

#include <gtest/gtest.h>

namespace brix::test {
namespace {

// The clip names are the keys under which the tests count plays in the AudioLog.
constexpr const char* kSounds =
    R"("fireSound": {"name": "Shot", "length": 0.1}, "reloadSound": {"name": "Reload", "length": 0.5})";

// A machine gun of the range with its record's fields (the sounds and the slow bullet added).
TestWeapon gun(const std::string& record, const std::string& script = {}) {
    // `record` goes inside the machineGun object and `script` beside it, as further fields of the
    // weapon. Both are JSON members without a leading or trailing comma, since the joining commas
    // are added here.
    std::string fields =
        R"("machineGun": {"bullet": "Test/Bullet", )" + std::string(kSounds) + ", " + record + "}";
    // The comma is added only when something follows it; a trailing one would leave the JSON
    // malformed.
    if (!script.empty()) fields += ", " + script;
    return {"Gun", 0, fields, {}, {}};
}

// A new fixture is made for each test, so `rig` starts fresh. Tests that loop over several cases
// build a WeaponRig of their own for each case, so ammunition, preferences and sounds do not carry
// over.
struct Firing : ::testing::Test {
    WeaponRig rig;
    WeaponScript* w = nullptr;

    // Call it once, before anything that uses `w`. An ASSERT that fails in here returns from arm()
    // alone; the calling test goes on.
    void arm(const TestWeapon& weapon, const std::string& motor = {}) {
        rig.definePlayer({weapon}, motor);
        ASSERT_TRUE(rig.spawn());
        rig.step(2); // started and selected
        w = rig.weapon(weapon.name);
        ASSERT_TRUE(w);
    }
    int left() const { return w->machineGun.bulletsLeft; }
    // Counts the plays since the rig was made, including sounds that have ended, so expected
    // values are running totals.
    size_t plays(const char* clip) { return rig.engine().local<AudioLog>().count(clip); }
    // Sets a held state that lasts until it is changed, unlike tapKey, which stands for a single
    // press.
    void trigger(bool down) { rig.input().setMouseButton(0, down); }
};

// Shots are scheduled by time and not by frame, so one frame may fire several. With no reserve
// nothing refills the magazine, and 200 - left() is the number of shots fired so far.
TEST_F(Firing, HeldTriggerKeepsTheRateAcrossLongFrames) {
    arm(gun(R"("fireRate": 0.05, "bulletsPerClip": 200, "clips": 0)"));
    trigger(true);
    rig.step(); // the input is read after the firing step: nothing yet
    EXPECT_EQ(left(), 200);
    rig.step();
    EXPECT_EQ(left(), 199);
    EXPECT_EQ(rig.bulletsAlive(), 1);

    // A frame longer than twice the rate counts as idle: the shots are due from the last frame
    // on, at 0.08, 0.13 and 0.18 s into a frame that ends at 0.20 s.
    rig.tick(0.12f);
    EXPECT_EQ(left(), 196);
    EXPECT_EQ(rig.bulletsAlive(), 4);
    // One shot from the ordinary frame and three from the long one, each with its own sound and
    // its own bullet.
    EXPECT_EQ(plays("Shot"), 4u);

    // Frames of 0.06 s, a little longer than the rate: some hold two shots, and the long-run
    // rate stays one shot per 0.05 s.
    int before = left();
    int doubles = 0;
    for (int f = 0; f < 50; ++f) {
        int was = left();
        rig.tick(0.06f);
        // Adds 1 for a frame that fired exactly two shots and 0 for any other.
        doubles += was - left() == 2;
    }
    // 50 frames of 0.06 s are 3 s, which at 0.05 s a shot makes 60. The one shot of tolerance
    // covers where the window falls between two shots.
    EXPECT_NEAR(before - left(), 60, 1);
    EXPECT_GT(doubles, 0);

    // And over ordinary frames of 0.02 s as well.
    before = left();
    // 100 frames of 0.02 s are 2 s, hence 40 shots, although 0.05 s is not a whole number of
    // frames.
    rig.step(100);
    EXPECT_NEAR(before - left(), 40, 1);
    // This holds only while no bullet has hit anything or expired, so the test depends on the slow
    // bullet outliving all the firing above.
    EXPECT_EQ(rig.bulletsAlive(), 200 - left());
}

TEST_F(Firing, FirstShotAfterIdleComesInTheFrameAfterTheInputOrInTheFrameOfThePress) {
    struct Case {
        bool singleFire;
        int framesToFirstShot;
    };
    // An automatic weapon fires before the input is read and so responds one frame late; a
    // single-fire one acts on the press itself.
    for (Case c : {Case{false, 2}, Case{true, 1}}) {
        SCOPED_TRACE(c.singleFire ? "single fire" : "automatic");
        WeaponRig fresh;
        fresh.definePlayer({gun(R"("fireRate": 0.1, "bulletsPerClip": 10, "clips": 0)",
                                c.singleFire ? R"("singleFire": true)" : R"("singleFire": false)")});
        ASSERT_TRUE(fresh.spawn());
        fresh.step(2);
        WeaponScript* g = fresh.weapon("Gun");
        fresh.step(30); // idle well beyond the fire rate
        fresh.input().setMouseButton(0, true);
        int frames = 0;
        // The limit of ten frames ends the loop if no shot comes.
        while (g->machineGun.bulletsLeft == 10 && frames < 10) {
            fresh.step();
            ++frames;
        }
        EXPECT_EQ(frames, c.framesToFirstShot);
        // Exactly one round is gone: the 0.6 s of idling did not save up shots to be released
        // together.
        EXPECT_EQ(g->machineGun.bulletsLeft, 9);
    }
}

// `clips` counts rounds in reserve, not magazines: 35 of them fill a magazine of 40 only to 35.
TEST_F(Firing, EmptyMagazineReloadsOneSecondAfterTheLastShotFromAPartialReserve) {
    arm(gun(R"("fireRate": 0.05, "bulletsPerClip": 40, "clips": 35, "reloadTime": 1.0)"));
    trigger(true);
    ASSERT_TRUE(rig.h().stepUntil([&] { return left() == 0; }, 200));
    trigger(false);
    double lastShot = w->lastShot;
    // Between the last shot and the automatic reload the weapon is in a waiting state: noBullets
    // is set, isReload is not yet.
    EXPECT_TRUE(w->noBullets);
    EXPECT_FALSE(w->isReload);

    ASSERT_TRUE(rig.h().stepUntil([&] { return w->isReload; }, 200));
    // The tolerance is one frame of 0.02 s plus a little for rounding, because the change is seen
    // only at the end of a frame.
    EXPECT_NEAR(rig.engine().time().time - lastShot, 1.0, 0.021);
    EXPECT_EQ(plays("Reload"), 1u);
    EXPECT_FALSE(w->canAim);

    double started = rig.engine().time().time;
    ASSERT_TRUE(rig.h().stepUntil([&] { return !w->isReload; }, 200));
    EXPECT_NEAR(rig.engine().time().time - started, 1.0, 0.021);
    // 40 were missing but only 35 were left.
    EXPECT_EQ(left(), 35);
    EXPECT_EQ(w->machineGun.clips, 0);
    EXPECT_FALSE(w->noBullets);
    EXPECT_TRUE(w->canAim);
    EXPECT_TRUE(rig.motor()->canRun);

    // With the reserve gone, the next empty magazine stays empty.
    trigger(true);
    ASSERT_TRUE(rig.h().stepUntil([&] { return left() == 0; }, 200));
    trigger(false);
    // Longer than the 1 s wait and the 1 s reload together, so a reload would have started and
    // been heard by now.
    rig.h().stepSeconds(3.0);
    EXPECT_EQ(left(), 0);
    // The flag marks a reload that is due and not merely an empty magazine: with no reserve it
    // stays false even at zero rounds.
    EXPECT_FALSE(w->noBullets);
    EXPECT_EQ(plays("Reload"), 1u);
}

TEST_F(Firing, ReloadKeyStartsAReloadOnlyWithRoomInTheMagazineAndAReserve) {
    struct Case {
        const char* what;
        const char* record;
        int shotsFirst;
        bool reloading; // already in a reload when R comes
        size_t reloads; // reload sounds heard in all
    };
    const Case cases[] = {
        {"full magazine", R"("bulletsPerClip": 10, "clips": 20)", 0, false, 0},
        {"no reserve", R"("bulletsPerClip": 10, "clips": 0)", 3, false, 0},
        {"room and reserve", R"("bulletsPerClip": 10, "clips": 20)", 3, false, 1},
        {"during a reload", R"("bulletsPerClip": 10, "clips": 20)", 3, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WeaponRig r;
        r.definePlayer({gun(std::string(c.record) + R"(, "fireRate": 0.1, "reloadTime": 0.5)",
                            R"("singleFire": true)")});
        ASSERT_TRUE(r.spawn());
        r.step(2);
        WeaponScript* g = r.weapon("Gun");
        for (int s = 0; s < c.shotsFirst; ++s) {
            r.input().tapKey(Key::Mouse0);
            // Ten frames are 0.2 s, twice the fire rate, so the next press is not refused for
            // coming too soon.
            r.step(10);
        }
        int before = g->machineGun.bulletsLeft;
        if (c.reloading) {
            r.input().tapKey(Key::R);
            // 0.1 s into a reload of 0.5 s, so the second press of R falls well inside it.
            r.step(5);
            ASSERT_TRUE(g->isReload);
        }
        r.input().tapKey(Key::R);
        r.step(1);
        r.h().stepSeconds(1.0);
        EXPECT_EQ(r.engine().local<AudioLog>().count("Reload"), c.reloads);
        EXPECT_FALSE(g->isReload);
        // A reload takes the magazine from 7 back to 10. In the case during a reload `before` is
        // also 7, as the rounds move only when the reload ends.
        EXPECT_EQ(g->machineGun.bulletsLeft, c.reloads == 0 ? before : 10);
    }
}

TEST_F(Firing, AutomaticReloadAfterAManualOneStillPlaysAndMovesNothing) {
    // After the manual reload takes 3 rounds, a reserve of 20 leaves 17 and a reserve of 3 leaves
    // none. The second case shows that the pending automatic reload runs even with an empty
    // reserve.
    for (int reserve : {20, 3}) {
        SCOPED_TRACE(reserve);
        WeaponRig r;
        r.definePlayer({gun(R"("fireRate": 0.05, "bulletsPerClip": 3, "reloadTime": 0.3, "clips": )" +
                            std::to_string(reserve))});
        ASSERT_TRUE(r.spawn());
        r.step(2);
        WeaponScript* g = r.weapon("Gun");
        r.input().setMouseButton(0, true);
        ASSERT_TRUE(r.h().stepUntil([&] { return g->machineGun.bulletsLeft == 0; }, 100));
        r.input().setMouseButton(0, false);
        ASSERT_TRUE(g->noBullets);

        // The manual reload fills the magazine before the automatic one comes due.
        r.input().tapKey(Key::R);
        // Must be longer than the 0.3 s reload and shorter than the 1 s after which the automatic
        // one comes due.
        r.h().stepSeconds(0.5);
        EXPECT_EQ(g->machineGun.bulletsLeft, 3);
        EXPECT_EQ(g->machineGun.clips, reserve - 3);
        EXPECT_FALSE(g->isReload);

        // One second after the last shot the automatic reload runs as any reload does.
        ASSERT_TRUE(r.h().stepUntil([&] { return g->isReload; }, 100));
        EXPECT_FALSE(g->canAim);
        ASSERT_TRUE(r.h().stepUntil([&] { return !g->isReload; }, 100));
        // The manual reload and the automatic one were both heard, though the second found no
        // round missing and left both counts as they were.
        EXPECT_EQ(r.engine().local<AudioLog>().count("Reload"), 2u);
        EXPECT_EQ(g->machineGun.bulletsLeft, 3);
        EXPECT_EQ(g->machineGun.clips, reserve - 3);
        EXPECT_FALSE(g->noBullets);
        EXPECT_TRUE(g->canAim);
    }
}

TEST_F(Firing, RunningAndReloadingEndAimingAndBlockIt) {
    arm(gun(R"("fireRate": 0.1, "bulletsPerClip": 10, "clips": 10, "reloadTime": 0.5)",
            R"("singleFire": true)"));
    CharacterMotor* m = rig.motor();
    // One frame to read the key and one for the result to be seen. The key toggles, so the result
    // depends on the state before it.
    auto aimKey = [&] {
        rig.input().tapKey(Key::Mouse1);
        rig.step(2);
    };
    aimKey();
    EXPECT_TRUE(w->aimed);

    m->inputMoveDirection = Vec3(0, 0, 1);
    m->inputRun = true;
    ASSERT_TRUE(rig.h().stepUntil([&] { return m->Running; }, 50));
    // The motor has only just begun running; the weapon gets a further frame to notice it.
    rig.step();
    EXPECT_FALSE(w->aimed) << "running ends aiming";
    aimKey();
    EXPECT_FALSE(w->aimed) << "no aiming while running";
    m->inputMoveDirection = Vec3::zero();
    m->inputRun = false;
    ASSERT_TRUE(rig.h().stepUntil([&] { return !m->Running; }, 50));
    // Aiming did not come back by itself and the blocked press was not remembered. In either case
    // this tap would have switched aiming off.
    aimKey();
    EXPECT_TRUE(w->aimed);

    // Makes room in the magazine, without which the reload key would do nothing.
    rig.input().tapKey(Key::Mouse0);
    rig.step(3);
    rig.input().tapKey(Key::R);
    rig.step(2);
    ASSERT_TRUE(w->isReload);
    EXPECT_FALSE(w->aimed) << "a reload ends aiming";
    aimKey();
    EXPECT_FALSE(w->aimed) << "no aiming during a reload";
    // Aiming is available again only once the reload is over, and it takes a new press.
    ASSERT_TRUE(rig.h().stepUntil([&] { return !w->isReload; }, 100));
    aimKey();
    EXPECT_TRUE(w->aimed);
}

TEST_F(Firing, AutoFireShootsATargetUnderTheCentreOnlyWithAnAutomaticWeapon) {
    struct Case {
        const char* what;
        bool singleFire;
        const char* stored;
        bool fires;
    };
    const Case cases[] = {
        {"automatic, auto-fire on", false, "True", true},
        {"single fire, auto-fire on", true, "True", false},
        {"automatic, auto-fire off", false, "False", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WeaponRig r;
        // Stored before the player is spawned, so the weapon finds the setting when it starts. The
        // value is text, "True" or "False".
        r.engine().prefs().setString("Autofire", c.stored);
        r.definePlayer({gun(R"("fireRate": 0.1, "bulletsPerClip": 50, "clips": 0)",
                            c.singleFire ? R"("singleFire": true)" : R"("singleFire": false)")},
                       R"("tagsToShoot": ["Zombie"])");
        ASSERT_TRUE(r.spawn());
        r.step(2);
        WeaponScript* g = r.weapon("Gun");
        // Holds in all three cases: the target test does not depend on the auto-fire setting or on
        // the kind of weapon.
        EXPECT_TRUE(g->inSight) << "the wall ahead is tagged Zombie";
        r.h().stepSeconds(1.0);
        EXPECT_EQ(g->machineGun.bulletsLeft < 50, c.fires);
        if (c.fires) {
            // One second at 0.1 s a shot gives about ten, with no mouse button touched.
            EXPECT_NEAR(50 - g->machineGun.bulletsLeft, 10, 1);
        }
    }
}

TEST_F(Firing, PauseStopsFiringButNotTheTargetTest) {
    // With auto-fire off, the target in sight cannot fire the weapon, so any shot comes from the
    // held trigger.
    rig.engine().prefs().setString("Autofire", "False");
    arm(gun(R"("fireRate": 0.05, "bulletsPerClip": 50, "clips": 0)"), R"("tagsToShoot": ["Zombie"])");
    ASSERT_TRUE(w->inSight);
    rig.engine().time().timeScale = 0.0f;
    trigger(true);
    // Frames go on running while game time stands still, so the weapon is updated 20 times with no
    // time passing.
    rig.step(20);
    EXPECT_EQ(left(), 50);
    EXPECT_EQ(rig.bulletsAlive(), 0);

    // Turned away from the wall while paused: the test still follows.
    rig.h().find(0, "Player")->transform().setRotation(Quat::euler(0, 180, 0));
    rig.step(2);
    EXPECT_FALSE(w->inSight);
    EXPECT_EQ(left(), 50);

    rig.engine().time().timeScale = 1.0f;
    // The trigger has been held since the pause, so firing begins without a new press. The weapon
    // now faces away from its target, which does not matter to a manual trigger.
    rig.step(3);
    EXPECT_LT(left(), 50);
}

} // namespace
} // namespace brix::test
