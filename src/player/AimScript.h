// Aiming down the sights on the first-person weapon holder: while "Fire2" is held it eases its
// object toward `zoomPosition` and the weapon camera's field of view toward `zoomFov` (playing
// `aimSound` once each time aiming begins), otherwise back to `defaultPosition` and
// `defaultFov`; and it turns its object a little after the mouse, a sway that trails the look.
// Hides the cursor when it starts. Owner's copy only.
#pragma once

#include "platform/audio/AudioSource.h"
#include "platform/core/ComponentType.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/render/Camera.h"

namespace brix {

class AimScript : public Component {
public:
    float mouseX = 0.0f, mouseY = 0.0f; // this frame's mouse axes
    Quat rotationSpeed;                 // the sway's target rotation
    float aimSpeed = 6.5f;              // sway approach rate, per second
    float moveSpeed = 15.0f;            // position approach rate, per second
    Vec3 defaultPosition, zoomPosition;
    ComponentRef<Camera> gunCamera;
    float fovSpeed = 15.0f;
    float zoomFov = 30.0f;
    float defaultFov = 60.0f;
    ComponentRef<AudioSource> aimSound;
    bool soundHasPlayed = false;

    void start() override;
    void update() override;

    static void describe(ComponentType<AimScript>& t) {
        t.field("aimSpeed", &AimScript::aimSpeed)
            .field("moveSpeed", &AimScript::moveSpeed)
            .field("defaultPosition", &AimScript::defaultPosition)
            .field("zoomPosition", &AimScript::zoomPosition)
            .field("gunCamera", &AimScript::gunCamera)
            .field("fovSpeed", &AimScript::fovSpeed)
            .field("zoomFov", &AimScript::zoomFov)
            .field("defaultFov", &AimScript::defaultFov)
            .field("aimSound", &AimScript::aimSound);
    }
};

} // namespace brix
