// The client's end of the room service on UDP: a ClientTransport over ENet to the address that the
// server directory gives for the chosen region. Opening asks the server for its cookie first (see
// UdpCookie), then connects carrying it. Reliable messages travel on channel 0, unreliable ones on
// channel 1, and what the client sends between two services goes out as one batch a channel. A
// redirect ends the session with a goodbye and opens one to the named server, which later opens
// reach too (a reconnection keeps its identity there) until one finds it silent; the region's
// address is used again after that, or when another region is chosen.
#pragma once

#include "platform/net/ClientTransport.h"
#include "platform/net/ServerDirectory.h"

#include <cstdint>
#include <memory>
#include <string>

namespace brix::net {

struct EnetLinkOptions {
    uint32_t connectTimeoutMs = 5000; // no cookie or no connection by then: the session is lost
    uint32_t timeoutMinimumMs = 5000;
    uint32_t timeoutMaximumMs = 15000;
};

class EnetLink final : public ClientTransport {
public:
    explicit EnetLink(ServerDirectory directory, EnetLinkOptions options = {});
    ~EnetLink() override;
    EnetLink(const EnetLink&) = delete;
    EnetLink& operator=(const EnetLink&) = delete;

    std::string selectRegion(Region region) override;
    bool open() override;
    void close() override;
    LinkStatus status() const override;
    bool send(std::span<const uint8_t> bytes, Delivery delivery) override;
    bool receive(std::vector<uint8_t>& out) override;
    void service(double now) override;
    std::string closeReason() const override;
    bool redirect(const std::string& address) override;

    // What the transport received (UDP payload bytes and datagrams) since the link was made.
    uint64_t bytesReceived() const;
    uint64_t datagramsReceived() const;
    uint32_t roundTripMs() const;
    // Ends the session as a crash would: no goodbye, the server finds out by the timeout.
    void abandon();

    struct Impl; // the transport's state, opaque outside its source

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace brix::net
