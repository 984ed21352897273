/*
 * Prepares a ladder's climbing vector once and hands the ladder to whichever tagged player root
 * enters its trigger. The markers are read only in start, so moving them later does not change the
 * climb.
 */
#include "player/Ladder.h"

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "player/LadderPlayer.h"

namespace brix {

void Ladder::start() {
    auto child = [this](const char* name) {
        Transform* t = transform().find(name);
        return t ? ObjectRef(&t->gameObject()) : ObjectRef();
    };
    if (!ladderBottom) ladderBottom = child("LadderBottom");
    if (!ladderTop) ladderTop = child("LadderTop");
    if (!ladderBottom || !ladderTop) {
        log().error("Ladder '" + gameObject().name() + "' has no bottom or top marker");
        return;
    }
    // Keeps the full bottom-to-top length; LadderPlayer normalizes it before moving.
    climbDirection = ladderTop->transform().position() - ladderBottom->transform().position();
}

void Ladder::onTriggerEnter(Collider& other) {
    GameObject& root = other.transform().root()->gameObject();
    if (!root.compareTag("Player")) return;
    if (LadderPlayer* climber = root.getComponent<LadderPlayer>()) climber->LatchLadder(this);
}

} // namespace brix
