// One row of the in-match scoreboard: the member's name, kills, deaths and ping, read from the
// member's player properties. Made by r_GameUIController from its row template, which refreshes
// the row when it is made and whenever the service reports a change of its member's properties
// or nickname, and removes it when the member has left the room.
#pragma once

#include "platform/core/ComponentType.h"
#include "platform/ui/Text.h"

namespace brix {

class r_PlayerListItem : public Component {
public:
    ComponentRef<Text> m_PlayerNameText, m_KillsText, m_DeathsText, m_PingText;
    PlayerRef myPlayer; // set by the HUD when it makes the row

    // Shows the member's current name and properties; a property that is absent leaves its text.
    void refresh();

    static void describe(ComponentType<r_PlayerListItem>& t) {
        t.field("m_PlayerNameText", &r_PlayerListItem::m_PlayerNameText)
            .field("m_KillsText", &r_PlayerListItem::m_KillsText)
            .field("m_DeathsText", &r_PlayerListItem::m_DeathsText)
            .field("m_PingText", &r_PlayerListItem::m_PingText);
    }
};

} // namespace brix
