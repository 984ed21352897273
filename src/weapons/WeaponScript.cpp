// WeaponScript: set-up, the frame, the input, selection and the aim point.
#include "weapons/WeaponScript.h"

#include "match/r_GameUIController.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/CharacterMotor.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "player/FPSMouseLook.h"
#include "player/WalkSway.h"
#include "progression/GameResources.h"
#include "weapons/SniperAnimation.h"
#include "weapons/WeaponAnimation.h"
#include "weapons/WeaponSync_Catcher.h"

#include <algorithm>

namespace brix {

// WeaponManager sends the two messages by name, so these strings must match its kSelect and
// kDeselect.
void WeaponScript::describe(ComponentType<WeaponScript>& t) {
    t.field("Recoil", &WeaponScript::Recoil)
        .field("singleFire", &WeaponScript::singleFire)
        .field("GunType", &WeaponScript::GunType)
        .field("weaponName", &WeaponScript::weaponName)
        .field("Aim", &WeaponScript::Aim)
        .field("firePoint", &WeaponScript::firePoint)
        .field("ShotGun", &WeaponScript::ShotGun)
        .field("grenadeLauncher", &WeaponScript::grenadeLauncher)
        .field("machineGun", &WeaponScript::machineGun)
        .field("knife", &WeaponScript::knife)
        .field("RotRealism", &WeaponScript::RotRealism)
        .field("SmoothMovement", &WeaponScript::SmoothMovement)
        .field("CameraRecoil", &WeaponScript::CameraRecoil)
        .message("selectWeapon", &WeaponScript::selectWeapon)
        .message("deselectWeapon", &WeaponScript::deselectWeapon);
}

// ---------------------------------------------------------------- set-up

void WeaponScript::awake() {
    // The top of the hierarchy counts as the player, so the weapon must already hang under the
    // body when it wakes.
    GameObject& root = transform().root()->gameObject();
    player = &root;
    motor = root.getComponent<CharacterMotor>();
    controller = root.getComponent<CharacterController>();
    mouseLook = nullptr;
    // A body may have several look components; the weapon keeps the one that turns on the vertical
    // mouse axis, and the last match wins.
    for (FPSMouseLook* look : root.getComponentsInChildren<FPSMouseLook>(true))
        if (look->axes == FPSMouseLook::RotationAxes::MouseY) mouseLook = look;
    weaponAnimation = gameObject().getComponentInChildren<WeaponAnimation>(true);
    // The sniper animation is looked up only when there is no WeaponAnimation, the same preference
    // animation() follows.
    if (!weaponAnimation) sniperAnimation = gameObject().getComponentInChildren<SniperAnimation>(true);
    wsc = getComponent<WeaponSync_Catcher>();
    audio_ = getComponent<AudioSource>();
}

// Before start has found the player's own camera, or when the body has none, the engine's main
// camera stands in.
Camera* WeaponScript::mainCamera() const {
    if (camera_) return camera_.get();
    return Camera::main(engine());
}

void WeaponScript::start() {
    if (player) walkSway = player->getComponentInChildren<WalkSway>(true);
    // Remembers the walking sway as it was before aiming, which has its own bobbing amount.
    if (walkSway) defaultBobbingAmount = walkSway->bobbingAmount;
    // The player's own view when the body carries one: every body in the scene may carry a
    // camera, and the weapon aims with its own player's.
    if (player)
        for (Camera* c : player->getComponentsInChildren<Camera>(true))
            if (c->gameObject().compareTag("MainCamera")) {
                camera_ = c;
                break;
            }
    if (Camera* cam = mainCamera()) {
        camDefaultRotation = cam->transform().localRotation();
        defaultFov = cam->fieldOfView;
        mainCameraT = &cam->gameObject();
    }
    // Despite its name, camPos holds a rotation, starting at the camera's resting one.
    camPos = camDefaultRotation;
    // The weapon's place at this moment becomes its resting position, so nothing may have moved it
    // before start.
    defaultPosition = transform().localPosition();
    currentPosition = defaultPosition;
    currentFov = defaultFov;

    // Magazines start full whatever bulletsLeft the data gave. The grenade launcher has only a
    // plain count and needs no filling, and the knife can fire but not aim.
    switch (GunType) {
    case gunType::MACHINE_GUN:
        machineGun.bulletsLeft = machineGun.bulletsPerClip;
        if (machineGun.muzzleFlash) machineGun.muzzleFlash->setActive(false);
        canAim = canFire = true;
        break;
    case gunType::GRENADE_LAUNCHER:
        canAim = canFire = true;
        break;
    case gunType::SHOTGUN:
        ShotGun.bulletsLeft = ShotGun.bulletsPerClip;
        if (ShotGun.smoke) ShotGun.smoke->stop();
        canAim = canFire = true;
        break;
    case gunType::KNIFE:
        canAim = false;
        canFire = true;
        break;
    }
}

// ---------------------------------------------------------------- the frame

void WeaponScript::update() {
    // Runs before the pause check, so inSight, which also colours the crosshair, stays current
    // while time stands still.
    RaycastForZombies();
    if (time().timeScale < 0.01f) return;
    runningPose();
    Aiming();
    RotationRealism();
    SmoothMove();
    if (Recoil) cameraRecoilDo();
    switch (GunType) {
    case gunType::MACHINE_GUN:
        machineGunStep();
        break;
    case gunType::GRENADE_LAUNCHER:
        grenadeLauncherStep();
        break;
    case gunType::SHOTGUN:
        shotGunStep();
        break;
    case gunType::KNIFE:
        break;
    }
    // Running drops the aim just before input is read, and InputUpdate refuses to raise it again
    // while running. Because InputUpdate comes last, the fire value it sets reaches the firing
    // steps above on the next frame.
    if (running()) aimed = false;
    InputUpdate();
}

void WeaponScript::RaycastForZombies() {
    // No target tags, nothing to look for: the ray is saved.
    if (!motor || motor->tagsToShoot.empty()) {
        inSight = false;
        return;
    }
    Camera* cam = mainCamera();
    if (!cam) {
        inSight = false;
        return;
    }
    const Transform& t = cam->transform();
    RaycastHit hit;
    // Cleared before the cast, so a miss counts as no target. On a hit only the tag of the object
    // reported matters.
    inSight = false;
    if (PhysicsSystem::of(engine()).raycast(t.position(), t.forward(), hit)) {
        const std::string& tag = hit.gameObject()->tag();
        inSight =
            std::find(motor->tagsToShoot.begin(), motor->tagsToShoot.end(), tag) != motor->tagsToShoot.end();
    }
}

void WeaponScript::runningPose() {
    bool run = running();
    // Only a change goes further, so onRun is called once when running starts and once when it
    // ends, not on each frame between.
    if (run == runningAnim) return;
    runningAnim = run;
    if (WeaponAnimator* a = animation()) a->onRun(run);
}

void WeaponScript::InputUpdate() {
    const Input& in = input();
    // The right button toggles: one press raises the sights and the next lowers them. canAim is
    // false for the knife and for a weapon being put away.
    if (in.getMouseButtonDown(1) && canAim && !running()) aimed = !aimed;

    // Holding the left button always sets fire. The automatic path needs a tagged target under the
    // centre, a weapon that may fire and is not single-fire, and the stored setting switched on.
    fire = in.getMouseButton(0) || (inSight && canFire && !singleFire && autoFire());

    // Single-fire weapons shoot on the press itself, so holding the button gives one shot. Weapons
    // that are not single-fire never enter this branch and work from fire.
    if (in.getMouseButtonDown(0) && canFire && !isReload && singleFire) {
        switch (GunType) {
        case gunType::MACHINE_GUN:
            machineGunFire();
            break;
        case gunType::GRENADE_LAUNCHER:
            grenadeLauncherFIre();
            break;
        case gunType::SHOTGUN:
            shotGunFire();
            break;
        case gunType::KNIFE:
            startRoutine(knifeOneShot());
            break;
        }
    } else if (GunType == gunType::MACHINE_GUN && motor) {
        // Gives the machine gun's player leave to run again on every frame in which no single shot
        // was made.
        motor->canRun = true;
    }

    if (in.getKeyDown(Key::R) && !isReload) {
        if (GunType == gunType::MACHINE_GUN) {
            // Needs both a reserve and a magazine that is not full: at 40 of 40 the key does
            // nothing, at 39 it starts a reload. Grenade launcher and knife ignore the key.
            if (machineGun.clips > 0 && machineGun.bulletsLeft != machineGun.bulletsPerClip)
                startRoutine(machineGunReload());
        } else if (GunType == gunType::SHOTGUN) {
            if (ShotGun.clips > 0 && ShotGun.bulletsLeft != ShotGun.bulletsPerClip)
                startRoutine(shotGunReload());
        }
    }
}

// ---------------------------------------------------------------- selection

void WeaponScript::selectWeapon() {
    // Reopens what deselectWeapon closed, since the same object is hidden and shown again over the
    // match.
    canFire = true;
    canAim = GunType != gunType::KNIFE;
    aimed = false;
    if (WeaponAnimator* a = animation()) a->takeIn();
    // A missing name costs only the HUD update; the weapon is already usable at this point.
    if (weaponName.empty()) {
        log().error("CANNOT FIND WEAPON NAME");
        return;
    }
    if (r_GameUIController* hud = r_GameUIController::instance(engine())) hud->SetWeaponSelection(weaponName);
}

void WeaponScript::deselectWeapon() {
    // The holder keeps the weapon visible for SwitchTime after this message, so firing and aiming
    // are shut here. Clearing isReload keeps an interrupted reload from blocking shots when the
    // weapon is next taken up.
    aimed = canFire = canAim = isReload = false;
    if (WeaponAnimator* a = animation()) a->takeOut();
}

// ---------------------------------------------------------------- shared pieces

bool WeaponScript::autoFire() const {
    GameResources* g = GameResources::instance(engine());
    return g && g->autofire();
}

void WeaponScript::setAutoFire(bool on) {
    // Without a GameResources instance the request is dropped, and autoFire keeps reporting false.
    if (GameResources* g = GameResources::instance(engine())) g->setAutofire(on);
}

// Gives the point shots should converge on: the first hit within 300 units along the view, or else
// a point 100 units ahead. From the origin looking along z, a hit at 250 returns that point and a
// miss returns (0, 0, 100). Without a camera the weapon's own transform supplies the ray.
Vec3 WeaponScript::GetCenterOfScreen() {
    Camera* cam = mainCamera();
    const Transform& t = cam ? cam->transform() : transform();
    Vec3 origin = t.position(), forward = t.forward();
    RaycastHit hit;
    if (PhysicsSystem::of(engine()).raycast(origin, forward, hit, 300.0f)) return hit.point;
    return origin + forward * 100.0f;
}

bool WeaponScript::running() const {
    return motor && motor->Running;
}

// May return null, so callers test the result before using it.
WeaponAnimator* WeaponScript::animation() const {
    if (weaponAnimation) return weaponAnimation.get();
    if (sniperAnimation) return sniperAnimation.get();
    return nullptr;
}

// A weapon with no firePoint uses its own transform, so callers always get a valid reference.
Transform& WeaponScript::muzzle() {
    return firePoint ? firePoint->transform() : transform();
}

void WeaponScript::playSound(const AudioClipRef& clip) {
    // Both the audio source and the clip are optional; a weapon lacking either stays silent.
    if (!audio_ || !clip) return;
    audio_->clip = clip;
    audio_->play();
}

} // namespace brix
