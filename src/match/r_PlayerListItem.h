// One row of the in-match scoreboard: the member's name, kills, deaths and ping, read from the
// member's player properties every frame. Made by r_GameUIController from its row template;
// each physics step a row whose member has left the room asks the HUD to remove it.
#pragma once

#include "platform/core/ComponentType.h"
#include "platform/ui/Text.h"

namespace brix {

class r_PlayerListItem : public Component {
public:
    ComponentRef<Text> m_PlayerNameText, m_KillsText, m_DeathsText, m_PingText;
    PlayerRef myPlayer; // set by the HUD when it makes the row

    void update() override;
    void fixedUpdate() override;

    static void describe(ComponentType<r_PlayerListItem>& t) {
        t.field("m_PlayerNameText", &r_PlayerListItem::m_PlayerNameText)
            .field("m_KillsText", &r_PlayerListItem::m_KillsText)
            .field("m_DeathsText", &r_PlayerListItem::m_DeathsText)
            .field("m_PingText", &r_PlayerListItem::m_PingText);
    }
};

} // namespace brix
