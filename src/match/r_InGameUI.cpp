/*
 * Messages only set a flag, and the next physics step turns it into at most one text write.
 */
#include "match/r_InGameUI.h"

#include "lobby/room_properties.h"
#include "match/HudText.h"
#include "match/RoomTables.h"
#include "platform/ui/Text.h"

namespace brix {

void r_InGameUI::fixedUpdate() {
    if (!dirty_) return;
    net::RoomClient* c = match::roomClient(engine());
    // The flag is still set on this return, so a missing text or client means another try at the
    // next step.
    if (!m_KillsTargetText || !c) return;
    dirty_ = false;
    const net::ClientRoom* room = c->room();
    std::optional<int> limit =
        room ? match::intProperty(room->properties(), lobby::RoomProps::RoundKills) : std::nullopt;
    std::optional<int> kills;
    if (room) kills = match::intProperty(match::localProperties(*c), lobby::PlayerProps::Kills);
    // written_ lets the first write through even when both values are absent and so equal the
    // initial kills_ and limit_.
    if (written_ && kills == kills_ && limit == limit_) return;
    m_KillsTargetText->text = match::killsTargetText(kills, limit);
    written_ = true;
    kills_ = kills;
    limit_ = limit;
}

} // namespace brix
