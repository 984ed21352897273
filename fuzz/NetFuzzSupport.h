// What the room service's fuzz targets share: a server output that drops everything, and feeding
// a server a message as the bytes a transport would hand it.
#pragma once

#include "platform/net/MessageCodec.h"
#include "platform/net/RoomServer.h"
#include "platform/net/ServerOutput.h"

namespace brix::net::fuzz {

class NullOutput : public ServerOutput {
public:
    void send(ConnectionId, std::span<const uint8_t>, Delivery) override {}
    void close(ConnectionId) override {}
};

inline void feed(RoomServer& s, ConnectionId c, const ClientMessage& m) {
    std::vector<uint8_t> b;
    encodeMessage(m, b);
    s.receive(c, b);
}

} // namespace brix::net::fuzz
