// Where RoomServer's outgoing traffic goes: one call per message and recipient. A transport
// implements it (the in-process network queues the bytes; a UDP transport would send datagrams).
// The bytes are only valid during the call, so an implementation copies what it keeps. It must not
// call back into the server.
#pragma once

#include "platform/net/NetTypes.h"

#include <cstdint>
#include <span>

namespace brix::net {

class ServerOutput {
public:
    virtual ~ServerOutput() = default;
    virtual void send(ConnectionId to, std::span<const uint8_t> bytes, Delivery delivery) = 0;
    // End the session after the messages already sent to it (a refused hello).
    virtual void close(ConnectionId to) = 0;
};

} // namespace brix::net
