/*
 * Turns a shot notice or a direct Fire call into one drawn shot, both ending in the same per-kind
 * drawing methods. Notices bring their number from outside, so they pass through accept first;
 * Fire takes its numbers from the linked first-person weapon and does nothing without one. Before
 * either, awake settles that link and copies the weapon's templates and sound over the model's
 * own. The machine-gun and shotgun paths share one flash routine, which is why their callers stop
 * the running routines before drawing.
 */
#include "weapons/WeaponSync.h"

#include "lobby/room_properties.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderer.h"
#include "weapons/ShotSpawn.h"
#include "weapons/WeaponScript.h"

#include <cmath>

namespace brix {

namespace Notices = lobby::WeaponSync;

void WeaponSync::describe(ComponentType<WeaponSync>& t) {
    t.field("firstPersonWeapon", &WeaponSync::firstPersonWeapon)
        .field("firePoint", &WeaponSync::firePoint)
        .field("bullet", &WeaponSync::bullet)
        .field("muzzleFlash", &WeaponSync::muzzleFlash)
        .field("projectile", &WeaponSync::projectile)
        .field("fireAudio", &WeaponSync::fireAudio)
        .field("canEject", &WeaponSync::canEject)
        .field("ejectionPort", &WeaponSync::ejectionPort)
        .field("shellTemplate", &WeaponSync::shellTemplate)
        .field("horizontalForce", &WeaponSync::horizontalForce)
        .field("verticalForce", &WeaponSync::verticalForce)
        .message(Notices::MachineGun, &WeaponSync::syncMachineGun)
        .message(Notices::ShotGun, &WeaponSync::syncShotGun)
        .message(Notices::GrenadeLauncher, &WeaponSync::syncGrenadeLauncher)
        .message(Notices::Knife, &WeaponSync::syncKnife)
        .message("Fire", &WeaponSync::Fire);
}

// Done when the model first shows rather than at its start: a notice can reach a model in the
// frame it was shown, before its start.
void WeaponSync::awake() {
    if (muzzleFlash) muzzleFlash->setEnabled(false);
    audio_ = getComponent<AudioSource>();
    if (audio_) audio_->playOnAwake = false;

    // A model left unlinked in the data mirrors its body's first-person weapon of its own name.
    if (!firstPersonWeapon)
        for (WeaponScript* w : transform().root()->gameObject().getComponentsInChildren<WeaponScript>(true))
            if (w->weaponName == gameObject().name()) {
                // The first weapon with a matching name wins; later duplicates are ignored.
                firstPersonWeapon = w;
                break;
            }
    WeaponScript* w = firstPersonWeapon.get();
    if (!w) return;
    // An unset sound in the weapon leaves the model's own in place, as the empty() tests below do
    // for templates.
    auto copy = [](auto& to, const auto& from) {
        if (from) to = from;
    };
    switch (w->GunType) {
    case gunType::MACHINE_GUN:
        if (!w->machineGun.bullet.empty()) bullet = w->machineGun.bullet;
        copy(fireAudio, w->machineGun.fireSound);
        break;
    case gunType::SHOTGUN:
        if (!w->ShotGun.bullet.empty()) bullet = w->ShotGun.bullet;
        copy(fireAudio, w->ShotGun.fireSound);
        break;
    case gunType::GRENADE_LAUNCHER:
        if (!w->grenadeLauncher.projectile.empty()) projectile = w->grenadeLauncher.projectile;
        copy(fireAudio, w->grenadeLauncher.fireSound);
        break;
    case gunType::KNIFE:
        copy(fireAudio, w->knife.fireSound);
        break;
    }
}

// ---------------------------------------------------------------- notices

bool WeaponSync::accept(const char* notice, float value, float lo, float hi) {
    if (std::isfinite(value) && value >= lo && value <= hi) return true;
    log().error(std::string("shot notice ") + notice + " on '" + gameObject().name() + "' dropped: value " +
                std::to_string(value) + " is not a number in [" + std::to_string(lo) + ", " +
                std::to_string(hi) + "]");
    return false;
}

void WeaponSync::syncMachineGun(float errorAngle) {
    if (!accept(Notices::MachineGun, errorAngle, -180.0f, 180.0f)) return;
    // Stopping comes before drawing, or the older routine would switch the new flash off early.
    // With a flash set, a shot 0.02 s after the last one cancels that shot's shell, which is only
    // ejected after the 0.04 s wait.
    stopAllRoutines();
    machineGunShot(errorAngle, false);
}

// The bounds also keep the later conversion to int in range. The fraction is cut off, so 7.9 draws
// 7 pellets, and 0 draws none but still plays the sound and flash.
void WeaponSync::syncShotGun(float fractions) {
    if (!accept(Notices::ShotGun, fractions, 0.0f, kMaxPellets)) return;
    stopAllRoutines();
    shotGunShot(fractions, false);
}

void WeaponSync::syncGrenadeLauncher(float initialSpeed) {
    if (!accept(Notices::GrenadeLauncher, initialSpeed, 0.0f, kMaxLaunchSpeed)) return;
    // A thrown grenade shows nothing on the other clients.
    if (firstPersonWeapon && firstPersonWeapon->weaponName == "Grenade") return;
    grenadeLauncherShot(initialSpeed);
}

// The number is not used for drawing, so every finite value passes. The call to accept serves only
// to log the error, as a non-finite value fails it whatever the bounds.
void WeaponSync::syncKnife(float temp) {
    if (!std::isfinite(temp)) {
        accept(Notices::Knife, temp, 0.0f, 0.0f);
        return;
    }
    knifeOneHit();
}

void WeaponSync::Fire(bool firedByAi) {
    WeaponScript* w = firstPersonWeapon.get();
    if (!w) return;
    switch (w->GunType) {
    case gunType::MACHINE_GUN:
        stopAllRoutines();
        // A direct trigger always uses the aimed spread, not NoAimErrorAngle.
        machineGunShot(w->machineGun.AimErrorAngle, firedByAi);
        break;
    case gunType::GRENADE_LAUNCHER:
        if (w->weaponName != "Grenade")
            grenadeLauncherShot(static_cast<float>(w->grenadeLauncher.initialSpeed));
        break;
    case gunType::SHOTGUN:
        stopAllRoutines();
        shotGunShot(static_cast<float>(w->ShotGun.fractions), firedByAi);
        break;
    case gunType::KNIFE:
        knifeOneHit();
        break;
    }
}

// ---------------------------------------------------------------- drawing

GameObject* WeaponSync::shooterRoot() {
    return &transform().root()->gameObject();
}

Transform& WeaponSync::muzzle() {
    return firePoint ? firePoint->transform() : transform();
}

void WeaponSync::playShot() {
    if (!audio_ || !fireAudio) return;
    audio_->clip = fireAudio;
    audio_->play();
}

void WeaponSync::ejectShell() {
    if (!canEject || !ejectionPort) return;
    Transform& self = transform();
    // The qualifier is needed because this method hides the free function of the same name. The
    // push follows the model's axes, not the port's: by default 50 to its right and 100 up.
    brix::ejectShell(engine(), shellTemplate, ejectionPort->transform(),
                     self.right() * horizontalForce + self.up() * verticalForce);
}

// Without a muzzle flash there is no wait, and the shell leaves at once. The flash is tested again
// after the wait because it may have gone in the meantime.
Routine WeaponSync::flashAndShell() {
    if (muzzleFlash) {
        muzzleFlash->setEnabled(true);
        co_await wait(0.04);
        if (muzzleFlash) muzzleFlash->setEnabled(false);
    }
    ejectShell();
}

void WeaponSync::machineGunShot(float errorAngle, bool firedByAi) {
    Transform& fp = muzzle();
    // The spread is multiplied on the right, so it turns within the muzzle's own frame.
    Quat turned = fp.rotation() * spreadRotation(random(), errorAngle);
    if (!spawnBullet(engine(), bullet, fp.position(), turned, false, shooterRoot(), firedByAi)) return;
    playShot();
    // The flash and the shell are a routine of this component: a newer shot stops them.
    startRoutine(flashAndShell());
}

void WeaponSync::shotGunShot(float fractions, bool firedByAi) {
    Transform& fp = muzzle();
    int pellets = static_cast<int>(fractions);
    for (int i = 0; i < pellets; ++i) {
        // The pellets of a drawn shot spread 3 degrees whatever the weapon's own spread.
        Quat turned = fp.rotation() * spreadRotation(random(), 3.0f);
        // A failed spawn ends the shot without sound or flash, though pellets already made stay.
        if (!spawnBullet(engine(), bullet, fp.position(), turned, false, shooterRoot(), firedByAi)) return;
    }
    playShot();
    startRoutine(flashAndShell());
}

void WeaponSync::grenadeLauncherShot(float initialSpeed) {
    if (projectile.empty()) return;
    Transform& fp = muzzle();
    GameObject* shell = spawnProjectile(engine(), projectile, fp.position(), fp.rotation(), true);
    if (!shell) return;
    // The launch is a force, not a set velocity as in WeaponScript, so the resulting speed depends
    // on the body's mass: a notice of 20 pushes with 1000.
    if (Rigidbody* body = shell->getComponent<Rigidbody>())
        body->addForce(shell->transform().forward() * (initialSpeed * 50.0f), ForceMode::Force);
    // Otherwise the projectile could strike the shooter's own colliders as it leaves the muzzle.
    ignoreShooterCollisions(*shell, *shooterRoot());
    playShot();
    ejectShell();
}

void WeaponSync::knifeOneHit() {
    playShot();
}

} // namespace brix
