// The offline transport: a private RoomServer living inside one client. RoomClient switches to it in
// offline mode, so an offline room has exactly the online semantics (callbacks, properties, spawns,
// calls) without any other client. Each message is encoded, handled by the private server at once,
// and the replies wait in the inbox for the client's next dispatch, as they would online.
#pragma once

#include "platform/net/ClientTransport.h"
#include "platform/net/RoomServer.h"
#include "platform/net/ServerOutput.h"

#include <deque>
#include <vector>

namespace brix::net {

class LoopbackLink final : public ClientTransport, private ServerOutput {
public:
    LoopbackLink() = default;
    LoopbackLink(const LoopbackLink&) = delete;
    LoopbackLink& operator=(const LoopbackLink&) = delete;

    bool open() override;
    void close() override;
    LinkStatus status() const override { return status_; }
    bool send(std::span<const uint8_t> bytes, Delivery delivery) override;
    bool receive(std::vector<uint8_t>& out) override;
    void service(double now) override;

    const RoomServer& server() const { return server_; }

private:
    static constexpr ConnectionId kConnection = 1;
    void send(ConnectionId to, std::span<const uint8_t> bytes, Delivery delivery) override;
    void close(ConnectionId to) override;

    LinkStatus status_ = LinkStatus::Idle;
    bool closeRequested_ = false;
    std::deque<std::vector<uint8_t>> inbox_;
    RoomServer server_{*this};
};

} // namespace brix::net
