/*
 * Calls the private server directly, so opening, sending and closing are handled before they
 * return. Replies come back through the ServerOutput overrides into the inbox, which outlives a
 * close and is emptied by the next open(). A close asked for by the server is only noted, then
 * carried out by send().
 */
#include "platform/net/LoopbackLink.h"

namespace brix::net {

bool LoopbackLink::open() {
    if (status_ == LinkStatus::Open) return false;
    inbox_.clear();
    closeRequested_ = false;
    status_ = LinkStatus::Open;
    server_.connectionOpened(kConnection);
    return true;
}

void LoopbackLink::close() {
    if (status_ != LinkStatus::Open) return;
    server_.connectionClosed(kConnection, false);
    status_ = LinkStatus::Idle;
}

bool LoopbackLink::send(std::span<const uint8_t> bytes, Delivery) {
    if (status_ != LinkStatus::Open) return false;
    server_.receive(kConnection, bytes);
    server_.flush();
    // Acted on only here, once receive() and flush() have returned, so connectionClosed() is not
    // called from inside them.
    if (closeRequested_) {
        closeRequested_ = false;
        close();
    }
    return true;
}

bool LoopbackLink::receive(std::vector<uint8_t>& out) {
    if (inbox_.empty()) return false;
    out = std::move(inbox_.front());
    inbox_.pop_front();
    return true;
}

void LoopbackLink::service(double now) {
    if (status_ == LinkStatus::Open) server_.advanceTime(now);
}

void LoopbackLink::send(ConnectionId, std::span<const uint8_t> bytes, Delivery) {
    inbox_.emplace_back(bytes.begin(), bytes.end());
}

void LoopbackLink::close(ConnectionId) {
    closeRequested_ = true;
}

} // namespace brix::net
