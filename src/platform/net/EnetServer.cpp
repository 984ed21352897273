/*
 * Carries the room server's traffic over one ENet host. Raw datagrams first pass a hook that
 * answers cookie requests and drops connection attempts without a valid cookie. Each service()
 * call then takes transport events, groups them by room, hands their messages to the room server
 * and sends what it produced as batches. Connections are known by their id, which is kept in the
 * ENet peer's data pointer and in the peers map. Closing is deferred: a peer is marked first,
 * disconnected during a later step of service(), and erased when its disconnect event arrives or
 * shutdown() ends.
 */
#include "platform/net/EnetServer.h"

#include "platform/net/EnetReasons.h"
#include "platform/net/MessageBatch.h"
#include "platform/net/MessageCodec.h"
#include "platform/net/UdpCookie.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <unordered_map>
#include <utility>
#include <vector>

namespace brix::net {

// EnetLink uses this text as well, for its close reason. The number comes from the other side, so
// an unknown value gets the general text at the end.
const char* enetReasonText(uint32_t reason) {
    switch (EnetReason(reason)) {
    case EnetReason::None:
        return "the connection timed out";
    case EnetReason::ServerShutdown:
        return "the server is shutting down";
    case EnetReason::LimitExceeded:
        return "the server closed the connection: a limit was exceeded";
    case EnetReason::Goodbye:
        return "the client left";
    case EnetReason::TooSlow:
        return "the server closed the connection: too much was waiting to be sent to this client";
    case EnetReason::CrowdedAddress:
        return "the server closed the connection: too many connections from this address";
    }
    return "the connection was closed";
}

namespace {

constexpr size_t kUnreliableBatchBytes = 1200; // one datagram, never fragmented
// Reliable packets may be this large because ENet splits them into fragments and reassembles them.
constexpr size_t kReliableBatchBytes = 64 * 1024;
constexpr size_t kSlowChecksPerPass = 64; // peers whose queue is looked at each pass, in turn

std::string addressText(const ENetAddress& a) {
    char host[64] = "?";
    enet_address_get_host_ip(&a, host, sizeof host);
    return std::string(host) + ":" + std::to_string(a.port);
}

} // namespace

struct EnetServer::Impl {
    struct Peer {
        ENetPeer* peer = nullptr;
        // Kept so that the address count can be lowered at the disconnect with the same key that
        // raised it.
        uint32_t ip = 0;
        bool registered = false; // known to the room server
        bool closing = false;
        bool queued = false; // on the list of peers with batches to send
        MessageBatch reliable, unreliable;
    };

    EnetServerOptions options;
    ENetHost* host = nullptr;
    UdpCookie cookie;
    EnetServerStats stats;
    std::unordered_map<ConnectionId, Peer> peers;
    std::vector<ConnectionId> order; // every peer once, for the slow-peer check in turn
    size_t nextCheck = 0;
    // Connections per IPv4 address whatever their port, including refused ones that are still
    // leaving.
    std::unordered_map<uint32_t, size_t> perAddress;
    std::vector<ConnectionId> withBatches, toClose;
    // Starts at 1 so that 0, the value of an empty data pointer, can mean that no id has been
    // given yet.
    ConnectionId nextId = 1;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::function<void(std::string_view)> log;
    std::function<void(double)> passHook;
    std::vector<uint8_t> scratch;
    // The transport's events taken at once, in the order they are handled: room by room.
    struct Waiting {
        ENetEvent event;
        uint32_t room;  // of the connection when the event was taken, 0 for none
        uint32_t order; // where the room's first event was taken
        double taken;
    };
    std::unordered_map<uint32_t, size_t> firstOfRoom;
    std::vector<Waiting> inbox;
    size_t nextEvent = 0;
    uint32_t sentCounted = 0; // the transport's count of sent datagrams at the last pass
    double firstRead = -1;    // when the transport read its first datagram of this service call
    std::vector<double> arrivals, latencies; // of this pass; kept ones
    double lastSend = 0;

    double now() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    void say(const std::string& line) {
        if (log) log(line);
    }
    void sendPacket(Peer& p, uint8_t channel, std::span<const uint8_t> bytes) {
        ENetPacket* packet =
            enet_packet_create(bytes.data(), bytes.size(), channel == 0 ? ENET_PACKET_FLAG_RELIABLE : 0);
        // A successful send hands the packet to ENet; after a failure it has to be destroyed here.
        if (packet && enet_peer_send(p.peer, channel, packet) < 0) enet_packet_destroy(packet);
    }
    // Sends both batches and takes the peer off the queued state, so the next send() lists it
    // again.
    void flushPeer(Peer& p) {
        if (!p.reliable.empty()) sendPacket(p, 0, p.reliable.bytes());
        if (!p.unreliable.empty()) sendPacket(p, 1, p.unreliable.bytes());
        p.reliable.clear();
        p.unreliable.clear();
        p.queued = false;
    }
    void flushAll() {
        for (ConnectionId id : withBatches) {
            // Looked up again because the peer may have disconnected after it was listed.
            auto it = peers.find(id);
            if (it != peers.end()) flushPeer(it->second);
        }
        withBatches.clear();
    }
    // Adds the reliable bytes sent but not yet acknowledged to the payload of the commands in the
    // outgoing list. The cast works because ENet's list node is the first member of a command.
    size_t waiting(const ENetPeer* peer) const {
        size_t bytes = peer->reliableDataInTransit;
        for (ENetListIterator it = enet_list_begin(&peer->outgoingCommands);
             it != enet_list_end(&const_cast<ENetPeer*>(peer)->outgoingCommands); it = enet_list_next(it))
            bytes += reinterpret_cast<const ENetOutgoingCommand*>(it)->fragmentLength;
        return bytes;
    }
};

namespace {

// The transport's raw-datagram hook has no context of its own; the server serving on this thread
// is named for the length of its service pass.
thread_local EnetServer::Impl* tServing = nullptr;

// Returning 1 consumes the datagram, and returning 0 leaves it to ENet.
int ENET_CALLBACK intercept(ENetHost* host, ENetEvent*) {
    EnetServer::Impl* s = tServing;
    if (!s) return 0;
    ++s->stats.datagramsIn;
    // A latency counts from the socket read: the transport reads every waiting datagram before it
    // hands over the first event.
    if (s->options.measureLatency && s->firstRead < 0) s->firstRead = s->now();
    std::span<const uint8_t> d(host->receivedData, host->receivedDataLength);
    const ENetAddress& from = host->receivedAddress;
    if (UdpCookie::isRequest(d)) {
        ++s->stats.cookieRequests;
        s->stats.unverifiedBytesIn += d.size();
        // The answer goes out on the raw socket and no peer slot is taken, so a mere request costs
        // the server no connection state.
        if (auto answer = s->cookie.answer(d, from.host, from.port, s->now())) {
            ENetBuffer b;
            b.data = answer->data();
            b.dataLength = answer->size();
            if (enet_socket_send(host->socket, &from, &b, 1) > 0) s->stats.cookieBytesOut += answer->size();
        }
        return 1;
    }
    ConnectProbe p = probeConnect(d);
    if (!p.unassigned) return 0; // an established connection's traffic: the transport checks its source
    s->stats.unverifiedBytesIn += d.size();
    // The cookie must match the sender's host and port as well as the time, so one obtained from
    // another address does not open a connection here.
    if (p.connectData && s->cookie.valid(*p.connectData, from.host, from.port, s->now())) return 0;
    if (p.connectData)
        ++s->stats.droppedConnects;
    else
        ++s->stats.droppedDatagrams;
    return 1;
}

} // namespace

EnetServer::EnetServer(EnetServerOptions options)
    : impl_(std::make_unique<Impl>()), server_(*this, options.limits) {
    // Moved only in the body, because the room server's constructor above still reads the limits
    // from the same options.
    impl_->options = std::move(options);
    enet_initialize();
}

EnetServer::~EnetServer() {
    // Events taken but not yet handled still own their packets.
    for (size_t i = impl_->nextEvent; i < impl_->inbox.size(); ++i)
        if (impl_->inbox[i].event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(impl_->inbox[i].event.packet);
    if (impl_->host) enet_host_destroy(impl_->host);
    enet_deinitialize();
}

void EnetServer::setLogger(std::function<void(std::string_view)> log) {
    impl_->log = log;
    server_.setLogger(std::move(log));
}

void EnetServer::setPassHook(std::function<void(double now)> hook) {
    impl_->passHook = std::move(hook);
}

bool EnetServer::start(std::string& error) {
    ENetAddress address;
    if (enet_address_set_host_ip(&address, impl_->options.bind.c_str()) != 0) {
        error = "not an IPv4 address to bind: '" + impl_->options.bind + "'";
        return false;
    }
    address.port = impl_->options.port;
    // Limited to the highest count ENet supports, since a larger one makes host creation fail.
    size_t slots = std::min<size_t>(impl_->options.maxPeers, ENET_PROTOCOL_MAXIMUM_PEER_ID);
    impl_->host = enet_host_create(&address, slots, 2, 0, 0);
    if (!impl_->host) {
        error = "cannot bind UDP " + impl_->options.bind + ":" + std::to_string(impl_->options.port);
        return false;
    }
    impl_->host->intercept = intercept;
    // The transport's own per-address cap stays above ours, so ours is the one that answers.
    impl_->host->duplicatePeers = impl_->options.peersPerAddress + 1;
    impl_->say("listening on UDP " + addressText(impl_->host->address));
    return true;
}

uint16_t EnetServer::port() const {
    // Read from the host, not from the options, and 0 until start() has succeeded.
    return impl_->host ? impl_->host->address.port : 0;
}

double EnetServer::now() const {
    return impl_->now();
}

const EnetServerStats& EnetServer::stats() const {
    return impl_->stats;
}

size_t EnetServer::peerCount() const {
    return impl_->peers.size();
}

uint32_t EnetServer::roundTripMs(ConnectionId id) const {
    auto it = impl_->peers.find(id);
    return it == impl_->peers.end() ? 0 : it->second.peer->roundTripTime;
}

// Only appends to a batch; the data normally leaves in service(). Messages to unknown or closing
// connections are dropped.
void EnetServer::send(ConnectionId to, std::span<const uint8_t> bytes, Delivery delivery) {
    auto it = impl_->peers.find(to);
    if (it == impl_->peers.end() || it->second.closing) return;
    Impl::Peer& p = it->second;
    MessageBatch& b = delivery == Delivery::Reliable ? p.reliable : p.unreliable;
    size_t cap = delivery == Delivery::Reliable ? kReliableBatchBytes : kUnreliableBatchBytes;
    // At a cap of 1200, a batch of 1150 bytes is sent before a framed message of 80 is added.
    // Sending it at once also keeps the channel's message order.
    if (!b.empty() && b.size() + MessageBatch::framed(bytes.size()) > cap) {
        impl_->sendPacket(p, delivery == Delivery::Reliable ? 0 : 1, b.bytes());
        b.clear();
    }
    b.add(bytes);
    // The flag keeps each peer on the list once, however many messages it gets in a pass.
    if (!p.queued) {
        p.queued = true;
        impl_->withBatches.push_back(to);
    }
}

// Only marks the connection. service() disconnects it after the batches are flushed, so replies
// queued before this call still reach the client.
void EnetServer::close(ConnectionId to) {
    auto it = impl_->peers.find(to);
    if (it == impl_->peers.end() || it->second.closing) return;
    it->second.closing = true;
    impl_->toClose.push_back(to);
}

void EnetServer::handleEvent(size_t index) {
    Impl& s = *impl_;
    Impl::Waiting& w = s.inbox[index];
    ENetEvent& ev = w.event;
    switch (ev.type) {
    case ENET_EVENT_TYPE_CONNECT: {
        ConnectionId id = s.nextId++;
        // Later events carry only the ENet peer, and this is how they find their connection.
        ev.peer->data = reinterpret_cast<void*>(uintptr_t(id));
        Impl::Peer& p = s.peers[id];
        s.order.push_back(id);
        p.peer = ev.peer;
        p.ip = ev.peer->address.host;
        enet_peer_timeout(ev.peer, 0, s.options.timeoutMinimumMs, s.options.timeoutMaximumMs);
        size_t& fromHere = s.perAddress[p.ip];
        ++fromHere;
        // The count includes this connection: at a limit of 4, the fifth makes it 5 and is
        // refused. It stays counted until its disconnect event.
        if (fromHere > s.options.peersPerAddress) {
            ++s.stats.crowdedAddresses;
            s.say("connection " + std::to_string(id) + " from " + addressText(ev.peer->address) +
                  " refused: more than " + std::to_string(s.options.peersPerAddress) +
                  " connections from this address");
            ErrorReply why{ErrorCode::LimitExceeded, 0, 0, "too many connections from this address"};
            if (encodeOne(why, s.scratch)) {
                p.reliable.add(s.scratch);
                // Flushed here, ahead of the disconnect, so the client receives the explanation.
                // The peer never becomes registered, so the room server hears neither of its
                // opening nor of its end.
                s.flushPeer(p);
            }
            p.closing = true;
            enet_peer_disconnect_later(ev.peer, uint32_t(EnetReason::CrowdedAddress));
            break;
        }
        p.registered = true;
        s.say("connection " + std::to_string(id) + " from " + addressText(ev.peer->address));
        server_.connectionOpened(id);
        break;
    }
    case ENET_EVENT_TYPE_RECEIVE: {
        if (s.options.measureLatency) s.arrivals.push_back(w.taken);
        ConnectionId id = ConnectionId(uintptr_t(ev.peer->data));
        auto it = s.peers.find(id);
        // Checked once per packet. Traffic from refused, closing or forgotten connections is
        // dropped, but the packet is destroyed in every case.
        if (it != s.peers.end() && it->second.registered && !it->second.closing) {
            bool whole =
                MessageBatch::split(std::span<const uint8_t>(ev.packet->data, ev.packet->dataLength),
                                    [&](std::span<const uint8_t> m) { server_.receive(id, m); });
            if (!whole) ++s.stats.badBatches;
        }
        enet_packet_destroy(ev.packet);
        break;
    }
    case ENET_EVENT_TYPE_DISCONNECT: {
        ConnectionId id = ConnectionId(uintptr_t(ev.peer->data));
        auto it = s.peers.find(id);
        if (it != s.peers.end()) {
            // Lost means that the connection timed out without the server closing it; a goodbye
            // from the client or a close by the server is a deliberate end.
            bool lost = !it->second.closing && ev.data == uint32_t(EnetReason::None);
            // Peers dropped for slowness or by shutdown() were already reported and unregistered,
            // so the room server is not told twice.
            if (it->second.registered) {
                s.say("connection " + std::to_string(id) +
                      " closed: " + (it->second.closing ? "by the server" : enetReasonText(ev.data)));
                server_.connectionClosed(id, lost);
            }
            // Empty entries are removed so that the map does not grow with every address ever
            // seen.
            if (--s.perAddress[it->second.ip] == 0) s.perAddress.erase(it->second.ip);
            s.peers.erase(it);
            auto at = std::find(s.order.begin(), s.order.end(), id);
            if (at != s.order.end()) {
                *at = s.order.back();
                // The last id takes the freed place, which avoids shifting the list. The order may
                // change because the list only serves the check in turn.
                s.order.pop_back();
            }
        }
        ev.peer->data = nullptr;
        break;
    }
    case ENET_EVENT_TYPE_NONE:
        break;
    }
}

void EnetServer::service(uint32_t timeoutMs) {
    Impl& s = *impl_;
    if (!s.host) return;
    tServing = &s;
    server_.advanceTime(s.now());
    // New events are taken only when the earlier ones are used up. While some remain, this pass
    // does not wait on the socket.
    if (s.nextEvent >= s.inbox.size()) {
        s.inbox.clear();
        s.nextEvent = 0;
        ENetEvent ev;
        s.firstRead = -1;
        int got = enet_host_service(s.host, &ev, timeoutMs);
        // Without a datagram time, such as when latency is not measured, the current time stands
        // in.
        double taken = s.firstRead >= 0 ? s.firstRead : s.now();
        while (got > 0) {
            // A connection whose connect event is not handled yet has no id, so its first events
            // all fall under room 0.
            ConnectionId id = ev.peer ? ConnectionId(uintptr_t(ev.peer->data)) : 0;
            s.inbox.push_back({ev, id ? server_.roomOfConnection(id) : 0, 0, taken});
            if (s.inbox.size() >= size_t(std::max(1, s.options.eventsPerPass))) break;
            // Takes further events ENet already holds without reading the socket again.
            got = enet_host_check_events(s.host, &ev);
        }
        // Rooms in the order of their first event, each connection's events in their order: only
        // different rooms' events are regrouped.
        s.firstOfRoom.clear();
        for (size_t i = 0; i < s.inbox.size(); ++i)
            s.inbox[i].order = uint32_t(s.firstOfRoom.emplace(s.inbox[i].room, i).first->second);
        // Events in the order of rooms A, B, A get the keys 0, 1, 0 and end up as A, A, B. The
        // sort must be stable, or messages of one connection could change places.
        std::stable_sort(s.inbox.begin(), s.inbox.end(),
                         [](const Impl::Waiting& a, const Impl::Waiting& b) { return a.order < b.order; });
    }
    // The wait above may have lasted up to the timeout, so the room server's clock is moved on
    // before messages are handled.
    server_.advanceTime(s.now());
    // Whole rooms a pass, until the pass has its datagrams.
    for (size_t first = s.nextEvent; s.nextEvent < s.inbox.size(); ++s.nextEvent) {
        // Stops only between rooms and only after at least one event, so every pass makes
        // progress. The budget is compared with the number of peers that have batches waiting.
        if (s.nextEvent > first && s.inbox[s.nextEvent].room != s.inbox[s.nextEvent - 1].room &&
            s.withBatches.size() >= s.options.datagramsPerPass)
            break;
        handleEvent(s.nextEvent);
    }
    // Runs before the room server's flush.
    if (s.passHook) s.passHook(s.now());
    server_.flush();
    // A pending close overrides the interval. On the early return, batches and measured arrivals
    // are kept, so a latency includes the wait for the next send.
    if (s.options.sendIntervalSeconds > 0 && s.now() - s.lastSend < s.options.sendIntervalSeconds &&
        s.toClose.empty()) {
        tServing = nullptr;
        return; // the batches wait for the next send
    }
    s.lastSend = s.now();
    s.flushAll();
    for (ConnectionId id : s.toClose) {
        auto it = s.peers.find(id);
        if (it != s.peers.end())
            enet_peer_disconnect_later(it->second.peer, uint32_t(EnetReason::LimitExceeded));
    }
    s.toClose.clear();
    for (size_t n = 0; n < kSlowChecksPerPass && !s.order.empty(); ++n) {
        // Goes on where the last pass stopped, so large servers spread the check over several
        // passes. The remainder keeps the index valid after the list has shrunk.
        s.nextCheck = (s.nextCheck + 1) % s.order.size();
        ConnectionId id = s.order[s.nextCheck];
        auto found = s.peers.find(id);
        if (found == s.peers.end()) continue;
        Impl::Peer& p = found->second;
        if (!p.registered || p.closing || s.waiting(p.peer) <= s.options.maxQueuedBytes) continue;
        // Buffering for a peer that cannot keep up only grows; it goes, its slot kept as for any
        // lost connection.
        ++s.stats.slowPeers;
        s.say("connection " + std::to_string(id) + " closed: more than " +
              std::to_string(s.options.maxQueuedBytes) + " bytes waiting for it");
        p.closing = true;
        server_.connectionClosed(id, true);
        // Prevents a second report when the disconnect event arrives.
        p.registered = false;
        enet_peer_disconnect(p.peer, uint32_t(EnetReason::TooSlow));
    }
    enet_host_flush(s.host);
    ++s.stats.passes;
    // The transport's own count is 32 bits and wraps.
    s.stats.datagramsOut += uint32_t(s.host->totalSentPackets - s.sentCounted);
    s.sentCounted = s.host->totalSentPackets;
    if (!s.arrivals.empty()) {
        double done = s.now();
        // Measured after the flush, so each sample runs from the socket read to the sending.
        // Samples beyond the cap are discarded until takeLatencies() empties the store.
        for (double t : s.arrivals)
            if (s.latencies.size() < 4'000'000) s.latencies.push_back(done - t);
        s.arrivals.clear();
    }
    tServing = nullptr;
}

std::vector<double> EnetServer::takeLatencies() {
    return std::exchange(impl_->latencies, {});
}

// Reports every registered connection as closed but not lost, then keeps servicing so that the
// disconnects can be acknowledged. Peers still present after the grace time are reset without
// further notice.
void EnetServer::shutdown(uint32_t graceMs) {
    Impl& s = *impl_;
    if (!s.host) return;
    s.say("shutting down: " + std::to_string(s.peers.size()) + " connections");
    for (auto& [id, p] : s.peers) {
        if (p.registered) server_.connectionClosed(id, false);
        p.registered = false;
        p.closing = true;
        enet_peer_disconnect(p.peer, uint32_t(EnetReason::ServerShutdown));
    }
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
    // Each round waits up to 10 ms for events, and their disconnects empty the peers map.
    while (!s.peers.empty() && std::chrono::steady_clock::now() < until)
        service(10);
    for (auto& [id, p] : s.peers)
        enet_peer_reset(p.peer);
    s.peers.clear();
    s.order.clear();
    s.perAddress.clear();
    enet_host_flush(s.host);
}

} // namespace brix::net
