// The small kills readout of the match HUD: the local player's kills against the round's kill
// limit, refreshed each physics step from the player's and the room's properties.
#pragma once

#include "platform/core/ComponentType.h"
#include "platform/ui/Text.h"

namespace brix {

class r_InGameUI : public Component {
public:
    ComponentRef<Text> m_KillsTargetText;

    void fixedUpdate() override;

    static void describe(ComponentType<r_InGameUI>& t) {
        t.field("m_KillsTargetText", &r_InGameUI::m_KillsTargetText);
    }
};

} // namespace brix
