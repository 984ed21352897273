// Why the UDP server or client ended a connection, carried in the transport's disconnect.
#pragma once

#include <cstdint>

namespace brix::net {

enum class EnetReason : uint32_t {
    None = 0, // the connection timed out
    ServerShutdown = 1,
    LimitExceeded = 2, // the refusal that says which came first
    Goodbye = 3,       // the client left
    TooSlow = 4,       // more was waiting for the peer than the server keeps
    CrowdedAddress = 5,
};

const char* enetReasonText(uint32_t reason);

} // namespace brix::net
