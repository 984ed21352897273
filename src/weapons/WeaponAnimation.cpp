/*
 * Plays each clip through the base class and then sets its one run-pose timer, so the latest of
 * these calls decides when the pose is applied again.
 */
#include "weapons/WeaponAnimation.h"

#include "platform/anim/Animation.h"
#include "platform/core/Engine.h"
#include "weapons/ShotSpawn.h"

namespace brix {

void WeaponAnimation::Fire() {
    playFromStart(Shoot, FireAnimationSpeed);
    // Unlike holdRunPose this leaves canUpdateRun as it is, so a change of running may still
    // switch the pose within that second.
    scheduleUpdateRun(1.0f);
    if (canEject && ejectionPort) {
        Transform& self = transform();
        // The shell starts at the port, but its push follows the weapon's own axes, twice as
        // strong upwards as to the right.
        ejectShell(engine(), shellTemplate, ejectionPort->transform(),
                   self.right() * 50.0f + self.up() * 100.0f);
    }
}

void WeaponAnimation::Reloading(float reloadTime) {
    if (!anmt) return;
    anmt->stop(Reload);
    float length = clipLength(Reload);
    // The clip is stretched or squeezed to last exactly the reload.
    playFromStart(Reload, reloadTime > 0.0f ? length / reloadTime : 1.0f);
    holdRunPose(length);
}

void WeaponAnimation::takeIn() {
    playFromStart(TakeIn, TakeInOutSpeed);
    holdRunPose(clipLength(TakeIn));
}

void WeaponAnimation::takeOut() {
    playFromStart(TakeOut, TakeInOutSpeed);
    holdRunPose(clipLength(TakeOut));
}

} // namespace brix
