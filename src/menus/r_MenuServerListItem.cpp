/*
 * Shows one room of the lobby list and joins it on a click. Setup stores a copy of the room's
 * description and wires the button, and DoUpdate redraws the texts from that copy. Each frame
 * update() looks the room up in the client's live list, but it does not renew the copy, so a new
 * player count appears only once MyRoom is set again and redrawn.
 */
#include "menus/r_MenuServerListItem.h"

#include "lobby/OnlineRoom.h"
#include "lobby/UserText.h"
#include "lobby/room_properties.h"
#include "menus/r_MenuUIController.h"
#include "platform/core/Engine.h"
#include "platform/net/NetBinding.h"

namespace brix {

void r_MenuServerListItem::describe(ComponentType<r_MenuServerListItem>& t) {
    t.field("ServerName", &r_MenuServerListItem::ServerName)
        .field("Players", &r_MenuServerListItem::Players)
        .field("MapName", &r_MenuServerListItem::MapName)
        .field("Action", &r_MenuServerListItem::Action)
        .field("m_RoomLockImage", &r_MenuServerListItem::m_RoomLockImage)
        .message("JoinServer", &r_MenuServerListItem::JoinServer);
}

namespace {

// An absent key and a value that is not a string both give an empty string, which leaves the map
// line as a bare "Map: ".
std::string lobbyString(const net::RoomInfo& room, std::string_view key) {
    for (const auto& [k, v] : room.lobbyProperties)
        if (k == key)
            if (const std::string* s = v.get<std::string>()) return *s;
    return {};
}

void setText(const ComponentRef<Text>& t, std::string s) {
    if (Text* x = t.get()) x->text = std::move(s);
}

std::string counts(const net::RoomInfo& room) {
    return std::to_string(room.playerCount) + "/" + std::to_string(room.maxPlayers);
}

} // namespace

void r_MenuServerListItem::Setup(const net::RoomInfo& room) {
    MyRoom = room;
    // Room names come from other players: shown cleaned, so no name breaks the list's lines.
    setText(ServerName, lobby::printableText(room.name));
    setText(MapName, "Map: " + lobby::printableText(lobbyString(room, lobby::RoomProps::MapName)));
    setText(Players, counts(room));
    showLock();
    // Setup may run again on the same entry; click_ keeps it from adding a second listener, which
    // would call JoinServer twice per click.
    if (Button* b = Action.get(); b && !click_) {
        ComponentRef<r_MenuServerListItem> self(this);
        click_ = b->onClick.addListener([self] {
            if (r_MenuServerListItem* item = self.get()) item->JoinServer();
        });
    }
}

void r_MenuServerListItem::DoUpdate() {
    if (!MyRoom) return;
    setText(ServerName, lobby::printableText(MyRoom->name));
    setText(MapName, "Map: " + lobby::printableText(lobbyString(*MyRoom, lobby::RoomProps::MapName)));
    setText(Players, "Players: " + counts(*MyRoom));
}

void r_MenuServerListItem::showLock() {
    if (RawImage* lock = m_RoomLockImage.get()) lock->gameObject().setActive(HasPassword());
}

// The result points into the client's own room list, so use it at once and do not store it.
const net::RoomInfo* r_MenuServerListItem::currentRoom() const {
    NetBinding* b = NetBinding::of(engine());
    if (!b || !MyRoom) return nullptr;
    for (const net::RoomInfo& r : b->client().roomList())
        if (sameRoom(r, *MyRoom)) return &r;
    return nullptr;
}

void r_MenuServerListItem::update() {
    // The service checks the password: a locked room's lock stays shown whatever is typed.
    showLock();
    const net::RoomInfo* room = currentRoom();
    if (!room || room->playerCount == 0)
        if (r_MenuUIController* m = r_MenuUIController::instance(engine())) m->RefreshServers();
}

void r_MenuServerListItem::JoinServer() {
    NetBinding* b = NetBinding::of(engine());
    if (!b || !MyRoom) return;
    net::RoomClient& c = b->client();
    // A click during a running room request is dropped before the status message is touched.
    if (lobby::roomRequestUnderway(c)) return;
    r_MenuUIController* m = r_MenuUIController::instance(engine());
    std::string password;
    // For a room without a lock, whatever stands in the password field is ignored.
    if (HasPassword() && m && m->PasswordInput) password = lobby::cleanPassword(m->PasswordInput->text());
    // Clears the message of an earlier attempt, so one shown afterwards belongs to this click.
    if (m) m->ShowLobbyMessage({});
    if (c.joinRoom(MyRoom->name, password)) return;
    // Tried only after joinRoom has returned false. The error text is read after both calls, so it
    // is the client's latest.
    if (c.rejoinRoom(MyRoom->name, password)) return;
    log().error("Failed on connecting to room");
    if (m) m->ShowLobbyMessage("Could not join the room: " + c.lastError());
}

} // namespace brix
