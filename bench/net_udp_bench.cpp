// The room service over loopback UDP, as it runs: brixmoor-server's EnetServer in a process of its
// own, 64 rooms of 16 clients (RoomClient over EnetLink) in this one, on four threads. Every client
// streams its moving body 20 times a second and sends a shot notice twice a second; every room's
// master also streams its 10 bots. After everyone is in, the traffic is measured for
// BRIX_UDP_BENCH_SECONDS (10 by default) seconds, once for each of two settings of how the server
// gathers relays into datagrams (latency against system calls).
//
// Counters:
// - relayed_msgs_per_core_s: messages the server handed to recipients per second of its own CPU
//   time (target: at least one million);
// - msgs_per_datagram, datagrams_per_pass, server_cpu_us_per_datagram: what bounds the former:
//   each datagram costs the server a system call and the loopback delivery behind it;
// - latency_p50_us, latency_p99_us: time from the server's read of a datagram to the end of the
//   service pass that sent what it caused (target: p99 at most 100 µs);
// - server_kb_per_room: the server process's heap growth from empty to all rooms full, per room,
//   the transport's peers included (target: at most 256 KB);
// - client_in_kb_s, client_in_kb_s_max: UDP payload a client receives per second, transport headers
//   included, mean and worst (target in a 16-player room with 10 bots: at most 24 KB/s).
#include "platform/net/EnetLink.h"
#include "platform/net/EnetServer.h"
#include "platform/net/RoomClient.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

using namespace brix;
using namespace brix::net;

namespace {

constexpr int kBotsPerRoom = 10;
constexpr double kStreamsPerSecond = 20;

int envInt(const char* name, int def) {
    const char* v = std::getenv(name);
    return v ? std::atoi(v) : def;
}
// The soak script runs other sizes.
const int kRooms = envInt("BRIX_UDP_BENCH_ROOMS", 64);
const int kPerRoom = envInt("BRIX_UDP_BENCH_PER_ROOM", 16);
constexpr int kThreads = 4;

double wall() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Bytes the process's allocator hands out: what the server itself holds, not what the forked
// process shares with the benchmark's own pages.
size_t heapKb() {
    return mallinfo2().uordblks / 1024;
}

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct ServerReport {
    double cpu = 0;
    uint64_t relayed = 0, datagrams = 0, passes = 0;
    double p50 = 0, p99 = 0;
    size_t emptyKb = 0, fullKb = 0, endKb = 0;
};

// The server process: answers 'F' (rooms are full: note the memory and start measuring), 'E' (end:
// send the report) and 'Q' (quit) on its control pipe.
[[noreturn]] void serveInChild(int control, int reply, int eventsPerPass, size_t datagramsPerPass,
                               double sendInterval) {
    EnetServerOptions o;
    o.eventsPerPass = eventsPerPass;
    o.datagramsPerPass = datagramsPerPass;
    o.sendIntervalSeconds = sendInterval;
    o.bind = "127.0.0.1";
    o.maxPeers = size_t(envInt("BRIX_UDP_BENCH_MAX_PEERS", 4095));
    o.peersPerAddress = 4095; // every client of the benchmark comes from 127.0.0.1
    o.measureLatency = envInt("BRIX_UDP_BENCH_LATENCY", 1) != 0; // the soak leaves it off
    EnetServer server(o);
    std::string error;
    if (!server.start(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::_Exit(1);
    }
    uint16_t port = server.port();
    (void)!::write(reply, &port, sizeof port);
    ServerReport r;
    r.emptyKb = heapKb();
    double cpu0 = 0;
    uint64_t relayed0 = 0, datagrams0 = 0, passes0 = 0;
    for (;;) {
        server.service(1);
        pollfd p{control, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0) continue;
        char c = 0;
        if (::read(control, &c, 1) != 1 || c == 'Q') std::_Exit(0);
        if (c == 'F') {
            r.fullKb = heapKb();
            cpu0 = cpuSeconds();
            relayed0 = server.server().stats().messagesOut;
            datagrams0 = server.stats().datagramsOut;
            passes0 = server.stats().passes;
            server.takeLatencies();
        } else if (c == 'E') {
            r.cpu = cpuSeconds() - cpu0;
            r.endKb = heapKb();
            r.relayed = server.server().stats().messagesOut - relayed0;
            r.datagrams = server.stats().datagramsOut - datagrams0;
            r.passes = server.stats().passes - passes0;
            std::vector<double> l = server.takeLatencies();
            std::sort(l.begin(), l.end());
            if (!l.empty()) {
                r.p50 = l[l.size() / 2];
                r.p99 = l[std::min(l.size() - 1, l.size() * 99 / 100)];
            }
            (void)!::write(reply, &r, sizeof r);
        }
    }
}

// Streams a moving body, and for a master its bots.
class Host : public NetHost {
public:
    int32_t body = 0;
    std::vector<int32_t> bots;
    double t = 0;
    uint64_t applied = 0;
    // Shot notices carry their sender's count: a gap is a lost reliable message, a repeat a duplicate.
    std::unordered_map<int, int32_t> lastShot;
    uint64_t shots = 0, lost = 0, duplicated = 0;
    void createObject(const NetSpawnInfo&) override {}
    void destroyObject(int32_t) override {}
    void deliverRpc(int32_t, const std::string&, const Value::Array& args, const RpcInfo& info) override {
        const int32_t* n = args.size() == 3 ? args[2].get<int32_t>() : nullptr;
        if (!n) return;
        ++shots;
        auto [it, first] = lastShot.emplace(info.sender.actor, *n);
        if (first) return;
        if (*n <= it->second)
            ++duplicated;
        else
            lost += uint64_t(*n - it->second - 1);
        it->second = *n;
    }
    bool collectState(int32_t view, Value::Array& s) override {
        float f = float(view % 997) + float(t);
        if (view == body) {
            s = {Value(Vec3{3.0f * std::sin(f), 1.0f, 3.0f * std::cos(f)}),
                 Value(Quat{0, std::sin(f / 2), 0, std::cos(f / 2)}),
                 Value(Vec3{std::cos(f), 0.1f, std::sin(f)}),
                 Value(12.5f),
                 Value("Team_1"),
                 Value(true),
                 Value(false),
                 Value(int32_t(view % 4)),
                 Value(std::string(int(t / 2) % 2 ? "run" : "walk")),
                 Value(3.0f),
                 Value(uint8_t(2))};
            return true;
        }
        s = {Value(Vec3{10.0f * std::sin(f / 3), 0.0f, 10.0f * std::cos(f / 3)}),
             Value(Quat{0, std::sin(f / 6), 0, std::cos(f / 6)}),
             Value(std::string(int(t / 3) % 2 ? "attack" : "run"))};
        return true;
    }
    void applyState(int32_t, const Value::Array&, const RpcInfo&) override { ++applied; }
};

struct Client {
    Host host;
    EnetLink* link = nullptr;
    std::unique_ptr<RoomClient> room;
    double nextShot = 0;
    int32_t shotsSent = 0;
    uint64_t bytesAtStart = 0;
    double phase = 0; // when, within one stream period, its streams go (spread phases)
};

void BM_UdpRelay(benchmark::State& state) {
    const bool spread = state.range(3) != 0;
    const double seconds =
        std::getenv("BRIX_UDP_BENCH_SECONDS") ? std::atof(std::getenv("BRIX_UDP_BENCH_SECONDS")) : 10;
    int toChild[2], fromChild[2];
    if (::pipe(toChild) || ::pipe(fromChild)) return state.SkipWithError("pipe");
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(toChild[1]);
        ::close(fromChild[0]);
        serveInChild(toChild[0], fromChild[1], int(state.range(0)), size_t(state.range(1)),
                     double(state.range(2)) / 1e6);
    }
    uint16_t port = 0;
    if (::read(fromChild[0], &port, sizeof port) != sizeof port) return state.SkipWithError("no server");

    std::vector<std::unique_ptr<Client>> clients;
    ServerDirectory dir = ServerDirectory::everywhere(Endpoint{"127.0.0.1", port});
    for (int i = 0; i < kRooms * kPerRoom; ++i) {
        auto c = std::make_unique<Client>();
        auto l = std::make_unique<EnetLink>(dir);
        c->link = l.get();
        c->room = std::make_unique<RoomClient>(std::move(l),
                                               ClientSettings{Region::Eu, false, kStreamsPerSecond, 1.0});
        c->phase = double((i * 389) % 1024) / 1024.0 / kStreamsPerSecond;
        c->room->setHost(&c->host);
        clients.push_back(std::move(c));
    }
    std::atomic<int> phase{0}; // 0 set-up, 1 measuring, 2 done
    std::atomic<int> ready{0};
    auto run = [&](int first, int last) {
        auto pump = [&](double now) {
            for (int i = first; i < last; ++i) {
                Client& c = *clients[size_t(i)];
                c.host.t = now;
                c.room->dispatchIncoming(now);
                c.room->sendOutgoing(now);
            }
        };
        auto until = [&](auto done) {
            double end = wall() + 60;
            while (!done() && wall() < end)
                pump(wall());
            return done();
        };
        for (int i = first; i < last; ++i)
            clients[size_t(i)]->room->connect("V2.0");
        until([&] {
            for (int i = first; i < last; ++i)
                if (!clients[size_t(i)]->room->isConnected()) return false;
            return true;
        });
        for (int i = first; i < last; i += kPerRoom) {
            RoomOptions o;
            o.maxPlayers = kPerRoom;
            clients[size_t(i)]->room->createRoom("Room " + std::to_string(i / kPerRoom), o);
        }
        until([&] {
            for (int i = first; i < last; i += kPerRoom)
                if (!clients[size_t(i)]->room->inRoom()) return false;
            return true;
        });
        for (int i = first; i < last; ++i)
            if (i % kPerRoom) clients[size_t(i)]->room->joinRoom("Room " + std::to_string(i / kPerRoom));
        until([&] {
            for (int i = first; i < last; ++i)
                if (!clients[size_t(i)]->room->inRoom()) return false;
            return true;
        });
        for (int i = first; i < last; ++i) {
            Client& c = *clients[size_t(i)];
            std::vector<int32_t> body = c.room->spawn("Characters/Team1/Swat", {}, {});
            c.host.body = body.empty() ? 0 : body[0];
            for (int b = 0; i % kPerRoom == 0 && b < kBotsPerRoom; ++b) {
                std::vector<int32_t> bot = c.room->spawn("WaveAI/Normal/Bot", {}, {}, {}, true);
                if (!bot.empty()) c.host.bots.push_back(bot[0]);
            }
        }
        // The clients joined within moments of each other, so their streams go in step; players who
        // came at different times stream at phases spread over the period.
        const double settleStart = wall();
        std::vector<bool> phased(size_t(last - first), !spread);
        while (wall() < settleStart + 2) {
            double now = wall();
            pump(now);
            for (int i = first; i < last; ++i) {
                Client& c = *clients[size_t(i)];
                if (phased[size_t(i - first)] || now < settleStart + c.phase) continue;
                c.room->setSendRate(kStreamsPerSecond);
                phased[size_t(i - first)] = true;
            }
        }
        ++ready;
        while (phase.load() != 2) {
            double now = wall();
            for (int i = first; i < last; ++i) {
                Client& c = *clients[size_t(i)];
                if (now >= c.nextShot) {
                    c.room->rpc(c.host.body, "SyncWeaponsRPC", RpcTarget::Others,
                                {Value("syncMachineGun"), Value(0.25f), Value(c.shotsSent++)});
                    c.nextShot = now + 0.5;
                }
            }
            pump(now);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    };
    std::vector<std::thread> threads;
    // Whole rooms a thread, so a room's clients share one thread.
    int roomsEach = (kRooms + kThreads - 1) / kThreads;
    for (int t = 0; t < kThreads; ++t) {
        int first = std::min(kRooms, t * roomsEach) * kPerRoom,
            last = std::min(kRooms, (t + 1) * roomsEach) * kPerRoom;
        if (first < last) threads.emplace_back(run, first, last);
    }
    while (ready.load() < int(threads.size()))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    for (auto _ : state) {
        (void)!::write(toChild[1], "F", 1);
        for (auto& c : clients)
            c->bytesAtStart = c->link->bytesReceived();
        double start = wall();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        double elapsed = wall() - start;
        (void)!::write(toChild[1], "E", 1);
        double sum = 0, worst = 0;
        for (auto& c : clients) {
            double kbs = double(c->link->bytesReceived() - c->bytesAtStart) / elapsed / 1024.0;
            sum += kbs;
            worst = std::max(worst, kbs);
        }
        ServerReport r;
        if (::read(fromChild[0], &r, sizeof r) != sizeof r)
            return state.SkipWithError("the server process died");
        uint64_t lost = 0, duplicated = 0, shots = 0, applied = 0, connected = 0;
        for (auto& c : clients) {
            lost += c->host.lost;
            duplicated += c->host.duplicated;
            shots += c->host.shots;
            applied += c->host.applied;
            connected += c->room->inRoom();
        }
        state.counters["reliable_received"] = double(shots);
        state.counters["reliable_lost"] = double(lost);
        state.counters["reliable_duplicated"] = double(duplicated);
        state.counters["clients_in_room"] = double(connected);
        state.counters["server_kb_start"] = double(r.fullKb);
        state.counters["server_kb_end"] = double(r.endKb);
        state.counters["relayed_msgs_per_core_s"] = r.cpu > 0 ? double(r.relayed) / r.cpu : 0;
        state.counters["relayed_msgs_per_s"] = double(r.relayed) / elapsed;
        state.counters["msgs_per_datagram"] = r.datagrams ? double(r.relayed) / double(r.datagrams) : 0;
        state.counters["datagrams_per_pass"] = r.passes ? double(r.datagrams) / double(r.passes) : 0;
        state.counters["server_cpu_us_per_datagram"] = r.datagrams ? r.cpu * 1e6 / double(r.datagrams) : 0;
        state.counters["server_cpu_share"] = r.cpu / elapsed;
        state.counters["latency_p50_us"] = r.p50 * 1e6;
        state.counters["latency_p99_us"] = r.p99 * 1e6;
        state.counters["server_kb_per_room"] = (double(r.fullKb) - double(r.emptyKb)) / kRooms;
        state.counters["client_in_kb_s"] = sum / double(clients.size());
        state.counters["client_in_kb_s_max"] = worst;
    }
    phase = 2;
    for (auto& t : threads)
        t.join();
    clients.clear();
    (void)!::write(toChild[1], "Q", 1);
    ::waitpid(pid, nullptr, 0);
}
// The arguments are the server's events and datagrams per pass, its send interval in
// microseconds, and whether the clients' stream phases are spread (else in step, as they joined):
// the defaults, tighter and looser bounds on a pass, the same with spread phases, and settings that
// gather 5 and 20 ms of relays into each datagram.
BENCHMARK(BM_UdpRelay)
    ->ArgNames({"events_per_pass", "datagrams_per_pass", "send_interval_us", "spread_phases"})
    ->Args({256, 32, 0, 0})
    ->Args({256, 16, 0, 0})
    ->Args({256, 64, 0, 0})
    ->Args({256, 32, 0, 1})
    ->Args({256, 16, 0, 1})
    ->Args({256, 4096, 5000, 0})
    ->Args({256, 4096, 20000, 0})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace
