// The small kills readout of the match HUD: the local player's kills against the round's kill
// limit. It reads the player's and the room's properties at the physics step after the service
// reported a change of either table (or the room was entered or left), and writes its text only
// when what it says changed.
#pragma once

#include "platform/core/ComponentType.h"
#include "platform/ui/Text.h"

#include <optional>

namespace brix {

class r_InGameUI : public Component {
public:
    ComponentRef<Text> m_KillsTargetText;

    void fixedUpdate() override;
    void OnTablesChanged() { dirty_ = true; }

    static void describe(ComponentType<r_InGameUI>& t) {
        t.field("m_KillsTargetText", &r_InGameUI::m_KillsTargetText)
            .message("OnPlayerPropertiesUpdate", &r_InGameUI::OnTablesChanged)
            .message("OnRoomPropertiesUpdate", &r_InGameUI::OnTablesChanged)
            .message("OnJoinedRoom", &r_InGameUI::OnTablesChanged)
            .message("OnLeftRoom", &r_InGameUI::OnTablesChanged)
            .message("OnDisconnected", &r_InGameUI::OnTablesChanged);
    }

private:
    bool dirty_ = true;
    bool written_ = false;
    std::optional<int> kills_, limit_; // what the text says
};

} // namespace brix
