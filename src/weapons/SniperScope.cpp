/*
 * Reads the weapon's aimed flag on each GUI call and sets the listed objects to match, so nothing
 * has to be undone when aiming ends. Without a weapon they are shown.
 */
#include "weapons/SniperScope.h"

#include "platform/core/Engine.h"
#include "platform/ui/Gui.h"
#include "platform/ui/Screen.h"
#include "weapons/WeaponScript.h"

namespace brix {

void SniperScope::awake() {
    weapScript = getComponent<WeaponScript>();
}

void SniperScope::showHidden(bool show) {
    for (const ObjectRef& o : objectsToDeactivate)
        if (o) o->setActive(show);
}

void SniperScope::onGUI() {
    if (!weapScript || !weapScript->aimed) {
        showHidden(true);
        return;
    }
    const Screen& screen = Screen::of(engine());
    float w = static_cast<float>(screen.width()), h = static_cast<float>(screen.height());
    // Centred: on a 1920 by 1080 screen x is 960 - 972 = -12 and the width 1944, slightly past
    // both edges.
    Gui::of(engine()).drawTexture(Rect{w / 2.0f - 0.9f * h, 0.0f, 1.8f * h, h}, scopeTexture);
    showHidden(false);
}

} // namespace brix
