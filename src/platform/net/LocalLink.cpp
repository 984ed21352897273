/*
 * Turns the client's calls into stamped packets on the link's up queue and hands out what the
 * network has put in the inbox. The calls here only begin a change of session: open() leaves the
 * status at Opening and close() at Closing, and a later LocalNetwork::step() completes them. Data
 * may already be sent while Opening, since it queues behind the Open packet.
 */
#include "platform/net/LocalLink.h"

#include "platform/net/LocalNetwork.h"

namespace brix::net {

LocalLink::~LocalLink() {
    close();
    state_->abandoned = true;
}

void LocalLink::push(LocalLinkState::Packet::Kind kind, std::span<const uint8_t> bytes, Delivery delivery) {
    LocalLinkState::Packet p;
    p.kind = kind;
    p.delivery = delivery;
    p.bytes.assign(bytes.begin(), bytes.end());
    // The base is the step to come: with steps at 7 and no delay, the packet is due in step 8.
    core_->stamp(p, core_->steps + 1);
    state_->up.push_back(std::move(p));
}

bool LocalLink::open() {
    LinkStatus s = state_->status;
    if (s == LinkStatus::Opening || s == LinkStatus::Open || s == LinkStatus::Closing) return false;
    state_->up.clear();
    state_->down.clear();
    state_->inbox.clear();
    state_->status = LinkStatus::Opening;
    push(LocalLinkState::Packet::Open, {}, Delivery::Reliable);
    return true;
}

void LocalLink::close() {
    LinkStatus s = state_->status;
    if (s != LinkStatus::Opening && s != LinkStatus::Open) return;
    push(LocalLinkState::Packet::Close, {}, Delivery::Reliable);
    state_->status = LinkStatus::Closing;
}

bool LocalLink::send(std::span<const uint8_t> bytes, Delivery delivery) {
    LinkStatus s = state_->status;
    if (s != LinkStatus::Opening && s != LinkStatus::Open) return false;
    if (delivery == Delivery::Unreliable && core_->options.unreliableDropRate > 0 &&
        core_->uniform() < core_->options.unreliableDropRate) {
        ++core_->stats.droppedUnreliable;
        return true; // lost on the way, as unreliable traffic may be
    }
    push(LocalLinkState::Packet::Data, bytes, delivery);
    return true;
}

bool LocalLink::receive(std::vector<uint8_t>& out) {
    if (state_->inbox.empty()) return false;
    out = std::move(state_->inbox.front());
    state_->inbox.pop_front();
    return true;
}

} // namespace brix::net
