// WeaponScript: the rate control shared by the paths, and the machine-gun path (one bullet a
// shot from a magazine with a reserve counted in bullets; sniper weapons take it too).
#include "weapons/WeaponScript.h"

#include "platform/core/Engine.h"
#include "platform/physics/CharacterMotor.h"
#include "weapons/ShotSpawn.h"
#include "weapons/WeaponAnimator.h"

#include <algorithm>

namespace brix {

void WeaponScript::fireDue(float interval, const int32_t& rounds, Routine (WeaponScript::*shot)()) {
    double now = time().time;
    // An idle gun fires at once: the first shot is due as if it had come at the last frame.
    if (nextFireTime < now - interval) nextFireTime = now - time().deltaTime;
    while (nextFireTime < now && rounds > 0) {
        // A shot routine that cannot start would fire nothing and use no round: stop there.
        if (!startRoutine((this->*shot)())) return;
        nextFireTime += interval;
    }
}

void WeaponScript::machineGunStep() {
    if (fire && !isReload) {
        machineGunFire();
    } else {
        if (motor) motor->canRun = true;
        if (machineGun.muzzleFlash) machineGun.muzzleFlash->setActive(false);
    }
    if (isReload) canAim = false;
}

void WeaponScript::machineGunFire() {
    if (machineGun.bulletsLeft <= 0) return;
    fireDue(machineGun.fireRate, machineGun.bulletsLeft, &WeaponScript::machineGunOneShot);
}

Routine WeaponScript::machineGunOneShot() {
    // The bullet flies straight at the aim point; the spread only scatters the copies that the
    // other clients draw from the shot notice.
    Transform& fp = muzzle();
    Vec3 from = fp.position();
    Quat toAimPoint = Quat::lookRotation(GetCenterOfScreen() - from);
    spawnBullet(engine(), machineGun.bullet, from, toAimPoint, true, player.get());

    lastShot = time().time;
    machineGun.bulletsLeft -= 1;
    playSound(machineGun.fireSound);
    startRoutine(machineGunMuzzleFlash());
    if (!aimed || Aim.playAnimation)
        if (WeaponAnimator* a = animation()) a->Fire();
    if (Recoil) {
        recoilLook();
        startRoutine(machineGunCameraRecoil());
    }
    sendShotNotice();
    if (machineGun.clips > 0 && machineGun.bulletsLeft == 0) {
        noBullets = true;
        co_await wait(1.0);
        if (!isReload) startRoutine(machineGunReload());
    }
}

Routine WeaponScript::machineGunMuzzleFlash() {
    if (GameObject* flash = machineGun.muzzleFlash.get()) {
        float degrees = static_cast<float>(random().range(0, 359));
        flash->transform().setLocalRotation(Quat::angleAxis(degrees, Vec3::left()));
        flash->setActive(true);
    }
    if (machineGun.pointLight) machineGun.pointLight->setActive(true);
    co_await wait(0.04);
    if (machineGun.muzzleFlash) machineGun.muzzleFlash->setActive(false);
    if (machineGun.pointLight) machineGun.pointLight->setActive(false);
}

Routine WeaponScript::machineGunCameraRecoil() {
    float s = CameraRecoil.shakeAmount;
    float pitch = random().range(-s, 0.0f);
    float yaw = random().range(-s, s);
    camPos = Quat::euler(pitch, yaw, 0.0f);
    co_await wait(0.05);
    camPos = camDefaultRotation;
}

Routine WeaponScript::machineGunReload() {
    aimed = false;
    canAim = false;
    isReload = true;
    if (WeaponAnimator* a = animation()) a->Reloading(machineGun.reloadTime);
    playSound(machineGun.reloadSound);
    co_await wait(machineGun.reloadTime);
    refill(machineGun.bulletsLeft, machineGun.clips, machineGun.bulletsPerClip);
    endReload();
}

void WeaponScript::refill(int32_t& magazine, int32_t& reserve, int32_t capacity) {
    if (reserve <= 0) return;
    int32_t need = std::max(0, capacity - magazine);
    if (need < reserve) {
        reserve -= need;
        magazine += need;
    } else {
        magazine += reserve;
        reserve = 0;
    }
}

void WeaponScript::endReload() {
    noBullets = false;
    canAim = true;
    isReload = false;
    if (motor) motor->canRun = true;
}

} // namespace brix
