// Bobs the first-person view while the player moves (the shared BobbingMotion, at the run, walk
// or idle rate of the character motor; no bob while prone) and keeps the view at the body's
// height: when the motor crouches or lies prone its capsule shrinks from the top, and the view
// drops by as much at once (rising again when it stands). Owner's copy only.
#pragma once

#include "player/BobbingMotion.h"

namespace brix {

class CharacterController;

class CameraBob : public BobbingMotion {
public:
    void awake() override;
    void fixedUpdate() override;

    // How far the view is lowered now for a crouching or prone body.
    float heightDrop() const { return drop_; }

    static void describe(ComponentType<CameraBob>& t) { describeBob(t); }

private:
    void followHeight();

    ComponentRef<CharacterController> controller_;
    float standHeight_ = 0.0f;
    float drop_ = 0.0f;
};

} // namespace brix
