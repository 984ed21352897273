/*
 * Carries packets between the links' queues and the one server. A stamp holds the step and the
 * time a packet waits for, and a sequence number that orders those due together. step() breaks the
 * links marked for dropping, hands due client packets to the server, flushes it, then delivers its
 * due output, so an undelayed reply arrives in the step that handled its request. byConnection_
 * routes the server's output; once a session's entry is gone, sends to it are ignored.
 */
#include "platform/net/LocalNetwork.h"

#include <algorithm>
#include <vector>

namespace brix::net {

double LocalNetworkCore::uniform() {
    // splitmix64: small, fast and the same on every platform.
    uint64_t z = (rng += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Keeps the top 53 bits, which a double holds exactly, and divides by 2^53, so the result
    // never rounds up to 1.
    return double(z >> 11) * (1.0 / 9007199254740992.0);
}

void LocalNetworkCore::stamp(LocalLinkState::Packet& p, uint64_t baseStep) {
    p.dueStep = baseStep + uint64_t(std::max(0, options.delaySteps));
    // Truncation gives whole steps: with reorderSteps 2 the product lies in [0, 3), so 0, 1 or 2
    // extra steps. Reliable packets draw no random number here.
    if (p.delivery == Delivery::Unreliable && options.reorderSteps > 0)
        p.dueStep += uint64_t(uniform() * double(options.reorderSteps + 1));
    p.dueTime = now + std::max(0.0, options.delaySeconds);
    p.seq = seq++;
}

LocalNetwork::LocalNetwork(LocalNetworkOptions options)
    : core_(std::make_shared<LocalNetworkCore>()), server_(*this, options.limits) {
    core_->options = options;
    core_->rng = options.seed;
}

LocalNetwork::~LocalNetwork() {
    // Links that outlive the network keep their queues but will never be stepped again.
    for (auto& [id, link] : links_) {
        if (link->status != LinkStatus::Idle) link->status = LinkStatus::Lost;
        link->connection = 0;
    }
}

// Restarts the random sequence from the seed. Packets already queued keep their stamps, and the
// server keeps the limits it was constructed with.
void LocalNetwork::setOptions(const LocalNetworkOptions& options) {
    core_->options = options;
    core_->rng = options.seed;
}

std::unique_ptr<LocalLink> LocalNetwork::createLink() {
    auto state = std::make_shared<LocalLinkState>();
    state->id = nextLinkId_++;
    links_.emplace(state->id, state);
    return std::make_unique<LocalLink>(core_, state);
}

void LocalNetwork::dropLink(uint32_t linkId) {
    auto it = links_.find(linkId);
    if (it != links_.end()) it->second->dropRequested = true;
}

void LocalNetwork::send(ConnectionId to, std::span<const uint8_t> bytes, Delivery delivery) {
    auto it = byConnection_.find(to);
    if (it == byConnection_.end()) return;
    if (delivery == Delivery::Unreliable && core_->options.unreliableDropRate > 0 &&
        core_->uniform() < core_->options.unreliableDropRate) {
        ++core_->stats.droppedUnreliable;
        return;
    }
    LocalLinkState::Packet p;
    p.delivery = delivery;
    p.bytes.assign(bytes.begin(), bytes.end());
    // Unlike a client's packet, this one is based on the current step: output flushed in step 8
    // without delay is due in step 8, in time for deliverDown().
    core_->stamp(p, core_->steps);
    it->second->down.push_back(std::move(p));
}

// The close queues behind earlier output instead of acting at once; the session stays routed until
// deliverDown() reaches the packet.
void LocalNetwork::close(ConnectionId to) {
    auto it = byConnection_.find(to);
    if (it == byConnection_.end()) return;
    LocalLinkState::Packet p;
    p.kind = LocalLinkState::Packet::Close;
    core_->stamp(p, core_->steps);
    it->second->down.push_back(std::move(p));
}

namespace {

bool isDue(const LocalLinkState::Packet& p, const LocalNetworkCore& core) {
    // The tolerance absorbs rounding: sent at 0.1 with a delay of 0.2, a packet is due at
    // 0.30000000000000004 and must still pass when the clock says 0.3.
    return p.dueStep <= core.steps && p.dueTime <= core.now + 1e-9;
}

// Takes the due packets out of a queue, oldest first.
std::vector<LocalLinkState::Packet> takeDue(std::deque<LocalLinkState::Packet>& q,
                                            const LocalNetworkCore& core) {
    std::vector<LocalLinkState::Packet> due;
    for (auto it = q.begin(); it != q.end();) {
        if (isDue(*it, core)) {
            due.push_back(std::move(*it));
            it = q.erase(it);
        } else {
            ++it;
        }
    }
    std::sort(due.begin(), due.end(), [](auto& a, auto& b) { return a.seq < b.seq; });
    return due;
}

} // namespace

void LocalNetwork::step(double nowSeconds) {
    ++core_->steps;
    core_->now = nowSeconds;
    server_.advanceTime(nowSeconds);
    for (auto& [id, link] : links_) {
        if (!link->dropRequested) continue;
        link->dropRequested = false;
        if (link->status == LinkStatus::Idle || link->status == LinkStatus::Lost) continue;
        ConnectionId conn = link->connection;
        link->connection = 0;
        link->up.clear();
        link->down.clear();
        link->status = LinkStatus::Lost;
        // Zero means the Open packet was still in flight: the server never heard of this session,
        // so there is nothing to end.
        if (conn) {
            byConnection_.erase(conn);
            server_.connectionClosed(conn, true);
        }
    }
    deliverUp();
    server_.flush();
    deliverDown();
    // An abandoned link stays until its session has ended, because the Close packet queued by its
    // destructor still has to reach the server.
    std::erase_if(links_, [](const auto& kv) {
        const LocalLinkState& s = *kv.second;
        return s.abandoned && (s.status == LinkStatus::Idle || s.status == LinkStatus::Lost);
    });
}

void LocalNetwork::deliverUp() {
    struct Due {
        std::shared_ptr<LocalLinkState> link;
        LocalLinkState::Packet packet;
    };
    std::vector<Due> due;
    for (auto& [id, link] : links_)
        for (auto& p : takeDue(link->up, *core_))
            due.push_back(Due{link, std::move(p)});
    // One global order: what was sent first reaches the server first, whichever link it came from.
    std::sort(due.begin(), due.end(), [](auto& a, auto& b) { return a.packet.seq < b.packet.seq; });
    for (Due& d : due) {
        LocalLinkState& link = *d.link;
        switch (d.packet.kind) {
        case LocalLinkState::Packet::Open:
            link.connection = nextConnection_++;
            byConnection_[link.connection] = d.link;
            // A link closed before its Open arrived is already Closing and must stay so. The
            // connection is made all the same, and the Close packet behind it then ends it and
            // sets Idle.
            if (link.status == LinkStatus::Opening) link.status = LinkStatus::Open;
            server_.connectionOpened(link.connection);
            break;
        case LocalLinkState::Packet::Data:
            // Unreliable data held back by reordering can fall due after the Close that ended its
            // session.
            if (!link.connection) break;
            ++core_->stats.toServer;
            core_->stats.bytesToServer += d.packet.bytes.size();
            server_.receive(link.connection, d.packet.bytes);
            break;
        case LocalLinkState::Packet::Close:
            if (link.connection) {
                ConnectionId conn = link.connection;
                link.connection = 0;
                byConnection_.erase(conn);
                server_.connectionClosed(conn, false);
            }
            link.down.clear();
            if (link.status == LinkStatus::Closing) link.status = LinkStatus::Idle;
            break;
        }
    }
}

void LocalNetwork::deliverDown() {
    // The server is told only after every link has been served, so whatever it sends in response
    // waits for a later step instead of reaching just the links not yet visited.
    std::vector<ConnectionId> closed;
    for (auto& [id, link] : links_) {
        for (auto& p : takeDue(link->down, *core_)) {
            if (p.kind == LocalLinkState::Packet::Close) {
                // The server ended the session: whatever it sent before still arrives.
                if (link->connection) closed.push_back(link->connection);
                byConnection_.erase(link->connection);
                link->connection = 0;
                link->down.clear();
                link->up.clear();
                link->status = LinkStatus::Idle;
                break;
            }
            ++core_->stats.toClients;
            core_->stats.bytesToClients += p.bytes.size();
            link->inbox.push_back(std::move(p.bytes));
        }
    }
    for (ConnectionId c : closed)
        server_.connectionClosed(c, false);
}

} // namespace brix::net
