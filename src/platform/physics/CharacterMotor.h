// The first-person character motor on the player's root object: turns the movement requests of
// the input components into moves of the CharacterController on the same object, once per
// physics step. It walks, runs, crouches, lies prone, jumps and falls under its own gravity;
// while the player climbs a ladder ("OnLadder" until "OffLadder") the climber moves the
// controller and the motor stands aside. The fall rule: time spent descending while neither
// grounded nor on a ladder adds up, and on the step that lands, if it exceeds `fallLimit`, the
// motor sends "ApplyFallDamage" (a float: `fallDamageMultiplier` × the downward speed of that
// step, units per second) to its own object, then starts counting again from zero.
//
// Requests (inputMoveDirection, inputRun held; inputJump, inputCrouch, inputProne pressed) are
// read at every physics step and every frame, so a press that lasts one frame is never missed
// and acts once. Crouch and prone are toggles; pressing either again, or jumping, stands up when
// there is room.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/math/Vec3.h"

#include <string>
#include <vector>

namespace brix {

class CharacterController;

class CharacterMotor final : public Component {
public:
    // Requests, written by the input components.
    Vec3 inputMoveDirection; // world space, length up to 1
    bool inputJump = false;
    bool inputRun = false;
    bool inputCrouch = false;
    bool inputProne = false;

    // State, read by the view, animation, sound and weapon components.
    bool grounded = false;
    bool crouch = false;
    bool prone = false;
    bool Walking = false; // on the ground and asked to move
    bool Running = false; // walking fast: asked to run, allowed to, standing
    bool onLadder = false;
    Vec3 velocity;             // the motor's velocity, units per second
    float movementSpeed = 0.f; // speed of the current gait, units per second
    float fallTime = 0.f;      // seconds descending so far

    // Gates written by other components.
    bool canControl = true; // false: requests are ignored (gravity still acts)
    bool canRun = true;     // false while a weapon forbids running
    std::vector<std::string> tagsToShoot;

    // Tuning.
    float walkSpeed = 4.0f;
    float runSpeed = 7.0f;
    float crouchSpeed = 2.0f;
    float proneSpeed = 1.0f;
    float groundAcceleration = 40.0f;
    float airAcceleration = 8.0f;
    float gravity = 20.0f;
    float maxFallSpeed = 40.0f;
    float jumpHeight = 1.2f;
    float crouchHeight = 1.3f;
    float proneHeight = 0.8f;
    float fallLimit = 0.5f;
    float fallDamageMultiplier = 5.0f;

    void awake() override;
    void update() override;
    void fixedUpdate() override;

    // Messages of the ladder climber.
    void OnLadder();
    void OffLadder(Vec3 ladderMovement);

    static void describe(ComponentType<CharacterMotor>& t) {
        t.field("canControl", &CharacterMotor::canControl)
            .field("canRun", &CharacterMotor::canRun)
            .field("tagsToShoot", &CharacterMotor::tagsToShoot)
            .field("walkSpeed", &CharacterMotor::walkSpeed)
            .field("runSpeed", &CharacterMotor::runSpeed)
            .field("crouchSpeed", &CharacterMotor::crouchSpeed)
            .field("proneSpeed", &CharacterMotor::proneSpeed)
            .field("groundAcceleration", &CharacterMotor::groundAcceleration)
            .field("airAcceleration", &CharacterMotor::airAcceleration)
            .field("gravity", &CharacterMotor::gravity)
            .field("maxFallSpeed", &CharacterMotor::maxFallSpeed)
            .field("jumpHeight", &CharacterMotor::jumpHeight)
            .field("crouchHeight", &CharacterMotor::crouchHeight)
            .field("proneHeight", &CharacterMotor::proneHeight)
            .field("fallLimit", &CharacterMotor::fallLimit)
            .field("fallDamageMultiplier", &CharacterMotor::fallDamageMultiplier)
            .message("OnLadder", &CharacterMotor::OnLadder)
            .message("OffLadder", &CharacterMotor::OffLadder);
    }

private:
    void readPresses();
    void toggles(bool jumpPressed);
    bool resize(float height);

    ComponentRef<CharacterController> controller_;
    float standHeight_ = 2.0f;
    // Edges of the pressed requests, kept until a physics step acts on them.
    bool lastJump_ = false, lastCrouch_ = false, lastProne_ = false;
    bool jumpPending_ = false, crouchPending_ = false, pronePending_ = false;
};

} // namespace brix
