// The option records of a first-person weapon (WeaponScript): one per firing path and one per
// feel (aim, sway, lag, camera kick). Plain values filled from the weapon's data; the values
// below are the defaults a weapon has when its data leaves a field out.
#pragma once

#include "platform/core/Fields.h"
#include "platform/core/Handles.h"
#include "platform/render/ParticleSystem.h"

#include <cstdint>

namespace brix {

// Which firing path a weapon takes; written in data as its number.
enum class gunType : int32_t { MACHINE_GUN = 0, GRENADE_LAUNCHER = 1, SHOTGUN = 2, KNIFE = 3 };

// One bullet per shot from a magazine with a reserve counted in bullets.
struct MachineGun {
    TemplateRef bullet;
    ObjectRef muzzleFlash; // shown for 0.04 s per shot, optional
    AudioClipRef fireSound, reloadSound;
    ObjectRef pointLight; // lit with the muzzle flash, optional
    float fireRate = 0.05f;
    int32_t bulletsPerClip = 40;
    int32_t clips = 15;
    int32_t bulletsLeft = 0;
    float reloadTime = 1.0f;
    float NoAimErrorAngle = 3.0f;
    float AimErrorAngle = 0.0f;

    static void describe(StructType<MachineGun>& t) {
        t.field("bullet", &MachineGun::bullet)
            .field("muzzleFlash", &MachineGun::muzzleFlash)
            .field("fireSound", &MachineGun::fireSound)
            .field("reloadSound", &MachineGun::reloadSound)
            .field("pointLight", &MachineGun::pointLight)
            .field("fireRate", &MachineGun::fireRate)
            .field("bulletsPerClip", &MachineGun::bulletsPerClip)
            .field("clips", &MachineGun::clips)
            .field("bulletsLeft", &MachineGun::bulletsLeft)
            .field("reloadTime", &MachineGun::reloadTime)
            .field("NoAimErrorAngle", &MachineGun::NoAimErrorAngle)
            .field("AimErrorAngle", &MachineGun::AimErrorAngle);
    }
};

// Several pellets per shot from a magazine of shells.
struct shotGun {
    TemplateRef bullet;
    int32_t fractions = 5;
    float errorAngle = 3.0f;
    float fireRate = 1.0f;
    float reloadTime = 2.0f;
    AudioClipRef fireSound, reloadSound;
    int32_t bulletsPerClip = 40;
    int32_t bulletsLeft = 0;
    int32_t clips = 15;
    ComponentRef<ParticleSystem> smoke; // played for 0.3 s after each shot, optional

    static void describe(StructType<shotGun>& t) {
        t.field("bullet", &shotGun::bullet)
            .field("fractions", &shotGun::fractions)
            .field("errorAngle", &shotGun::errorAngle)
            .field("fireRate", &shotGun::fireRate)
            .field("reloadTime", &shotGun::reloadTime)
            .field("fireSound", &shotGun::fireSound)
            .field("reloadSound", &shotGun::reloadSound)
            .field("bulletsPerClip", &shotGun::bulletsPerClip)
            .field("bulletsLeft", &shotGun::bulletsLeft)
            .field("clips", &shotGun::clips)
            .field("smoke", &shotGun::smoke);
    }
};

// A physics projectile per launch from a plain count of grenades.
struct GrenadeLauncher {
    TemplateRef projectile;
    AudioClipRef fireSound, reloadSound;
    int32_t initialSpeed = 20;
    float shotDelay = 0.0f;
    float waitBeforeReload = 0.5f;
    float reloadTime = 0.5f;
    int32_t ammoCount = 1;

    static void describe(StructType<GrenadeLauncher>& t) {
        t.field("projectile", &GrenadeLauncher::projectile)
            .field("fireSound", &GrenadeLauncher::fireSound)
            .field("reloadSound", &GrenadeLauncher::reloadSound)
            .field("initialSpeed", &GrenadeLauncher::initialSpeed)
            .field("shotDelay", &GrenadeLauncher::shotDelay)
            .field("waitBeforeReload", &GrenadeLauncher::waitBeforeReload)
            .field("reloadTime", &GrenadeLauncher::reloadTime)
            .field("ammoCount", &GrenadeLauncher::ammoCount);
    }
};

// A melee strike: a short-lived bullet `delayTime` after the swing.
struct Knife {
    TemplateRef bullet;
    AudioClipRef fireSound;
    float fireRate = 0.5f;
    float delayTime = 0.0f;

    static void describe(StructType<Knife>& t) {
        t.field("bullet", &Knife::bullet)
            .field("fireSound", &Knife::fireSound)
            .field("fireRate", &Knife::fireRate)
            .field("delayTime", &Knife::delayTime);
    }
};

// Aiming down the sights.
struct AimVariables {
    Vec3 aimPosition;
    float smoothTime = 5.0f;
    int32_t toFov = 45;
    float aimBobbingAmount = 0.0f;
    bool playAnimation = false;

    static void describe(StructType<AimVariables>& t) {
        t.field("aimPosition", &AimVariables::aimPosition)
            .field("smoothTime", &AimVariables::smoothTime)
            .field("toFov", &AimVariables::toFov)
            .field("aimBobbingAmount", &AimVariables::aimBobbingAmount)
            .field("playAnimation", &AimVariables::playAnimation);
    }
};

// The weapon's tilt behind the look input.
struct RotationReal {
    int32_t RotationAmplitude = 2;
    int32_t smooth = 7;

    static void describe(StructType<RotationReal>& t) {
        t.field("RotationAmplitude", &RotationReal::RotationAmplitude).field("smooth", &RotationReal::smooth);
    }
};

// The weapon's lag behind falling, rising and walking.
struct SmoothMov {
    float maxAmount = 0.5f;
    int32_t Smooth = 3;

    static void describe(StructType<SmoothMov>& t) {
        t.field("maxAmount", &SmoothMov::maxAmount).field("Smooth", &SmoothMov::Smooth);
    }
};

// The camera's kick per shot.
struct cameraRecoil {
    float recoilPower = 0.5f;
    float shakeAmount = 6.0f;
    int32_t smooth = 3;

    static void describe(StructType<cameraRecoil>& t) {
        t.field("recoilPower", &cameraRecoil::recoilPower)
            .field("shakeAmount", &cameraRecoil::shakeAmount)
            .field("smooth", &cameraRecoil::smooth);
    }
};

} // namespace brix
