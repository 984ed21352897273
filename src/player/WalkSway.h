// Sways the first-person weapon holder while the player moves: the shared bob (BobbingMotion)
// at the run, walk or idle rate of the character motor, and at the idle rate while prone. The
// weapon's aiming sets `bobbingAmount` (a steadier weapon while aimed). Owner's copy only.
#pragma once

#include "player/BobbingMotion.h"

namespace brix {

class WalkSway : public BobbingMotion {
public:
    void fixedUpdate() override;

    static void describe(ComponentType<WalkSway>& t) { describeBob(t); }
};

} // namespace brix
