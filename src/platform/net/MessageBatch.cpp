/*
 * Packs messages into one buffer, each behind its length in 7-bit groups, lowest first, and splits
 * such a buffer again. framed() predicts the bytes add() appends. split() hands over messages as
 * it goes, so those before a malformed one have already been delivered when it returns false.
 */
#include "platform/net/MessageBatch.h"

#include "platform/net/NetLimits.h"

namespace brix::net {

size_t MessageBatch::framed(size_t n) {
    size_t prefix = 1;
    for (size_t v = n; v >= 0x80; v >>= 7)
        ++prefix;
    return prefix + n;
}

void MessageBatch::add(std::span<const uint8_t> message) {
    size_t n = message.size();
    // A length of 300 becomes 0xAC 0x02: the low seven bits with the continuation bit, then 2.
    while (n >= 0x80) {
        bytes_.push_back(static_cast<uint8_t>(n) | 0x80);
        n >>= 7;
    }
    bytes_.push_back(static_cast<uint8_t>(n));
    bytes_.insert(bytes_.end(), message.begin(), message.end());
    ++count_;
}

bool MessageBatch::split(std::span<const uint8_t> batch,
                         const std::function<void(std::span<const uint8_t>)>& each) {
    size_t pos = 0;
    while (pos < batch.size()) {
        size_t n = 0;
        int shift = 0;
        for (;;) {
            if (pos >= batch.size() || shift > 28) return false;
            uint8_t b = batch[pos++];
            n |= size_t(b & 0x7F) << shift;
            if (!(b & 0x80)) break;
            shift += 7;
        }
        if (n == 0 || n > kMaxMessageBytes || n > batch.size() - pos) return false;
        each(batch.subspan(pos, n));
        pos += n;
    }
    return true;
}

} // namespace brix::net
