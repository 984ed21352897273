// Tests of servers that share a lobby through Redis: a real redis-server, started by the test on a
// free port of 127.0.0.1 in a temporary folder and stopped after, and room servers (EnetServer with
// its RoomRegistry) in this process on free UDP ports, with RoomClients over EnetLink. All of it is
// serviced from the test's thread on the wall clock, so every wait polls a condition with a
// deadline. RawUdp speaks the protocol directly, to send what RoomClient never would.
#pragma once

#include "platform/net/UdpHarness.h"
#include "platform/registry/RoomRegistry.h"

#include <csignal>
#include <filesystem>
#include <poll.h>
#include <set>
#include <sys/wait.h>

namespace brix::registry::test {

using namespace brix::net;
using namespace brix::net::test;

inline std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (size_t at = 0; at <= dirs.size();) {
        size_t end = dirs.find(':', at);
        if (end == std::string::npos) end = dirs.size();
        std::string file = dirs.substr(at, end - at) + "/" + name;
        if (::access(file.c_str(), X_OK) == 0) return file;
        at = end + 1;
    }
    return {};
}

// A free TCP port of 127.0.0.1 at the moment of asking.
inline uint16_t freeTcpPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(fd);
    return ntohs(a.sin_port);
}

// Polls `done` until it holds, for at most eight seconds.
inline bool w8(const std::function<bool()>& done) {
    double end = wallSeconds() + 8;
    while (!done()) {
        if (wallSeconds() > end) return false;
        ::usleep(1000);
    }
    return true;
}

// A child process whose output is read as it comes.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[1], 1);
            ::dup2(fds[1], 2);
            ::close(fds[0]);
            std::vector<char*> args;
            for (const std::string& a : argv)
                args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        out_ = fds[0];
        ::fcntl(out_, F_SETFL, O_NONBLOCK);
    }
    ~ChildProcess() {
        signal(SIGKILL);
        wait();
        if (out_ >= 0) ::close(out_);
    }
    ChildProcess(const ChildProcess&) = delete;
    void read(int ms = 0) {
        pollfd p{out_, POLLIN, 0};
        if (out_ < 0 || ::poll(&p, 1, ms) <= 0) return;
        char buf[4096];
        ssize_t n;
        while ((n = ::read(out_, buf, sizeof buf)) > 0)
            text.append(buf, size_t(n));
    }
    bool has(const std::string& what) {
        read();
        return text.find(what) != std::string::npos;
    }
    void signal(int sig) {
        if (pid_ > 0 && !exited_) ::kill(pid_, sig);
    }
    void wait() {
        if (pid_ <= 0 || exited_) return;
        int status = 0;
        ::waitpid(pid_, &status, 0);
        exited_ = true;
        read();
    }
    std::string text;

private:
    pid_t pid_ = -1;
    int out_ = -1;
    bool exited_ = false;
};

// redis-server on a port of its own, keeping nothing on disk, in a folder removed at the end.
class RedisProcess {
public:
    static bool available() { return !findProgram("redis-server").empty(); }

    RedisProcess() {
        char dir[] = "/tmp/brix-redis-XXXXXX";
        if (::mkdtemp(dir)) dir_ = dir;
        for (int attempt = 0; attempt < 5 && !up(); ++attempt) {
            port_ = freeTcpPort();
            start();
        }
    }
    ~RedisProcess() {
        process_.reset();
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    bool up() const { return process_ != nullptr; }
    uint16_t port() const { return port_; }
    RedisAddress address() const { return RedisAddress{"127.0.0.1", port_, 0}; }
    // Gone at once, as a crash would have it: what it held is lost.
    void kill() { process_.reset(); }
    void signal(int sig) {
        if (process_) process_->signal(sig);
    }
    // A fresh Redis on the same port.
    bool start() {
        process_ = std::make_unique<ChildProcess>(std::vector<std::string>{
            findProgram("redis-server"), "--port", std::to_string(port_), "--bind", "127.0.0.1", "--dir", dir_,
            "--save", "", "--appendonly", "no", "--daemonize", "no", "--logfile", ""});
        double end = wallSeconds() + 10;
        while (!process_->has("Ready to accept connections") && wallSeconds() < end) {
            process_->read(10);
            if (process_->text.find("Address already in use") != std::string::npos) break;
        }
        if (!process_->has("Ready to accept connections")) process_.reset();
        return up();
    }

private:
    std::string dir_;
    uint16_t port_ = 0;
    std::unique_ptr<ChildProcess> process_;
};

// Asks Redis directly, and waits for the answer: what the servers left there.
class RedisProbe {
public:
    explicit RedisProbe(const RedisAddress& a) : client_(a) { client_.start(); }
    std::optional<RedisReply> ask(RedisCommand command, double seconds = 5) {
        double end = wallSeconds() + seconds;
        while (!client_.up() && wallSeconds() < end)
            ::usleep(1000);
        if (!client_.submit(++tag_, {std::move(command)})) return std::nullopt;
        RedisClient::Result r;
        while (wallSeconds() < end) {
            if (client_.take(r)) return r.ok ? std::optional(r.replies.at(0)) : std::nullopt;
            ::usleep(500);
        }
        return std::nullopt;
    }

private:
    RedisClient client_;
    uint64_t tag_ = 0;
};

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
