// The room service on UDP: RoomServer behind the ENet transport. Channel 0 carries reliable ordered
// traffic (remote calls, tables, room operations), channel 1 unreliable sequenced traffic (state
// streams); what one pass sends to a peer goes out as one batch a channel. The server's clock is
// its own steady clock, and every peer's round trip is measured by the transport.
//
// In front of the transport's connection slots sits the stateless cookie exchange (UdpCookie),
// seen on the raw datagrams before the transport handles them; until an address has answered, the
// server sends it nothing but one cookie, smaller than the request. Beyond the room server's own
// limits, it bounds the peers of one address and the bytes waiting for one peer: a peer past
// either is told why and disconnected.
//
// Single-threaded: the owner calls service() in a loop (brixmoor-server, a test, a benchmark).
#pragma once

#include "platform/net/RoomServer.h"
#include "platform/net/ServerOutput.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace brix::net {

struct EnetServerOptions {
    std::string bind = "0.0.0.0";
    uint16_t port = 0; // 0: a free port, see EnetServer::port()
    size_t maxPeers = 1024;
    size_t peersPerAddress = 32;
    size_t maxQueuedBytes = 512 * 1024; // waiting for one peer, sent or not yet acknowledged
    uint32_t timeoutMinimumMs = 5000;   // a silent peer is dropped between these
    uint32_t timeoutMaximumMs = 15000;
    RoomServerLimits limits;
    // A pass takes the transport's waiting events (at most `eventsPerPass`), handles them room by
    // room, and sends what they caused once it has output for `datagramsPerPass` peers; the rest
    // wait for the next pass. A pass's length is about its datagrams' system calls, so the bound
    // on datagrams bounds the delay each relay waits; a room's traffic handled together travels
    // together, several messages a datagram.
    int eventsPerPass = 256;
    size_t datagramsPerPass = 32;
    // What the passes gather for a peer is sent at most this often (0: after every pass). Longer:
    // more messages a datagram and fewer system calls, each relay held back up to that long.
    double sendIntervalSeconds = 0;
    // Keep, for each received message batch, the time from the socket read that brought it to the
    // end of the pass that sent what it caused (for benchmarks; see takeLatencies).
    bool measureLatency = false;
};

struct EnetServerStats {
    uint64_t passes = 0;
    uint64_t datagramsIn = 0;
    uint64_t datagramsOut = 0; // everything the transport sent, its acknowledgements and pings included
    uint64_t cookieRequests = 0;
    uint64_t cookieBytesOut = 0;    // the only bytes sent to addresses that have not answered yet
    uint64_t unverifiedBytesIn = 0; // what such addresses sent
    uint64_t droppedConnects = 0;   // connects without a valid cookie
    uint64_t droppedDatagrams = 0;  // other datagrams for no connection, dropped unread
    uint64_t badBatches = 0;
    uint64_t slowPeers = 0;
    uint64_t crowdedAddresses = 0;
};

class EnetServer final : private ServerOutput {
public:
    explicit EnetServer(EnetServerOptions options = {});
    ~EnetServer() override;
    EnetServer(const EnetServer&) = delete;
    EnetServer& operator=(const EnetServer&) = delete;

    // Binds the socket; false with the reason when it cannot.
    bool start(std::string& error);
    uint16_t port() const;
    // One pass: waits up to `timeoutMs` for traffic, handles what came room by room within the
    // pass's bounds, sends what is due. Events past the bounds are the next pass's, which then
    // does not wait.
    void service(uint32_t timeoutMs);
    // Tells every connected client that the server is going, then disconnects them, waiting at
    // most `graceMs` for their acknowledgements.
    void shutdown(uint32_t graceMs = 1000);

    // One line per connection, room creation, join, leave and refusal (and the transport's own).
    void setLogger(std::function<void(std::string_view)> log);
    // Runs once a pass with the server's clock, after the pass's traffic is handled and before what
    // it caused is sent: where a room registry does its share of the work, on this thread.
    void setPassHook(std::function<void(double now)> hook);

    RoomServer& server() { return server_; }
    const RoomServer& server() const { return server_; }
    const EnetServerStats& stats() const;
    size_t peerCount() const;
    // Round trip of a connection in milliseconds (the transport's smoothed mean), 0 if unknown.
    uint32_t roundTripMs(ConnectionId id) const;
    double now() const;
    // The latencies kept since the last call, in seconds.
    std::vector<double> takeLatencies();

    struct Impl; // the transport's state, opaque outside its source

private:
    void handleEvent(size_t inboxIndex);
    void send(ConnectionId to, std::span<const uint8_t> bytes, Delivery delivery) override;
    void close(ConnectionId to) override;

    std::unique_ptr<Impl> impl_;
    RoomServer server_;
};

} // namespace brix::net
