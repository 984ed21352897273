/*
 * Runs one client session at a time over an ENet host, driven by repeated calls to service(). A
 * session starts by sending cookie requests on the raw socket; the intercept hook picks up the
 * answer, and service() then connects with that cookie. Sent messages gather in a reliable and an
 * unreliable batch until the connection is open, and received packets are split into an inbox that
 * receive() empties. The stage field decides what each call may do, and closing, timeouts and
 * redirects finish only while service() keeps being called.
 */
#include "platform/net/EnetLink.h"

#include "platform/net/EnetReasons.h"
#include "platform/net/MessageBatch.h"
#include "platform/net/UdpCookie.h"

#include <enet/enet.h>

#include <chrono>
#include <deque>

namespace brix::net {

namespace {
// With the default limit of 5000 ms this allows about 20 requests before the session is given up.
constexpr double kCookieRetrySeconds = 0.25;
constexpr size_t kUnreliableBatchBytes = 1200;
constexpr size_t kReliableBatchBytes = 64 * 1024;
} // namespace

struct EnetLink::Impl {
    // Finer than LinkStatus: Cookie and Connecting both show as Opening. The usual path is Cookie,
    // Connecting, Open, Closing, Idle, and Lost is reached from failures.
    enum class Stage { Idle, Cookie, Connecting, Open, Closing, Lost };

    ServerDirectory directory;
    EnetLinkOptions options;
    Region region = Region::Eu;
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    ENetPeer* leaving = nullptr; // the session a redirect ended, saying its goodbye
    ENetAddress server{};
    std::optional<Endpoint> redirected; // where opens go instead of the region's address
    Stage stage = Stage::Idle;
    // Set by intercept() and consumed by the next service() in the Cookie stage. open() and
    // redirect() clear it so that a cookie from an earlier server is not reused.
    std::optional<uint32_t> cookie;
    double nextCookieAt = 0, deadline = 0;
    MessageBatch reliable, unreliable;
    std::deque<std::vector<uint8_t>> inbox;
    std::string reason;
    bool endedByServer = false; // the server closed the session and said why
    uint64_t bytesIn = 0, datagramsIn = 0;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

    double now() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // Goes straight to the socket, outside ENet's reliability, so a lost request is repeated only
    // because service() compares the clock with nextCookieAt.
    void sendCookieRequest() {
        auto request = UdpCookie::request();
        ENetBuffer b;
        b.data = request.data();
        b.dataLength = request.size();
        enet_socket_send(host->socket, &server, &b, 1);
        nextCookieAt = now() + kCookieRetrySeconds;
    }
    // Resetting the peer drops it without telling the server. Unsent batches are discarded, but
    // the inbox stays, so messages already received can still be collected.
    void lose(std::string why, bool byServer = false) {
        if (peer) enet_peer_reset(peer);
        peer = nullptr;
        stage = Stage::Lost;
        reason = std::move(why);
        endedByServer = byServer;
        reliable.clear();
        unreliable.clear();
    }
    // Without a peer the batch is left intact, which keeps early messages until there is a
    // connection.
    void sendPacket(uint8_t channel, MessageBatch& b) {
        if (b.empty() || !peer) return;
        ENetPacket* p =
            enet_packet_create(b.bytes().data(), b.size(), channel == 0 ? ENET_PACKET_FLAG_RELIABLE : 0);
        // ENet owns the packet once the send succeeds; after a failure it still belongs to the
        // caller. The packet holds its own copy of the bytes, so the batch can be cleared right
        // away.
        if (p && enet_peer_send(peer, channel, p) < 0) enet_packet_destroy(p);
        b.clear();
    }
    void flush() {
        sendPacket(0, reliable);
        sendPacket(1, unreliable);
    }
    // Starts the cookie exchange with `to`; false (the session lost) when it cannot.
    bool begin(const Endpoint& to) {
        // Resolving a host name can block the calling thread.
        if (enet_address_set_host(&server, to.host.c_str()) != 0) {
            lose("cannot resolve " + to.host);
            return false;
        }
        server.port = to.port;
        // The host and its socket are made on first use and then kept for later sessions.
        if (!host) {
            // Two slots: a redirect's new session opens while the old one says goodbye.
            host = enet_host_create(nullptr, 2, 2, 0, 0);
            if (!host) {
                lose("cannot open a UDP socket");
                return false;
            }
            host->intercept = intercept;
        }
        stage = Stage::Cookie;
        // One deadline covers both the cookie exchange and the connection: 5000 ms becomes 5.0
        // seconds from now, and getting the cookie does not extend it.
        deadline = now() + options.connectTimeoutMs / 1000.0;
        sendCookieRequest();
        return true;
    }
    static int ENET_CALLBACK intercept(ENetHost* host, ENetEvent* event);
};

namespace {

// ENet's hook receives no user pointer, so service() names its link here while it runs and clears
// it before returning.
thread_local EnetLink::Impl* tLink = nullptr;

} // namespace

// Takes the server's cookie answer off the socket; everything else is the transport's.
int ENET_CALLBACK EnetLink::Impl::intercept(ENetHost* host, ENetEvent*) {
    EnetLink::Impl* l = tLink;
    if (!l) return 0;
    l->bytesIn += host->receivedDataLength;
    ++l->datagramsIn;
    std::span<const uint8_t> d(host->receivedData, host->receivedDataLength);
    std::optional<uint32_t> cookie = UdpCookie::readAnswer(d);
    if (!cookie) return 0;
    // An answer counts only while one is awaited and only from the address being opened. Any other
    // cookie answer is still swallowed by returning 1, so ENet does not try to parse it.
    if (l->stage == EnetLink::Impl::Stage::Cookie && host->receivedAddress.host == l->server.host &&
        host->receivedAddress.port == l->server.port)
        l->cookie = cookie;
    return 1;
}

EnetLink::EnetLink(ServerDirectory directory, EnetLinkOptions options) : impl_(std::make_unique<Impl>()) {
    impl_->directory = std::move(directory);
    impl_->options = options;
    enet_initialize();
}

EnetLink::~EnetLink() {
    Impl& l = *impl_;
    if (l.peer && (l.stage == Impl::Stage::Open || l.stage == Impl::Stage::Closing)) {
        // No later service will come: what is queued goes out once, then the disconnect, so the
        // server hears the goodbye instead of waiting for a timeout.
        l.flush();
        enet_host_flush(l.host);
        enet_peer_disconnect_now(l.peer, uint32_t(EnetReason::Goodbye));
    }
    if (impl_->host) enet_host_destroy(impl_->host);
    enet_deinitialize();
}

// Choosing another region drops a redirect, while choosing the same one keeps it. The region is
// stored even when an error text is returned.
std::string EnetLink::selectRegion(Region region) {
    if (region != impl_->region) impl_->redirected.reset();
    impl_->region = region;
    if (impl_->redirected || impl_->directory.find(region)) return {};
    return std::string("no server address for region '") + regionToken(region) + "'";
}

bool EnetLink::open() {
    Impl& l = *impl_;
    if (l.stage == Impl::Stage::Cookie || l.stage == Impl::Stage::Connecting ||
        l.stage == Impl::Stage::Open || l.stage == Impl::Stage::Closing)
        return false;
    l.inbox.clear();
    l.reliable.clear();
    l.unreliable.clear();
    l.reason.clear();
    l.endedByServer = false;
    l.cookie.reset();
    l.peer = nullptr;
    const Endpoint* e = l.redirected ? &*l.redirected : l.directory.find(l.region);
    if (!e) {
        l.lose(std::string("no server address for region '") + regionToken(l.region) + "'");
        // True means that the attempt was accepted, not that it succeeded. A missing address or a
        // failure in begin() shows up as Lost in status(), with the text in closeReason().
        return true;
    }
    l.begin(*e);
    return true;
}

bool EnetLink::redirect(const std::string& address) {
    Impl& l = *impl_;
    std::string error;
    std::optional<Endpoint> to = parseEndpoint(address, error);
    // Checked before anything is changed, so a malformed address or a closing session leaves the
    // link as it was.
    if (!to || l.stage == Impl::Stage::Closing) return false;
    if (l.peer) {
        l.flush();
        // The host has two peer slots, so an older session still leaving is cut off to make room
        // for the one that leaves now and the one about to open.
        if (l.leaving) enet_peer_reset(l.leaving);
        l.leaving = l.peer;
        enet_peer_disconnect_later(l.peer, uint32_t(EnetReason::Goodbye));
        l.peer = nullptr;
    }
    l.reliable.clear();
    l.unreliable.clear();
    l.reason.clear();
    l.endedByServer = false;
    l.cookie.reset();
    // Stored before begin(), so a later open() goes to the same server.
    l.redirected = *to;
    l.begin(*to);
    return true;
}

void EnetLink::close() {
    Impl& l = *impl_;
    switch (l.stage) {
    case Impl::Stage::Open:
        l.flush();
        // Lets packets already queued go out before the disconnect. The stage turns Idle only when
        // service() sees the disconnect event.
        enet_peer_disconnect_later(l.peer, uint32_t(EnetReason::Goodbye));
        l.stage = Impl::Stage::Closing;
        break;
    case Impl::Stage::Cookie:
    case Impl::Stage::Connecting:
        // The session was never open, so the peer is simply dropped and the link is Idle at once.
        if (l.peer) enet_peer_reset(l.peer);
        l.peer = nullptr;
        l.stage = Impl::Stage::Idle;
        break;
    default:
        break;
    }
}

void EnetLink::abandon() {
    Impl& l = *impl_;
    if (l.peer) enet_peer_reset(l.peer);
    l.peer = nullptr;
    l.stage = Impl::Stage::Lost;
    l.reason = "abandoned";
    l.endedByServer = false;
}

LinkStatus EnetLink::status() const {
    switch (impl_->stage) {
    case Impl::Stage::Idle:
        return LinkStatus::Idle;
    case Impl::Stage::Cookie:
    case Impl::Stage::Connecting:
        return LinkStatus::Opening;
    case Impl::Stage::Open:
        return LinkStatus::Open;
    case Impl::Stage::Closing:
        return LinkStatus::Closing;
    case Impl::Stage::Lost:
        // A session the server ended with a reason counts as closed and reads as Idle; a timeout
        // or local failure reads as Lost.
        return impl_->endedByServer ? LinkStatus::Idle : LinkStatus::Lost;
    }
    return LinkStatus::Idle;
}

bool EnetLink::send(std::span<const uint8_t> bytes, Delivery delivery) {
    Impl& l = *impl_;
    if (l.stage != Impl::Stage::Cookie && l.stage != Impl::Stage::Connecting && l.stage != Impl::Stage::Open)
        return false;
    MessageBatch& b = delivery == Delivery::Reliable ? l.reliable : l.unreliable;
    size_t cap = delivery == Delivery::Reliable ? kReliableBatchBytes : kUnreliableBatchBytes;
    // Sends the full batch early so that adding this message does not pass the cap: with 1150
    // bytes waiting and 80 more framed, 1230 exceeds 1200 and the 1150 go first. Before Open
    // nothing is sent early, because ENet would refuse the packet and the messages would be lost.
    // A single message above the cap still goes into an empty batch.
    if (l.stage == Impl::Stage::Open && !b.empty() && b.size() + MessageBatch::framed(bytes.size()) > cap)
        l.sendPacket(delivery == Delivery::Reliable ? 0 : 1, b);
    b.add(bytes); // before the connection is up, kept until it is
    return true;
}

bool EnetLink::receive(std::vector<uint8_t>& out) {
    if (impl_->inbox.empty()) return false;
    out = std::move(impl_->inbox.front());
    impl_->inbox.pop_front();
    return true;
}

std::string EnetLink::closeReason() const {
    return impl_->stage == Impl::Stage::Lost || impl_->stage == Impl::Stage::Idle ? impl_->reason
                                                                                  : std::string();
}

uint64_t EnetLink::bytesReceived() const {
    return impl_->bytesIn;
}
uint64_t EnetLink::datagramsReceived() const {
    return impl_->datagramsIn;
}
uint32_t EnetLink::roundTripMs() const {
    return impl_->peer ? impl_->peer->roundTripTime : 0;
}

// Ignores the caller's clock and uses the link's own steady clock, on which the deadlines were
// set. Stage changes come first, then queued messages, then the socket.
void EnetLink::service(double) {
    Impl& l = *impl_;
    if (!l.host) return;
    tLink = &l;
    if (l.stage == Impl::Stage::Cookie) {
        if (l.cookie) {
            // The cookie travels as the connect data, where the server's hook checks it before
            // ENet sees the request.
            l.peer = enet_host_connect(l.host, &l.server, 2, *l.cookie);
            if (!l.peer) {
                l.lose("cannot start a connection");
            } else {
                enet_peer_timeout(l.peer, 0, l.options.timeoutMinimumMs, l.options.timeoutMaximumMs);
                l.stage = Impl::Stage::Connecting;
            }
        } else if (l.now() >= l.nextCookieAt) {
            l.sendCookieRequest();
        }
    }
    if ((l.stage == Impl::Stage::Cookie || l.stage == Impl::Stage::Connecting) && l.now() >= l.deadline) {
        l.lose("no answer from the server");
        l.redirected.reset(); // the next open tries the region's address again
    }
    if (l.stage == Impl::Stage::Open) l.flush();
    ENetEvent ev;
    // A zero timeout keeps this from blocking; the loop runs until no event is left.
    while (l.host && enet_host_service(l.host, &ev, 0) > 0) {
        if (ev.peer != l.peer) {
            // The session a redirect ended: only its end matters.
            if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
            if (ev.type == ENET_EVENT_TYPE_DISCONNECT && ev.peer == l.leaving) l.leaving = nullptr;
            continue;
        }
        switch (ev.type) {
        case ENET_EVENT_TYPE_CONNECT:
            if (l.stage == Impl::Stage::Connecting) {
                l.stage = Impl::Stage::Open;
                l.flush(); // what was sent while connecting
            }
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            // Messages that arrive while closing are still delivered. Each is copied out because
            // the packet is destroyed just below.
            if (l.stage == Impl::Stage::Open || l.stage == Impl::Stage::Closing)
                MessageBatch::split(
                    std::span<const uint8_t>(ev.packet->data, ev.packet->dataLength),
                    [&](std::span<const uint8_t> m) { l.inbox.emplace_back(m.begin(), m.end()); });
            enet_packet_destroy(ev.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            // ENet has already reset this peer, so the pointer must not be used again.
            l.peer = nullptr;
            if (l.stage == Impl::Stage::Closing) {
                l.stage = Impl::Stage::Idle;
            } else {
                l.stage = Impl::Stage::Lost;
                l.reason = enetReasonText(ev.data);
                // For example, TooSlow carries 4 and marks the session as ended by the server,
                // while 0 means that it timed out.
                l.endedByServer = ev.data != uint32_t(EnetReason::None);
            }
            break;
        case ENET_EVENT_TYPE_NONE:
            break;
        }
    }
    if (l.host) enet_host_flush(l.host);
    tLink = nullptr;
}

} // namespace brix::net
