/*
 * Shows a hit on the barrier as a flash driven by the alpha of `current`: GetHit sets it to 1,
 * update lowers it each frame until it reaches 0, and applyColor copies the colour to the material
 * if there is a renderer.
 */
#include "match/SpawnProtection.h"

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/render/Renderer.h"
#include "player/SpawnBarriers.h"

#include <algorithm>

namespace brix {

void SpawnProtection::awake() {
    renderer_ = ComponentRef<Renderer>(getComponent<Renderer>());
    // Bodies ask the scene's barriers which of them they may pass when they start.
    if (Collider* c = getComponent<Collider>())
        SpawnBarriers::of(engine()).add(Team, c);
    else
        log().error("SpawnProtection on '" + gameObject().name() + "' has no collider to block bodies with");
}

void SpawnProtection::start() {
    current = ProtectionColor.withAlpha(0.0f);
    applyColor();
}

void SpawnProtection::update() {
    if (current.a <= 0.0f) return; // faded out: nothing changes
    // A 0.02 s frame takes off 0.1, so about ten frames hide the barrier; the clamp keeps a long
    // frame from pushing alpha below 0.
    current.a = std::max(0.0f, current.a - kFadePerSecond * time().deltaTime);
    applyColor();
}

void SpawnProtection::GetHit() {
    current = ProtectionColor.withAlpha(1.0f);
    applyColor();
}

void SpawnProtection::applyColor() {
    if (Renderer* r = renderer_.get()) r->material().color = current;
}

} // namespace brix
