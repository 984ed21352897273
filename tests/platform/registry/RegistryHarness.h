// Tests of servers that share a lobby through Redis: a real redis-server, started by the test on a
// free port of 127.0.0.1 in a temporary folder and stopped after, and room servers (EnetServer with
// its RoomRegistry) in this process on free UDP ports, with RoomClients over EnetLink. All of it is
// serviced from the test's thread on the wall clock, so every wait polls a condition with a
// deadline. RawUdp speaks the protocol directly, to send what RoomClient never would.
#pragma once

#include "platform/net/UdpHarness.h"
#include "platform/registry/RedisProcess.h"
#include "platform/registry/RoomRegistry.h"

#include <set>

namespace brix::registry::test {

using namespace brix::net;
using namespace brix::net::test;

// Polls `done` until it holds, for at most eight seconds.
inline bool w8(const std::function<bool()>& done) {
    double end = wallSeconds() + 8;
    while (!done()) {
        if (wallSeconds() > end) return false;
        ::usleep(1000);
    }
    return true;
}

// One room server of the cluster, in this process.
struct Node {
    EnetServer server;
    std::unique_ptr<RoomRegistry> registry;
    std::vector<std::string> log;

    explicit Node(const RedisAddress& redis) : server(UdpWorld::fastOptions()) {
        std::string error;
        EXPECT_TRUE(server.start(error)) << error;
        server.setLogger([this](std::string_view l) { log.emplace_back(l); });
        RegistryOptions o;
        o.redis = redis;
        o.publicAddress = "127.0.0.1:" + std::to_string(server.port());
        registry = std::make_unique<RoomRegistry>(server.server(), o);
        registry->setLogger([this](std::string_view l) { log.emplace_back(l); });
        server.setPassHook([this](double now) { registry->service(now); });
        registry->start();
    }
    ~Node() {
        server.setPassHook({});
        registry.reset();
    }
    uint16_t port() const { return server.port(); }
    std::string address() const { return "127.0.0.1:" + std::to_string(port()); }
    const ServerRoom* room(const std::string& name) const {
        return server.server().findRoom("V2.0", Region::Eu, name);
    }
    bool logged(const std::string& what) const {
        for (const std::string& l : log)
            if (l.find(what) != std::string::npos) return true;
        return false;
    }
};

// A connection that speaks the protocol message by message.
class RawUdp {
public:
    explicit RawUdp(uint16_t port)
        : link_(ServerDirectory::everywhere(Endpoint{"127.0.0.1", port}), UdpWorld::linkOptions()) {
        link_.open();
    }
    void send(const ClientMessage& m) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(encodeMessage(m, bytes));
        link_.send(bytes, Delivery::Reliable);
    }
    void pump() {
        link_.service(wallSeconds());
        std::vector<uint8_t> bytes;
        while (link_.receive(bytes)) {
            ServerMessage m;
            std::string error;
            if (decodeServerMessage(bytes, m, error)) got.push_back(std::move(m));
        }
    }
    template <class T> const T* last() const {
        for (auto it = got.rbegin(); it != got.rend(); ++it)
            if (const T* m = std::get_if<T>(&*it)) return m;
        return nullptr;
    }
    template <class T> size_t count() const {
        size_t n = 0;
        for (const ServerMessage& m : got)
            n += std::holds_alternative<T>(m);
        return n;
    }
    LinkStatus status() const { return link_.status(); }
    std::vector<ServerMessage> got;

private:
    EnetLink link_;
};

class Cluster {
public:
    explicit Cluster(int nodes) {
        redis = std::make_unique<RedisProcess>();
        if (!redis->up()) return;
        for (int i = 0; i < nodes; ++i)
            this->nodes.push_back(std::make_unique<Node>(redis->address()));
        ready = settle();
    }
    // Every server knows every other one with its load as it is: where a create goes is settled.
    bool settle() {
        return until([&] {
            for (auto& n : nodes) {
                std::map<std::string, long long> known = n->registry->loads();
                if (known.size() != nodes.size()) return false;
                for (auto& m : nodes) {
                    const std::string& id = m->registry->serverId();
                    if (!known.count(id) || known.at(id) != m->registry->loads().at(id)) return false;
                }
            }
            return true;
        });
    }
    ~Cluster() {
        clients.clear();
        raws.clear();
        nodes.clear();
    }
    UdpClient& add(const std::string& nickname, const Node& home) { return add(nickname, home.port()); }
    UdpClient& add(const std::string& nickname, uint16_t port) {
        clients.push_back(std::make_unique<UdpClient>(port, nickname, UdpWorld::linkOptions()));
        return *clients.back();
    }
    RawUdp& raw(uint16_t port) {
        raws.push_back(std::make_unique<RawUdp>(port));
        return *raws.back();
    }
    void pump() {
        for (auto& n : nodes)
            n->server.service(0);
        double now = wallSeconds();
        for (auto& c : clients) {
            c->client->dispatchIncoming(now);
            c->client->sendOutgoing(now);
        }
        for (auto& r : raws)
            r->pump();
        if (extra) extra();
        // Idle passes wait on one socket for a moment instead of spinning.
        if (!nodes.empty()) nodes.front()->server.service(1);
    }
    bool until(const std::function<bool()>& done, double seconds = 8.0) {
        double end = wallSeconds() + seconds;
        while (!done()) {
            if (wallSeconds() > end) return false;
            pump();
        }
        return true;
    }
    bool online(UdpClient& c) { return c->connect("V2.0") && until([&] { return c->inLobby(); }); }
    bool create(UdpClient& c, const std::string& name, RoomOptions o = {}) {
        return c->createRoom(name, o) && until([&] { return c->inRoom(); });
    }
    // The node that holds room `name`, or nullptr.
    Node* holder(const std::string& name) {
        for (auto& n : nodes)
            if (n->room(name)) return n.get();
        return nullptr;
    }
    static std::vector<std::string> listed(UdpClient& c) {
        std::vector<std::string> names;
        for (const RoomInfo& r : c->roomList())
            names.push_back(r.name);
        return names;
    }

    std::unique_ptr<RedisProcess> redis;
    std::vector<std::unique_ptr<Node>> nodes;
    std::vector<std::unique_ptr<UdpClient>> clients;
    std::vector<std::unique_ptr<RawUdp>> raws;
    std::function<void()> extra; // more to service each pass (a child's output, say)
    bool ready = false;
};

#define BRIX_NEED_REDIS()                                                                            \
    if (!::brix::registry::test::RedisProcess::available()) GTEST_SKIP() << "redis-server is not installed"

} // namespace brix::registry::test
