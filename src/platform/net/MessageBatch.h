// Several protocol messages in one datagram: each as a varint length and its bytes. The UDP
// transports gather what they send during one service pass into a batch per channel, so a burst of
// small messages (the streams of a room, a remote call) costs one datagram header, not one each.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace brix::net {

class MessageBatch {
public:
    void add(std::span<const uint8_t> message);
    bool empty() const { return bytes_.empty(); }
    size_t size() const { return bytes_.size(); }
    size_t count() const { return count_; }
    std::span<const uint8_t> bytes() const { return bytes_; }
    void clear() {
        bytes_.clear();
        count_ = 0;
    }
    // The space one more message of `n` bytes takes.
    static size_t framed(size_t n);

    // Calls `each` with every message of a received batch, in order. False when the batch is not
    // well formed (a length past the end, an empty message); the messages before it were handed over.
    static bool split(std::span<const uint8_t> batch,
                      const std::function<void(std::span<const uint8_t>)>& each);

private:
    std::vector<uint8_t> bytes_;
    size_t count_ = 0;
};

} // namespace brix::net
