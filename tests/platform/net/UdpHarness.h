// Tests of the room service on real sockets: an EnetServer on 127.0.0.1 and an ephemeral port, and
// RoomClients over EnetLink, all serviced from the test's thread. Time is the wall clock here, so
// every wait is a poll of a condition with a deadline; the server's service pass waits on its
// socket for a millisecond when idle instead of spinning. UdpProxy sits between clients and the
// server to lose, delay and reorder datagrams.
#pragma once

#include "NetHarness.h"
#include "platform/net/EnetLink.h"
#include "platform/net/EnetServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <fcntl.h>
#include <map>
#include <random>

namespace brix::net::test {

inline double wallSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A plain UDP socket on 127.0.0.1, non-blocking.
class UdpSocket {
public:
    UdpSocket() {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::fcntl(fd_, F_SETFL, O_NONBLOCK);
        int big = 1 << 20;
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
    }
    ~UdpSocket() { ::close(fd_); }
    UdpSocket(const UdpSocket&) = delete;
    uint16_t port() const {
        sockaddr_in a{};
        socklen_t n = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
        return ntohs(a.sin_port);
    }
    void sendTo(uint16_t port, std::span<const uint8_t> bytes) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    // One waiting datagram and the port it came from; false when none waits.
    bool receive(std::vector<uint8_t>& out, uint16_t& from) {
        out.resize(65536);
        sockaddr_in a{};
        socklen_t n = sizeof a;
        ssize_t got = ::recvfrom(fd_, out.data(), out.size(), 0, reinterpret_cast<sockaddr*>(&a), &n);
        if (got < 0) return false;
        out.resize(size_t(got));
        from = ntohs(a.sin_port);
        return true;
    }

private:
    int fd_ = -1;
};

// Forwards datagrams between clients and a server, each client through its own upstream socket
// (so the server sees one address per client), losing, delaying and reordering them.
class UdpProxy {
public:
    struct Options {
        double drop = 0.2;
        double delay = 0.1, jitter = 0.05; // seconds each way: delay ± jitter, so order changes
        uint64_t seed = 1;
    };
    UdpProxy(uint16_t serverPort, Options o) : server_(serverPort), o_(o), rng_(o.seed) {}
    uint16_t port() const { return front_.port(); }
    void setOptions(Options o) { o_ = o; }
    void pump() {
        std::vector<uint8_t> d;
        uint16_t from;
        while (front_.receive(d, from)) {
            auto& up = upstream_[from];
            if (!up) up = std::make_unique<UdpSocket>();
            schedule(d, up.get(), server_);
        }
        for (auto& [client, up] : upstream_)
            while (up->receive(d, from))
                schedule(d, &front_, client);
        double now = wallSeconds();
        for (auto it = queue_.begin(); it != queue_.end();) {
            if (it->at <= now) {
                it->via->sendTo(it->to, it->bytes);
                it = queue_.erase(it);
            } else {
                ++it;
            }
        }
    }
    uint64_t dropped = 0, forwarded = 0;

private:
    struct Held {
        double at;
        UdpSocket* via;
        uint16_t to;
        std::vector<uint8_t> bytes;
    };
    void schedule(const std::vector<uint8_t>& d, UdpSocket* via, uint16_t to) {
        std::uniform_real_distribution<double> u(0, 1);
        if (u(rng_) < o_.drop) {
            ++dropped;
            return;
        }
        ++forwarded;
        double delay = o_.delay + (u(rng_) * 2 - 1) * o_.jitter;
        queue_.push_back(Held{wallSeconds() + delay, via, to, d});
    }
    uint16_t server_;
    Options o_;
    std::mt19937_64 rng_;
    UdpSocket front_;
    std::map<uint16_t, std::unique_ptr<UdpSocket>> upstream_;
    std::deque<Held> queue_;
};

struct UdpClient {
    FakeHost host;
    std::vector<NetEvent> events;
    EnetLink* link = nullptr;
    std::unique_ptr<RoomClient> client;

    UdpClient(uint16_t port, const std::string& nickname, EnetLinkOptions o) {
        auto l = std::make_unique<EnetLink>(ServerDirectory::everywhere(Endpoint{"127.0.0.1", port}), o);
        link = l.get();
        client = std::make_unique<RoomClient>(std::move(l));
        client->setHost(&host);
        client->setEventSink([this](const NetEvent& e) { events.push_back(e); });
        client->setNickname(nickname);
    }
    RoomClient* operator->() { return client.get(); }
    const NetEvent* last(NetEventKind k) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->kind == k) return &*it;
        return nullptr;
    }
    PlayerRef me() { return client->localPlayer(); }
};

class UdpWorld {
public:
    explicit UdpWorld(EnetServerOptions o = fastOptions(), EnetLinkOptions l = linkOptions())
        : server(o), linkOptions_(l) {
        std::string error;
        started = server.start(error);
        EXPECT_TRUE(started) << error;
        server.setLogger([this](std::string_view l) { log.emplace_back(l); });
    }
    static EnetServerOptions fastOptions() {
        EnetServerOptions o;
        o.bind = "127.0.0.1";
        o.timeoutMinimumMs = 600;
        o.timeoutMaximumMs = 1200;
        o.limits.listInterval = 0.05;
        return o;
    }
    static EnetLinkOptions linkOptions() {
        EnetLinkOptions o;
        o.timeoutMinimumMs = 600;
        o.timeoutMaximumMs = 1200;
        return o;
    }
    UdpClient& add(const std::string& nickname, uint16_t port = 0) {
        clients.push_back(std::make_unique<UdpClient>(port ? port : server.port(), nickname, linkOptions_));
        return *clients.back();
    }
    void pump() {
        if (proxy) proxy->pump();
        server.service(1);
        double now = wallSeconds();
        for (auto& c : clients) {
            c->client->dispatchIncoming(now);
            c->client->sendOutgoing(now);
        }
        if (proxy) proxy->pump();
    }
    // Services everything until `done` holds; false after `seconds` without it.
    bool until(const std::function<bool()>& done, double seconds = 5.0) {
        double end = wallSeconds() + seconds;
        while (!done()) {
            if (wallSeconds() > end) return false;
            pump();
        }
        return true;
    }
    void pumpFor(double seconds) {
        double end = wallSeconds() + seconds;
        while (wallSeconds() < end)
            pump();
    }
    bool online(UdpClient& c) {
        return c->connect("V2.0") && until([&] { return c->inLobby(); });
    }
    bool create(UdpClient& c, const std::string& name, RoomOptions o = {}) {
        return c->createRoom(name, o) && until([&] { return c->inRoom(); });
    }
    bool join(UdpClient& c, const std::string& name) {
        return c->joinRoom(name) && until([&] { return c->inRoom(); });
    }
    const ServerRoom* room(const std::string& name) const {
        return server.server().findRoom("V2.0", Region::Eu, name);
    }

    EnetServer server;
    EnetLinkOptions linkOptions_;
    bool started = false;
    std::unique_ptr<UdpProxy> proxy;
    std::vector<std::unique_ptr<UdpClient>> clients;
    std::vector<std::string> log;
};

} // namespace brix::net::test
