// One client endpoint of the in-process network. LocalNetwork::createLink() makes it; the RoomClient
// that owns it sends and receives through it; LocalNetwork::step() moves its traffic. The link shares
// its queues with the network, so either may be destroyed first: a link destroyed while its session
// is open is closed at the next step.
#pragma once

#include "platform/net/ClientTransport.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace brix::net {

struct LocalNetworkCore;

// The queues of one link, shared by the link and its network.
struct LocalLinkState {
    struct Packet {
        enum Kind : uint8_t { Data, Open, Close };
        Kind kind = Data;
        Delivery delivery = Delivery::Reliable;
        uint64_t dueStep = 0;
        double dueTime = 0;
        uint64_t seq = 0;
        std::vector<uint8_t> bytes;
    };
    uint32_t id = 0;
    LinkStatus status = LinkStatus::Idle;
    ConnectionId connection = 0; // the server's id of the current session, 0 before it opens
    std::deque<Packet> up;       // in flight to the server
    std::deque<Packet> down;     // in flight to the client
    std::deque<std::vector<uint8_t>> inbox;
    bool dropRequested = false;
    bool abandoned = false; // the LocalLink is gone
};

class LocalLink final : public ClientTransport {
public:
    LocalLink(std::shared_ptr<LocalNetworkCore> core, std::shared_ptr<LocalLinkState> state)
        : core_(std::move(core)), state_(std::move(state)) {}
    ~LocalLink() override;

    uint32_t id() const { return state_->id; }
    bool open() override;
    void close() override;
    LinkStatus status() const override { return state_->status; }
    bool send(std::span<const uint8_t> bytes, Delivery delivery) override;
    bool receive(std::vector<uint8_t>& out) override;

private:
    void push(LocalLinkState::Packet::Kind kind, std::span<const uint8_t> bytes, Delivery delivery);

    std::shared_ptr<LocalNetworkCore> core_;
    std::shared_ptr<LocalLinkState> state_;
};

} // namespace brix::net
