// The scope overlay of a sniper weapon (beside its WeaponScript): while the weapon is aimed it
// draws the scope picture over the middle of the screen, 1.8 screen heights wide, and hides
// the objects that would show through it (the weapon model, the crosshair); otherwise it shows
// them again.
#pragma once

#include "platform/core/ComponentType.h"

#include <vector>

namespace brix {

class WeaponScript;

class SniperScope : public Component {
public:
    TextureRef scopeTexture;
    std::vector<ObjectRef> objectsToDeactivate;
    ComponentRef<WeaponScript> weapScript;

    void awake() override;
    void onGUI() override;

    static void describe(ComponentType<SniperScope>& t) {
        t.field("scopeTexture", &SniperScope::scopeTexture)
            .field("objectsToDeactivate", &SniperScope::objectsToDeactivate);
    }

private:
    void showHidden(bool show);
};

} // namespace brix
