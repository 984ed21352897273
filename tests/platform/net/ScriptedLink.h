// A client transport that hands the client whatever a test queues, as if the server had sent it,
// and swallows what the client sends. Used by the codec fuzz test and the libFuzzer target.
#pragma once

#include "platform/net/ClientTransport.h"

#include <deque>
#include <vector>

namespace brix::net::test {

class ScriptedLink : public ClientTransport {
public:
    bool open() override { return status_ = LinkStatus::Open, true; }
    void close() override { status_ = LinkStatus::Idle; }
    LinkStatus status() const override { return status_; }
    bool send(std::span<const uint8_t>, Delivery) override { return status_ == LinkStatus::Open; }
    bool receive(std::vector<uint8_t>& out) override {
        if (queue.empty()) return false;
        out = std::move(queue.front());
        queue.pop_front();
        return true;
    }
    std::deque<std::vector<uint8_t>> queue;

private:
    LinkStatus status_ = LinkStatus::Idle;
};

} // namespace brix::net::test
