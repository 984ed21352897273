/*
 * Lowers the view by the height the capsule has lost, then bobs around the lowered rest point.
 */
#include "player/CameraBob.h"

#include "platform/core/Engine.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/CharacterMotor.h"

#include <cmath>

namespace brix {

void CameraBob::awake() {
    BobbingMotion::awake();
    if (player) controller_ = ComponentRef<CharacterController>(player->getComponent<CharacterController>());
    // The body is made standing: its capsule's height now is the standing height.
    if (controller_) standHeight_ = controller_->height;
}

void CameraBob::followHeight() {
    const CharacterController* cc = controller_.get();
    float drop = cc ? std::fmax(0.0f, standHeight_ - cc->height) : 0.0f;
    if (drop == drop_) return;
    Transform& t = transform();
    // Moves by the change in drop only, keeping the current swing: going from 0 to 0.8 moves the
    // view down 0.8, and returning moves it up 0.8.
    t.setLocalPosition(t.localPosition() + Vec3{0.0f, drop_ - drop, 0.0f});
    drop_ = drop;
}

void CameraBob::fixedUpdate() {
    // Runs before the prone check, so lying down still lowers the view although the bob stops.
    followHeight();
    const CharacterMotor* m = motor.get();
    if (!m || m->prone) return;
    // The rest point drops too; otherwise the easing would pull the view back up to standing
    // height.
    bobStep(*m, midpoint - Vec3{0.0f, drop_, 0.0f}, false);
}

} // namespace brix
