/*
 * Copies one room member's nickname and integer properties into the row's texts, looking the
 * member up afresh through myPlayer on each call and keeping no pointer to it.
 */
#include "match/r_PlayerListItem.h"

#include "lobby/room_properties.h"
#include "match/HudText.h"
#include "match/RoomTables.h"

namespace brix {

using namespace lobby;

void r_PlayerListItem::refresh() {
    net::RoomClient* c = match::roomClient(engine());
    const net::RoomMember* m = c ? c->player(myPlayer) : nullptr;
    // A member that is no longer found leaves the row's last texts in place.
    if (!m) return;
    if (m_PlayerNameText) m_PlayerNameText->text = m->nickname.empty() ? match::kMissingName : m->nickname;
    // v tests for presence, not value, so a count of 0 is still written.
    if (auto v = match::intProperty(m->properties, PlayerProps::Kills); v && m_KillsText)
        m_KillsText->text = match::rowKillsText(*v);
    if (auto v = match::intProperty(m->properties, PlayerProps::Deaths); v && m_DeathsText)
        m_DeathsText->text = match::rowDeathsText(*v);
    if (auto v = match::intProperty(m->properties, PlayerProps::Ping); v && m_PingText)
        m_PingText->text = match::rowPingText(*v);
}

} // namespace brix
