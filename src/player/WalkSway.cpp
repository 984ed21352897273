/*
 * Runs one bob step per fixed update while the motor exists.
 */
#include "player/WalkSway.h"

#include "platform/physics/CharacterMotor.h"

namespace brix {

void WalkSway::fixedUpdate() {
    if (const CharacterMotor* m = motor.get()) bobStep(*m, midpoint, true);
}

} // namespace brix
