// The body left behind when a player dies or changes team: a ragdoll spawned locally on every
// client from the player's ragdoll template. On the dead player's own client ("RespawnAfter")
// its camera shows the body while a countdown runs; at zero the camera goes, the player respawns
// in his current team and the controller removes itself (the body stays). Every other client
// drops the camera at once ("clearCamera"). Either way the bodies freeze where they lie once
// `timer` seconds have passed: their rigid bodies go, their colliders stay as fixed boxes.
#pragma once

#include "platform/core/ComponentType.h"
#include "platform/ui/GuiSkin.h"

namespace brix {

class RagdollController : public Component {
public:
    struct Shared {
        int Deaths = 0; // the stored lifetime death count last read
    };

    GuiSkin guiSKin;
    ObjectRef cam;
    int timer = 5; // whole seconds until respawn
    bool gui = false;

    void start() override;
    void onGUI() override;

    void RespawnAfter();
    void clearCamera();

    static void describe(ComponentType<RagdollController>& t) {
        t.field("guiSKin", &RagdollController::guiSKin)
            .field("cam", &RagdollController::cam)
            .field("timer", &RagdollController::timer)
            .message("RespawnAfter", &RagdollController::RespawnAfter)
            .message("clearCamera", &RagdollController::clearCamera);
    }

private:
    Routine countdown();
    Routine freezeAfter(double seconds);
    void countdownStep();
    void freeze();
};

} // namespace brix
