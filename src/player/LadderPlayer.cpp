/*
 * Moves the player along a ladder between a latch and an unlatch. LatchLadder stores the direction
 * and announces the climb; each fixed step then first decides whether to let go and afterwards
 * computes and applies the move. latchedToLadder and trigger are set and cleared together, and the
 * messages tell the rest of the object when climbing begins and ends.
 */
#include "player/LadderPlayer.h"

#include "platform/core/Engine.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Camera.h"
#include "player/Ladder.h"

namespace brix {

void LadderPlayer::start() {
    if (Camera* cam = Camera::main(engine())) mainCamera = ObjectRef(&cam->gameObject());
    controller = ComponentRef<CharacterController>(getComponent<CharacterController>());
}

void LadderPlayer::LatchLadder(Ladder* ladder) {
    currentLadder = ComponentRef<Ladder>(ladder);
    latchedToLadder = true;
    climbDirection = ladder->ClimbDirection();
    gameObject().sendMessage("OnLadder", {}, MessageOptions::RequireReceiver);
    trigger = true;
}

void LadderPlayer::UnlatchLadder() {
    latchedToLadder = false;
    currentLadder.reset();
    trigger = false;
    // fixedUpdate unlatches before it computes the new move, so the value sent is the movement of
    // the previous step.
    gameObject().sendMessage("OffLadder", Value(ladderMovement), MessageOptions::RequireReceiver);
}

bool LadderPlayer::touchesLadder() {
    const CharacterController* cc = controller.get();
    if (!cc) return false;
    // The lower end is half a height below the controller's center: with height 2 and center y 1
    // it lies at the object's position.
    Vec3 bottom = transform().position() + cc->center - Vec3::up() * (cc->height * 0.5f);
    RaycastHit hit;
    // The cast starts inside the player's own capsule and the floor; what it starts in is not hit.
    return PhysicsSystem::of(engine()).capsuleCast(bottom, bottom + Vec3::up() * cc->height, cc->radius,
                                                   transform().forward(), hit, cc->radius);
}

void LadderPlayer::fixedUpdate() {
    if (!latchedToLadder) return;
    if (trigger && !touchesLadder()) UnlatchLadder();
    const Input& in = input();
    if (latchedToLadder && in.getKey(Key::Space)) UnlatchLadder();

    const Vec3 c = climbDirection.normalized();
    const float v = in.getAxis("Vertical");
    const Transform* view = mainCamera ? &mainCamera->transform() : &transform();
    // With the threshold at -0.4, a level view (y 0) climbs up on forward, while a view with y
    // -0.6 flips the sign and climbs down.
    const float sign = view->forward().y > climbDownThreshold ? 1.0f : -1.0f;
    const float h = in.getAxis("Horizontal");
    lateralMove = transform().transformDirection(inLandingPad ? Vec3{h, 0.0f, v} : Vec3{h, 0.0f, 0.0f});
    ladderMovement = c * (v * sign) + lateralMove;
    if (CharacterController* cc = controller.get())
        cc->move(ladderMovement * (climbSpeed * time().deltaTime));
}

} // namespace brix
