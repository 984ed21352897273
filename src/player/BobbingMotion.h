// The bob shared by the view (CameraBob) and the weapon holder (WalkSway): once per physics
// step it eases its object's local position toward a point that swings around the rest position
// (`midpoint`, captured on creation) in a figure of eight while the player walks or runs, and
// toward the local origin while airborne. How fast and how far it swings follows the character
// motor on the player's root object; the two users differ in what they do while prone.
#pragma once

#include "platform/core/ComponentType.h"
#include "platform/math/Vec3.h"

namespace brix {

class CharacterMotor;

class BobbingMotion : public Component {
public:
    float walkBobbingSpeed = 0.21f; // phase step per physics step, radians
    float runBobbingSpeed = 0.35f;
    float idleBobbingSpeed = 0.1f;
    float bobbingAmount = 0.1f; // swing, local units; weapon aiming sets it on the weapon holder
    float smooth = 1.0f;        // approach rate toward the target, per second
    Vec3 midpoint;              // the rest local position
    ObjectRef player;           // the root object
    float timer = 0.0f;         // phase, radians
    float bobbingSpeed = 0.0f;  // the phase step of the next physics step
    ComponentRef<CharacterMotor> motor;
    float BobbingAmount = 0.0f; // the swing of the next physics step

    void awake() override;

    template <class T> static void describeBob(ComponentType<T>& t) {
        t.field("walkBobbingSpeed", &BobbingMotion::walkBobbingSpeed)
            .field("runBobbingSpeed", &BobbingMotion::runBobbingSpeed)
            .field("idleBobbingSpeed", &BobbingMotion::idleBobbingSpeed)
            .field("bobbingAmount", &BobbingMotion::bobbingAmount)
            .field("smooth", &BobbingMotion::smooth);
    }

protected:
    // One physics step of the bob around `rest`; `proneIsIdle` makes a prone motor swing at the
    // idle rate whatever it does.
    void bobStep(const CharacterMotor& m, Vec3 rest, bool proneIsIdle);
};

} // namespace brix
