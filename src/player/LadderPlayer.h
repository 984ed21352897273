// Climbs the ladder the player walked into (Ladder calls LatchLadder): while latched, each
// physics step moves the character controller along the ladder by "Vertical" (up while the view
// looks above `climbDownThreshold`, down while it looks further down) and sideways by
// "Horizontal", and the character motor stands aside ("OnLadder" / "OffLadder"). It lets go when
// Space is held or when nothing climbable is in front of the player any more (over the top).
// On the player's root object, owner's copy only.
#pragma once

#include "platform/core/ComponentType.h"
#include "platform/math/Vec3.h"

namespace brix {

class CharacterController;
class Ladder;

class LadderPlayer : public Component {
public:
    float climbSpeed = 6.0f;
    float climbDownThreshold = -0.4f; // view forward's y below which forward climbs down
    Vec3 climbDirection, lateralMove, ladderMovement;
    ComponentRef<Ladder> currentLadder;
    bool latchedToLadder = false;
    bool inLandingPad = false; // forward and back move freely too (nothing sets it here)
    ObjectRef mainCamera;
    ComponentRef<CharacterController> controller;
    bool trigger = false;

    void start() override;
    void fixedUpdate() override;

    void LatchLadder(Ladder* ladder);
    void UnlatchLadder();

    static void describe(ComponentType<LadderPlayer>& t) {
        t.field("climbSpeed", &LadderPlayer::climbSpeed)
            .field("climbDownThreshold", &LadderPlayer::climbDownThreshold)
            .field("inLandingPad", &LadderPlayer::inLandingPad);
    }

private:
    // Whether a climbable face is still within one radius in front of the controller.
    bool touchesLadder();
};

} // namespace brix
