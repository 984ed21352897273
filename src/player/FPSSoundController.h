// Footsteps of the first-person player: once per physics step, while the character motor walks,
// runs or sneaks on the ground (never prone), a random clip of `walkSounds` plays on the
// object's audio source each time the current step interval has passed; walking, running and
// crouching each set the interval of the next step. Owner's copy only.
#pragma once

#include "platform/audio/AudioSource.h"
#include "platform/core/ComponentType.h"
#include "platform/physics/CharacterMotor.h"

#include <vector>

namespace brix {

class FPSSoundController : public Component {
public:
    std::vector<AudioClipRef> walkSounds;
    float walkStepLength = 0.45f; // seconds between steps
    float runStepLenght = 0.38f;
    float crouchStepLenght = 0.38f;
    ComponentRef<CharacterMotor> motor;
    double lastStep = -10.0; // game time of the last step played
    float StepLenght = 0.45f;

    void awake() override;
    void fixedUpdate() override;

    static void describe(ComponentType<FPSSoundController>& t) {
        t.field("walkSounds", &FPSSoundController::walkSounds)
            .field("walkStepLength", &FPSSoundController::walkStepLength)
            .field("runStepLenght", &FPSSoundController::runStepLenght)
            .field("crouchStepLenght", &FPSSoundController::crouchStepLenght)
            .field("motor", &FPSSoundController::motor);
    }

private:
    void tryStep();

    ComponentRef<AudioSource> source_;
};

} // namespace brix
