// The client's end of a connection to the room service: open a session, send encoded messages,
// collect received ones, close. RoomClient talks only to this interface; the in-process network
// (LocalLink), the offline loopback (LoopbackLink) and a later UDP transport implement it. Received
// messages stay queued until the client collects them, in the order they arrived.
#pragma once

#include "platform/net/NetTypes.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace brix::net {

enum class LinkStatus : uint8_t {
    Idle,    // no session: never opened, closed by either side
    Opening, // open() called, the session is not established yet
    Open,
    Closing, // close() called, not yet done
    Lost,    // the session was dropped
};

class ClientTransport {
public:
    virtual ~ClientTransport() = default;
    // Starts a fresh session (the previous one's queued traffic is discarded). False when a session
    // is still opening, open or closing.
    virtual bool open() = 0;
    // Ends the session once the messages already sent have gone out.
    virtual void close() = 0;
    virtual LinkStatus status() const = 0;
    // Queues a message for the server; false when there is no session to send on.
    virtual bool send(std::span<const uint8_t> bytes, Delivery delivery) = 0;
    // Moves the oldest received message into `out`; false when none is waiting.
    virtual bool receive(std::vector<uint8_t>& out) = 0;
    // Called by the client with its clock each time it services the link.
    virtual void service(double /*now*/) {}
    // The region the next open() reaches; what keeps it from being reached (a region with no
    // server), or nothing. A transport that serves every region ignores it.
    virtual std::string selectRegion(Region /*region*/) { return {}; }
    // Why the last session ended, when the other side or the transport said so; empty otherwise.
    virtual std::string closeReason() const { return {}; }
    // Moves the session to the server at `address` ("host:port"), as a Redirect asks: the current
    // session ends, a fresh one opens there (Opening), and later opens go there too until one of
    // them finds nobody answering. False, and nothing changed, when the transport cannot.
    virtual bool redirect(const std::string& /*address*/) { return false; }
};

} // namespace brix::net
