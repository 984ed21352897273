// One entry of the lobby's server list: the room's name, map and player count, a lock for a
// room with a password, and a join button. The menu controller creates it from its entry
// template (PopulateServerList) and refreshes it (DoUpdate). An entry belongs to a room by the
// room's identity in the service's list (name and creation order); each frame it asks the menu
// for a full refresh when its room has left the list or has no players.
#pragma once

#include "platform/core/ComponentType.h"
#include "platform/net/Messages.h"
#include "platform/ui/Button.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"

#include <optional>

namespace brix {

class r_MenuServerListItem : public Component {
public:
    ComponentRef<Text> ServerName;
    ComponentRef<Text> Players;
    ComponentRef<Text> MapName;
    ComponentRef<Button> Action;
    std::optional<net::RoomInfo> MyRoom;
    ComponentRef<RawImage> m_RoomLockImage;

    // Whether two descriptions are the same room of the service's list.
    static bool sameRoom(const net::RoomInfo& a, const net::RoomInfo& b) {
        return a.order == b.order && a.name == b.name;
    }

    void Setup(const net::RoomInfo& room);
    void DoUpdate();
    // The room is locked: joining it needs the password, which only the service knows.
    bool HasPassword() const { return MyRoom && MyRoom->locked; }
    void JoinServer();

    void update() override;

    static void describe(ComponentType<r_MenuServerListItem>& t);

private:
    // This entry's room in the client's current room list, or nullptr once it has left it.
    const net::RoomInfo* currentRoom() const;
    void showLock();

    ListenerId click_;
};

} // namespace brix
