/*
 * Collects presses in update() and fixedUpdate() and spends them in fixedUpdate(), which settles
 * the stance, works out a velocity, moves the controller by it and then corrects that velocity by
 * what the controller reports. awake() has to find the controller first; without one a step does
 * nothing. velocity, grounded and fallTime carry over from one step to the next, so the order of
 * work within a step matters.
 */
#include "platform/physics/CharacterMotor.h"

#include "platform/core/Engine.h"
#include "platform/physics/CharacterController.h"

#include <cmath>

namespace brix {

void CharacterMotor::awake() {
    controller_ = ComponentRef<CharacterController>(getComponent<CharacterController>());
    if (!controller_) {
        log().error("CharacterMotor on '" + gameObject().name() + "' needs a CharacterController");
        return;
    }
    standHeight_ = controller_->height;
}

// A press counts only on the change from false to true, so calling this from both callbacks sees
// it once, and |= keeps it pending until a step clears it.
void CharacterMotor::readPresses() {
    jumpPending_ |= inputJump && !lastJump_;
    crouchPending_ |= inputCrouch && !lastCrouch_;
    pronePending_ |= inputProne && !lastProne_;
    lastJump_ = inputJump;
    lastCrouch_ = inputCrouch;
    lastProne_ = inputProne;
}

void CharacterMotor::update() {
    readPresses();
}

bool CharacterMotor::resize(float height) {
    CharacterController* cc = controller_.get();
    if (!cc->fits(height)) return false;
    cc->setHeightKeepingBottom(height);
    return true;
}

// Uses the grounded flag of the previous step. A stance flag changes only when resize() succeeds,
// so a low ceiling keeps the player low. If crouch and prone are both pending while standing,
// prone wins because it is handled second.
void CharacterMotor::toggles(bool jumpPressed) {
    if (crouchPending_) {
        if (crouch) {
            if (resize(standHeight_)) crouch = false;
        } else if (resize(crouchHeight)) {
            crouch = true;
            prone = false;
        }
    }
    if (pronePending_) {
        if (prone) {
            if (resize(standHeight_)) prone = false;
        } else if (resize(proneHeight)) {
            prone = true;
            crouch = false;
        }
    }
    if (jumpPressed && grounded && (crouch || prone) && resize(standHeight_)) crouch = prone = false;
}

void CharacterMotor::fixedUpdate() {
    CharacterController* cc = controller_.get();
    if (!cc) return;
    readPresses();
    bool jumpPressed = jumpPending_ && canControl;
    if (!canControl) crouchPending_ = pronePending_ = false;
    const bool wasLow = crouch || prone; // a jump from here only stands up
    if (!onLadder) toggles(jumpPressed);
    // Cleared before the ladder return as well, so presses made on a ladder do not act after
    // leaving it.
    jumpPending_ = crouchPending_ = pronePending_ = false;

    if (onLadder) {
        // The climber moves the controller; nothing falls meanwhile.
        grounded = cc->isGrounded();
        Walking = Running = false;
        velocity = Vec3::zero();
        fallTime = 0.0f;
        return;
    }

    const float dt = time().deltaTime;
    Vec3 wish = canControl ? Vec3{inputMoveDirection.x, 0.0f, inputMoveDirection.z} : Vec3::zero();
    wish = Vec3::clampMagnitude(wish, 1.0f);
    bool moving = wish.sqrMagnitude() > 1e-4f;
    Running = grounded && moving && inputRun && canRun && !crouch && !prone;
    movementSpeed = prone ? proneSpeed : crouch ? crouchSpeed : Running ? runSpeed : walkSpeed;

    Vec3 flat{velocity.x, 0.0f, velocity.z};
    flat =
        Vec3::moveTowards(flat, wish * movementSpeed, (grounded ? groundAcceleration : airAcceleration) * dt);
    velocity.x = flat.x;
    velocity.z = flat.z;
    // The speed that gravity uses up over jumpHeight: sqrt(2 × 20 × 1.2) is about 6.93 units per
    // second.
    if (jumpPressed && grounded && !wasLow) velocity.y = std::sqrt(2.0f * gravity * jumpHeight);
    velocity.y = std::fmax(velocity.y - gravity * dt, -maxFallSpeed);
    // Taken now because landing sets velocity.y to zero below, while the damage still needs the
    // impact speed.
    const float downSpeed = std::fmax(0.0f, -velocity.y);

    uint8_t flags = cc->move(velocity * dt);
    bool wasGrounded = grounded;
    grounded = cc->isGrounded();
    if ((flags & CollidedAbove) && velocity.y > 0.0f) velocity.y = 0.0f;
    // Walls take away what they stop.
    Vec3 actual = cc->velocity();
    // Only the horizontal part is taken over, so climbing a ledge does not turn into upward speed.
    velocity.x = actual.x;
    velocity.z = actual.z;

    if (grounded) {
        // With the default tuning, a fall of 1 s from rest reaches about 20 units per second and
        // sends about 5 × 20 = 100.
        if (!wasGrounded && fallTime > fallLimit)
            gameObject().sendMessage("ApplyFallDamage", Value(fallDamageMultiplier * downSpeed));
        fallTime = 0.0f;
        if (velocity.y < 0.0f) velocity.y = 0.0f;
    } else if (velocity.y < 0.0f) {
        fallTime += dt;
    }
    Walking = grounded && moving;
    if (!Walking) Running = false;
}

void CharacterMotor::OnLadder() {
    onLadder = true;
    velocity = Vec3::zero();
    fallTime = 0.0f;
    Walking = Running = false;
}

void CharacterMotor::OffLadder(Vec3 ladderMovement) {
    onLadder = false;
    velocity = ladderMovement;
    fallTime = 0.0f;
}

} // namespace brix
