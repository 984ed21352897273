// Turns the player's input into the character motor's requests, after each frame's updates:
// the move axes into a direction in the body's facing (a stick pushed part way walks slower,
// by the square of how far it is pushed), Space into a jump, Left Shift into running (not while
// the fire button is held), C into crouch and Left Control into prone. With the stored
// auto-run setting on, holding forward or back for `runTimer` seconds runs as well.
// Owner's copy only.
#pragma once

#include "platform/core/ComponentType.h"
#include "platform/math/Vec3.h"
#include "platform/physics/CharacterMotor.h"

namespace brix {

class FPSinput : public Component {
public:
    ComponentRef<CharacterMotor> motor;
    float runTimer = 3.0f;    // seconds of forward or back before auto-run runs
    float actualTimer = 3.0f; // what is left of it

    void awake() override;
    void lateUpdate() override;

    // The move request for axis values: the direction kept, its length squared and capped at 1.
    static Vec3 moveRequest(float horizontal, float vertical);

    static void describe(ComponentType<FPSinput>& t) {
        t.field("motor", &FPSinput::motor).field("runTimer", &FPSinput::runTimer);
    }
};

} // namespace brix
