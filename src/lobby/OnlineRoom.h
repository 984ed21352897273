// Entering online rooms from the front end: whether a room request is already under way, so a
// second press of "continue" or of a server-list entry waits for the first instead of being
// refused by the service and reported as a failure. ConnectMenu::Create and the server-list
// entries (r_MenuServerListItem::JoinServer) ask it before they request a room.
#pragma once

namespace brix::net {
class RoomClient;
}

namespace brix::lobby {

// A create or join request is on its way, or its room has been entered (the map is loading).
bool roomRequestUnderway(const net::RoomClient& client);

} // namespace brix::lobby
