#include "lobby/OnlineRoom.h"

#include "platform/net/RoomClient.h"

namespace brix::lobby {

bool roomRequestUnderway(const net::RoomClient& client) {
    return client.state() == net::ClientState::Joining || client.inRoom();
}

} // namespace brix::lobby
