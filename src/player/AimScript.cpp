/*
 * Eases position, field of view and sway each frame by a fraction of the distance left, the rate
 * times the frame time: at 60 frames a second a rate of 15 covers a quarter of it.
 */
#include "player/AimScript.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"

namespace brix {

void AimScript::start() {
    input().cursorVisible = false;
}

void AimScript::update() {
    const Input& in = input();
    const float dt = time().deltaTime;
    const bool aiming = in.getButton("Fire2");
    Transform& t = transform();
    t.setLocalPosition(
        Vec3::lerp(t.localPosition(), aiming ? zoomPosition : defaultPosition, dt * moveSpeed));
    if (Camera* cam = gunCamera.get())
        cam->fieldOfView = mathf::lerp(cam->fieldOfView, aiming ? zoomFov : defaultFov, fovSpeed * dt);
    // Releasing the button rearms the sound; the flag is set even when no source is assigned.
    if (!aiming) {
        soundHasPlayed = false;
    } else if (!soundHasPlayed) {
        if (AudioSource* s = aimSound.get()) s->play();
        soundHasPlayed = true;
    }

    mouseX = in.getAxis("Mouse X");
    mouseY = in.getAxis("Mouse Y");
    // Built from this frame's movement alone, so a still mouse makes the target no rotation and
    // the sway settles back.
    rotationSpeed = Quat::euler(-mouseY, mouseX, 0.0f);
    t.setLocalRotation(Quat::slerp(t.localRotation(), rotationSpeed, aimSpeed * dt));
}

} // namespace brix
