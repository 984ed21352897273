// WeaponScript: the shotgun (pellets from a magazine of shells), the grenade launcher (a
// physics projectile from a plain count of grenades) and the knife (a strike after the swing).
#include "weapons/WeaponScript.h"

#include "platform/core/Engine.h"
#include "platform/physics/CharacterMotor.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"
#include "weapons/ShotSpawn.h"
#include "weapons/WeaponAnimation.h"

namespace brix {

// ---------------------------------------------------------------- shotgun

void WeaponScript::shotGunStep() {
    if (fire && !isReload)
        shotGunFire();
    else if (motor)
        motor->canRun = true;
    if (isReload) canAim = false;
}

void WeaponScript::shotGunFire() {
    if (ShotGun.bulletsLeft <= 0) return;
    fireDue(ShotGun.fireRate, ShotGun.bulletsLeft, &WeaponScript::shotGunOneShot);
}

Routine WeaponScript::shotGunOneShot() {
    Transform& fp = muzzle();
    fp.lookAt(GetCenterOfScreen());
    // The pellets fan out around the weapon's own forward direction, not around the aim point.
    Quat weapon = transform().rotation();
    Vec3 from = fp.position();
    for (int32_t i = 0; i < ShotGun.fractions; ++i)
        spawnBullet(engine(), ShotGun.bullet, from, weapon * spreadRotation(random(), ShotGun.errorAngle),
                    true, player.get());
    lastShot = time().time;
    playSound(ShotGun.fireSound);
    ShotGun.bulletsLeft -= 1;
    if (!aimed || Aim.playAnimation)
        if (weaponAnimation) weaponAnimation->Fire();
    sendShotNotice();
    startRoutine(shotGunSmokeEffect());
    if (Recoil) {
        startRoutine(heavyCameraRecoil());
        recoilLook();
    }
    if (ShotGun.clips > 0 && ShotGun.bulletsLeft == 0) {
        noBullets = true;
        co_await wait(1.0);
        if (!isReload) startRoutine(shotGunReload());
    }
}

Routine WeaponScript::shotGunSmokeEffect() {
    if (!ShotGun.smoke) co_return;
    ShotGun.smoke->play();
    co_await wait(0.3);
    if (ShotGun.smoke) ShotGun.smoke->stop();
}

Routine WeaponScript::heavyCameraRecoil() {
    float s = CameraRecoil.shakeAmount;
    float pitch = random().range(-1.5f * s, -s);
    float yaw = random().range(s / 3.0f, s * 0.5f); // always to the right
    camPos = Quat::euler(pitch, yaw, 0.0f);
    co_await wait(0.1);
    camPos = camDefaultRotation;
}

Routine WeaponScript::shotGunReload() {
    aimed = false;
    isReload = true;
    if (weaponAnimation) weaponAnimation->Reloading(ShotGun.reloadTime);
    playSound(ShotGun.reloadSound);
    co_await wait(ShotGun.reloadTime);
    refill(ShotGun.bulletsLeft, ShotGun.clips, ShotGun.bulletsPerClip);
    endReload();
}

// ---------------------------------------------------------------- grenade launcher

void WeaponScript::grenadeLauncherStep() {
    if (fire && !isReload)
        grenadeLauncherFIre();
    else if (motor)
        motor->canRun = true;
}

void WeaponScript::grenadeLauncherFIre() {
    if (grenadeLauncher.ammoCount <= 0 || !canFire) return;
    // The reload time is also the shortest interval between two launches.
    fireDue(grenadeLauncher.reloadTime, grenadeLauncher.ammoCount, &WeaponScript::grenadeLauncherOneShot);
}

void WeaponScript::launcherShotEffects() {
    if (!aimed || Aim.playAnimation)
        if (weaponAnimation) weaponAnimation->Fire();
    if (Recoil) {
        recoilLook();
        startRoutine(heavyCameraRecoil());
    }
}

Routine WeaponScript::grenadeLauncherOneShot() {
    GrenadeLauncher& gl = grenadeLauncher;
    if (gl.shotDelay > 0.0f) {
        launcherShotEffects();
        startRoutine(grenadeLauncherReload());
        co_await wait(gl.shotDelay);
    }
    sendShotNotice();
    Transform& fp = muzzle();
    if (GameObject* shell = spawnProjectile(engine(), gl.projectile, fp.position(), fp.rotation(), false)) {
        if (Rigidbody* body = shell->getComponent<Rigidbody>())
            body->setVelocity(
                transform().transformDirection(Vec3(0, 0, static_cast<float>(gl.initialSpeed))));
        if (player) ignoreShooterCollisions(*shell, *player);
    }
    lastShot = time().time;
    gl.ammoCount -= 1;
    playSound(gl.fireSound);
    // A negative delay launches at once with neither the effects nor the reload.
    if (gl.shotDelay == 0.0f) {
        launcherShotEffects();
        if (gl.ammoCount > 0) startRoutine(grenadeLauncherReload());
    }
}

Routine WeaponScript::grenadeLauncherReload() {
    isReload = true;
    co_await wait(grenadeLauncher.waitBeforeReload);
    aimed = false;
    if (weaponAnimation) weaponAnimation->Reloading(grenadeLauncher.reloadTime);
    playSound(grenadeLauncher.reloadSound);
    co_await wait(grenadeLauncher.reloadTime);
    isReload = false;
}

// ---------------------------------------------------------------- knife

Routine WeaponScript::knifeOneShot() {
    if (time().time <= lastShot + knife.fireRate) co_return;
    Transform& fp = muzzle();
    fp.lookAt(GetCenterOfScreen());
    playSound(knife.fireSound);
    if (weaponAnimation) weaponAnimation->Fire();
    sendShotNotice();
    co_await wait(knife.delayTime);
    // The strike leaves from wherever the swing has turned the fire point by now.
    Transform& now = muzzle();
    spawnBullet(engine(), knife.bullet, now.position(), now.rotation(), true, player.get());
    // Set when the strike lands: presses during the swing each start another strike.
    lastShot = time().time;
}

} // namespace brix
