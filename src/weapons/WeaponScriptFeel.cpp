// WeaponScript: how the weapon looks and feels each frame: aiming (position, field of view, bob
// and spread), the tilt behind the look input, the lag behind movement, and the camera kick.
#include "weapons/WeaponScript.h"

#include "platform/core/Engine.h"
#include "platform/math/Mathf.h"
#include "platform/physics/CharacterController.h"
#include "platform/render/Camera.h"
#include "player/FPSMouseLook.h"
#include "player/WalkSway.h"
#include "weapons/ShotTally.h"
#include "weapons/WeaponSync_Catcher.h"

#include <algorithm>
#include <cmath>

namespace brix {

namespace {
// The share of the remaining way that an approach at `rate` per second covers in `dt`.
float approach(float dt, float rate) {
    return mathf::clamp01(dt * rate);
}
} // namespace

void WeaponScript::Aiming() {
    float bob;
    if (!aimed || running()) {
        currentFov = defaultFov;
        currentPosition = defaultPosition;
        bob = defaultBobbingAmount;
        errorAngle = machineGun.NoAimErrorAngle;
    } else {
        currentPosition = Aim.aimPosition;
        currentFov = static_cast<float>(Aim.toFov);
        bob = Aim.aimBobbingAmount;
        errorAngle = machineGun.AimErrorAngle;
    }
    setBobbing(bob);

    float dt = time().deltaTime;
    // A smoothing time of 0 or less snaps at once.
    float t = Aim.smoothTime > 0.0f ? mathf::clamp01(dt / Aim.smoothTime) : 1.0f;
    Transform& self = transform();
    Vec3 p = self.localPosition();
    self.setLocalPosition(p + (currentPosition - p) * t);
    if (Camera* cam = mainCamera()) cam->fieldOfView += (currentFov - cam->fieldOfView) * t;
}

void WeaponScript::RotationRealism() {
    float x = input().getAxis("Mouse X");
    float y = input().getAxis("Mouse Y");
    float amplitude = static_cast<float>(RotRealism.RotationAmplitude);
    float yaw = std::fabs(x) > 0.1f ? x * amplitude : 0.0f;
    float pitch = std::fabs(y) > 0.1f ? -y * amplitude : 0.0f;
    Transform& self = transform();
    self.setLocalRotation(Quat::slerp(self.localRotation(), Quat::euler(pitch, yaw, 0.0f),
                                      approach(time().deltaTime, static_cast<float>(RotRealism.smooth))));
}

void WeaponScript::SmoothMove() {
    float vy = controller ? controller->velocity().y : 0.0f;
    float v = input().getAxis("Vertical");
    float m = SmoothMovement.maxAmount;
    float yOffset = 0.0f;
    if (vy < -1.0f - m)
        yOffset = m; // falling raises the weapon
    else if (vy > m + 1.0f)
        yOffset = -m;
    float zOffset = std::clamp(-v, -m, m); // walking forward pulls it back
    float t = approach(time().deltaTime, static_cast<float>(SmoothMovement.Smooth));
    Transform& self = transform();
    self.setLocalPosition(self.localPosition() + Vec3(0.0f, yOffset * t, zOffset * t));
}

void WeaponScript::cameraRecoilDo() {
    Camera* cam = mainCamera();
    if (!cam) return;
    Transform& c = cam->transform();
    c.setLocalRotation(Quat::slerp(c.localRotation(), camPos,
                                   approach(time().deltaTime, static_cast<float>(CameraRecoil.smooth))));
}

void WeaponScript::setBobbing(float amount) {
    if (walkSway) walkSway->bobbingAmount = amount;
}

void WeaponScript::recoilLook() {
    if (mouseLook) mouseLook->Recoil(CameraRecoil.recoilPower);
}

void WeaponScript::sendShotNotice() {
    weapons::ShotTally::of(engine()).shot();
    if (wsc) wsc->Fire();
}

} // namespace brix
