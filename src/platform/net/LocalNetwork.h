// The in-process transport: one RoomServer and any number of client links in one process, for
// tests, the match runner and benchmarks. Every message is carried as the bytes of the wire codec.
// Nothing moves on its own: the owner calls step(now) once between lockstep frames. A step first
// delivers the clients' messages that are due to the server (in the order they were sent, across
// all links), then the server's due replies to the client inboxes, where each RoomClient collects
// them at its next frame. With no delay a request sent during frame N is answered in the inbox
// before frame N+1.
//
// Options add a delay (in steps and/or simulated seconds, each way) and, for unreliable traffic
// only (state streams), seeded random drops and reordering. The same seed and the same calls give
// the same deliveries. dropLink() simulates a lost connection.
#pragma once

#include "platform/net/LocalLink.h"
#include "platform/net/RoomServer.h"
#include "platform/net/ServerOutput.h"

#include <cstdint>
#include <map>
#include <memory>

namespace brix::net {

struct LocalNetworkOptions {
    int delaySteps = 0;            // extra steps a message waits, each way
    double delaySeconds = 0;       // simulated latency each way
    double unreliableDropRate = 0; // share of unreliable messages lost, 0..1
    int reorderSteps = 0;          // unreliable messages are held back 0..reorderSteps extra steps at random
    uint64_t seed = 1;
    RoomServerLimits limits = RoomServerLimits::inProcess();
};

struct LocalNetworkStats {
    uint64_t toServer = 0;
    uint64_t toClients = 0;
    uint64_t bytesToServer = 0;
    uint64_t bytesToClients = 0;
    uint64_t droppedUnreliable = 0;
};

// Clock, options and random source shared by the network and its links.
struct LocalNetworkCore {
    LocalNetworkOptions options;
    uint64_t steps = 0;
    double now = 0;
    uint64_t seq = 0;
    uint64_t rng = 0;
    LocalNetworkStats stats;
    double uniform(); // [0, 1), deterministic from the seed
    // The step and time at which a message handed over now may be delivered.
    void stamp(LocalLinkState::Packet& p, uint64_t baseStep);
};

class LocalNetwork final : private ServerOutput {
public:
    explicit LocalNetwork(LocalNetworkOptions options = {});
    ~LocalNetwork() override;
    LocalNetwork(const LocalNetwork&) = delete;
    LocalNetwork& operator=(const LocalNetwork&) = delete;

    std::unique_ptr<LocalLink> createLink();
    void step(double nowSeconds);
    // The link's session is lost at the next step: the server sees a drop, the client a lost link.
    void dropLink(uint32_t linkId);
    void setOptions(const LocalNetworkOptions& options);

    RoomServer& server() { return server_; }
    const RoomServer& server() const { return server_; }
    double now() const { return core_->now; }
    uint64_t steps() const { return core_->steps; }
    const LocalNetworkStats& stats() const { return core_->stats; }

private:
    void send(ConnectionId to, std::span<const uint8_t> bytes, Delivery delivery) override;
    void close(ConnectionId to) override;
    void deliverUp();
    void deliverDown();

    std::shared_ptr<LocalNetworkCore> core_;
    std::map<uint32_t, std::shared_ptr<LocalLinkState>> links_;
    std::map<ConnectionId, std::shared_ptr<LocalLinkState>> byConnection_;
    uint32_t nextLinkId_ = 1;
    ConnectionId nextConnection_ = 1;
    RoomServer server_;
};

} // namespace brix::net
