// One first-person weapon of the local player: every weapon of the catalogue is an object under
// the player's weapon holder with one WeaponScript, and only the selected one is active. It
// reads the fire, aim and reload inputs, decides when a shot happens (several in one long frame
// when the rate asks for it), creates the bullets, pellets, strikes or projectiles that do the
// hitting, plays the sounds, muzzle flash, weapon animation and camera kick, keeps the magazine
// and reserve, and hands every shot to its catcher so that the other clients can draw it.
// The weapon holder (WeaponManager) selects and deselects it by the messages "selectWeapon" and
// "deselectWeapon"; the look, crosshair, scope, body animation and readouts read its state.
//
// Each frame, in order: the auto-fire target test (also while paused); nothing more while the
// time scale is below 0.01; the running pose; aiming, tilt, lag and camera kick; the firing step
// of the weapon's kind; running ends aiming; then the input (so a held trigger fires from the
// next frame on, while a press of a single-fire weapon fires in the frame of the press).
//
// The four kinds share this class: the machine-gun path (one bullet a shot, sniper weapons too)
// is in WeaponScriptMachineGun.cpp, the shotgun, launcher and knife paths in
// WeaponScriptKinds.cpp, the look and feel steps in WeaponScriptFeel.cpp.
#pragma once

#include "platform/core/ComponentType.h"
#include "platform/math/Quat.h"
#include "player/WeaponAim.h"
#include "weapons/WeaponRecords.h"

#include <string>

namespace brix {

class AudioSource;
class Camera;
class CharacterController;
class CharacterMotor;
class FPSMouseLook;
class SniperAnimation;
class WalkSway;
class WeaponAnimation;
class WeaponAnimator;
class WeaponSync_Catcher;

class WeaponScript : public Component, public AimableWeapon {
public:
    bool aimed = false;
    bool fire = false; // the fire input is active this frame (held, or auto-fire)
    bool canAim = false;
    bool isReload = false;
    bool noBullets = false; // the magazine is empty and an automatic reload is pending
    bool Recoil = false;    // camera kick on (data)
    bool canFire = false;
    bool singleFire = false; // data: a press fires at once, auto-fire never fires it
    ComponentRef<CharacterMotor> motor;
    ObjectRef player;
    ComponentRef<CharacterController> controller;
    ComponentRef<FPSMouseLook> mouseLook;
    ComponentRef<WalkSway> walkSway;
    float defaultBobbingAmount = 0.0f;
    gunType GunType = gunType::MACHINE_GUN;
    std::string weaponName;
    AimVariables Aim;
    float defaultFov = 0.0f;
    Vec3 defaultPosition;
    float currentFov = 0.0f;
    Vec3 currentPosition;
    ObjectRef firePoint;
    shotGun ShotGun;
    GrenadeLauncher grenadeLauncher;
    double lastShot = -10.0;
    MachineGun machineGun;
    float errorAngle = 0.0f;
    double nextFireTime = 0.0;
    Knife knife;
    RotationReal RotRealism;
    SmoothMov SmoothMovement;
    cameraRecoil CameraRecoil;
    Quat camDefaultRotation;
    Quat camPos;
    ComponentRef<WeaponAnimation> weaponAnimation;
    ComponentRef<SniperAnimation> sniperAnimation;
    ObjectRef mainCameraT;
    ComponentRef<WeaponSync_Catcher> wsc;
    bool inSight = false;
    bool runningAnim = false;

    void awake() override;
    void start() override;
    void onEnable() override { runningAnim = false; }
    void update() override;
    bool isAimed() const override { return aimed; }

    // The stored "Autofire" setting, through the scene's game resources (off without them).
    bool autoFire() const;
    void setAutoFire(bool on);

    // Messages of the weapon holder.
    void selectWeapon();
    void deselectWeapon();

    // The aim point: where the ray from the main camera along its view strikes within 300
    // units, else 100 units ahead of it.
    Vec3 GetCenterOfScreen();

    // Rate-limited triggers of the paths (each fires every shot that has come due).
    void machineGunFire();
    void shotGunFire();
    void grenadeLauncherFIre();

    // The main camera the weapon aims and zooms with (the player's own view when it has one).
    Camera* mainCamera() const;

    static void describe(ComponentType<WeaponScript>& t);

private:
    // The frame's steps.
    void RaycastForZombies();
    void runningPose();
    void Aiming();
    void RotationRealism();
    void SmoothMove();
    void cameraRecoilDo();
    void InputUpdate();
    void machineGunStep();
    void shotGunStep();
    void grenadeLauncherStep();

    bool running() const;
    // The animation component the weapon carries, if any.
    WeaponAnimator* animation() const;
    Transform& muzzle();
    void playSound(const AudioClipRef& clip);
    // Every shot due by now at one shot per `interval`; `rounds` is what is left to fire.
    void fireDue(float interval, const int32_t& rounds, Routine (WeaponScript::*shot)());
    // The camera kick of the shotgun and the launcher.
    Routine heavyCameraRecoil();
    // The look pitch kick of a shot, when the player has a vertical look.
    void recoilLook();
    // The weapon bob of the player's holder, when it has one.
    void setBobbing(float amount);
    // The shot notice for the other clients, when the weapon has a catcher.
    void sendShotNotice();
    // A reload's move from the reserve into the magazine, and its end.
    static void refill(int32_t& magazine, int32_t& reserve, int32_t capacity);
    void endReload();

    Routine machineGunOneShot();
    Routine machineGunMuzzleFlash();
    Routine machineGunCameraRecoil();
    Routine machineGunReload();
    Routine shotGunOneShot();
    Routine shotGunSmokeEffect();
    Routine shotGunReload();
    Routine grenadeLauncherOneShot();
    Routine grenadeLauncherReload();
    Routine knifeOneShot();
    void launcherShotEffects();

    ComponentRef<AudioSource> audio_;
    ComponentRef<Camera> camera_;
};

} // namespace brix
