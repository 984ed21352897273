// The shared lobby at scale: ten room servers (EnetServer with its RoomRegistry, in this process,
// serviced in turn from one thread) on one Redis (a redis-server the benchmark starts in a scratch
// folder), with 200 rooms on each. The rooms are made through each RoomServer by connections with
// no client behind them (a room lives while its creator is in it), so the wire carries only the
// lobby's traffic. Then, for BRIX_REGISTRY_BENCH_SECONDS (10) seconds, a room somewhere changes a
// lobby-listed property BRIX_REGISTRY_BENCH_CHANGES (50) times a second, one client on each server
// watches the lobby, and another on each joins the lobby, waits for the whole list, leaves and
// joins again about once a second (the lobby's rate limit).
//
// Counters:
// - list_p50_ms, list_p99_ms: from a client's lobby join to its holding the list of every room of
//   every server;
// - change_p50_ms, change_p99_ms: from a room's change on its server to the new value in each other
//   server's registry, which its lists are made from;
// - change_client_p50_ms, change_client_p99_ms: the same to the watching clients of the other
//   servers (list changes go out every 0.2 s);
// - redis_ops_per_s: commands Redis processed a second, by its own count; registry_cmds_per_s: the
//   commands the registries sent.
#include "platform/net/EnetLink.h"
#include "platform/net/EnetServer.h"
#include "platform/net/RoomClient.h"
#include "platform/registry/RedisProcess.h"
#include "platform/registry/RoomRegistry.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>

using namespace brix;
using namespace brix::net;
using namespace brix::registry;

namespace {

int envInt(const char* name, int def) {
    const char* v = std::getenv(name);
    return v ? std::atoi(v) : def;
}
const int kServers = envInt("BRIX_REGISTRY_BENCH_SERVERS", 10);
const int kRoomsEach = envInt("BRIX_REGISTRY_BENCH_ROOMS", 200);
const int kSeconds = envInt("BRIX_REGISTRY_BENCH_SECONDS", 10);
const int kChangesPerSecond = envInt("BRIX_REGISTRY_BENCH_CHANGES", 50);
constexpr ConnectionId kFirstMaker = 1u << 30; // far from the transport's own connection ids

double wall() {
    return test::steadySeconds();
}

struct Node {
    EnetServer server;
    std::unique_ptr<RoomRegistry> registry;
    explicit Node(const RedisAddress& redis) : server(options()) {
        std::string error;
        if (!server.start(error)) std::fprintf(stderr, "%s\n", error.c_str());
        RegistryOptions o;
        o.redis = redis;
        o.publicAddress = "127.0.0.1:" + std::to_string(server.port());
        registry = std::make_unique<RoomRegistry>(server.server(), o);
        server.setPassHook([this](double now) { registry->service(now); });
        registry->start();
    }
    ~Node() {
        server.setPassHook({});
        registry.reset();
    }
    static EnetServerOptions options() {
        EnetServerOptions o;
        o.bind = "127.0.0.1";
        return o;
    }
};

std::string roomName(int node, int room) {
    return "Server " + std::to_string(node) + " room " + std::to_string(room);
}

ConnectionId makerOf(int node, int room) {
    return kFirstMaker + ConnectionId(node * kRoomsEach + room);
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

long long redisCommands(test::RedisProbe& redis) {
    std::optional<RedisReply> info = redis.ask({"INFO", "stats"});
    if (!info) return 0;
    const std::string mark = "total_commands_processed:";
    size_t at = info->str.find(mark);
    return at == std::string::npos ? 0 : std::atoll(info->str.c_str() + at + mark.size());
}

// The entry shows this change or a later one of the same room (which replaced it before it went out).
bool seenRound(const RoomInfo& r, int32_t round) {
    if (r.lobbyProperties.size() != 2) return false;
    const int32_t* got = r.lobbyProperties[1].second.get<int32_t>();
    return got && *got >= round;
}

struct Change {
    double at = 0;
    int node = 0;
    std::string room;
    int32_t round = 0;
    std::vector<bool> seenByServer, seenByClient;
};

void BM_SharedLobby(benchmark::State& state) {
    for (auto _ : state) {
        test::RedisProcess redis;
        if (!redis.up()) {
            state.SkipWithError("redis-server did not start");
            return;
        }
        std::vector<std::unique_ptr<Node>> nodes;
        auto serviceAll = [&] {
            for (auto& n : nodes)
                n->server.service(0);
        };
        auto until = [&](const std::function<bool()>& done, double seconds) {
            double end = wall() + seconds;
            while (!done() && wall() < end)
                serviceAll();
            return done();
        };
        // One server after another, each given its rooms while it is the least loaded, so that
        // every room stays where it was asked for.
        const size_t total = size_t(kServers) * size_t(kRoomsEach);
        for (int i = 0; i < kServers; ++i) {
            nodes.push_back(std::make_unique<Node>(redis.address()));
            RoomServer& rs = nodes.back()->server.server();
            until([&] { return nodes.back()->registry->stats().servers == size_t(i); }, 10);
            for (int r = 0; r < kRoomsEach; ++r) {
                ConnectionId id = makerOf(i, r);
                rs.connectionOpened(id);
                rs.handle(id, Hello{kProtocolVersion, "V2.0", 0, ""});
                CreateRoom c;
                c.name = roomName(i, r);
                c.maxPlayers = 16;
                c.lobbyKeys = {"Map", "Round"};
                c.properties = {{"Map", Value("Docks")}, {"Round", Value(int32_t(0))}};
                c.creationId = std::to_string(id);
                rs.handle(id, c);
            }
            until([&] { return rs.roomCount() == size_t(kRoomsEach); }, 20);
        }
        bool spread = until(
            [&] {
                for (auto& n : nodes)
                    if (n->server.server().roomCount() != size_t(kRoomsEach) ||
                        n->registry->stats().remoteRooms != total - size_t(kRoomsEach))
                        return false;
                return true;
            },
            30);
        if (!spread) {
            state.SkipWithError("the rooms did not reach every server");
            return;
        }

        struct Client {
            std::unique_ptr<RoomClient> client;
            int home = 0;
            double askedAt = 0, nextAsk = 0;
        };
        std::vector<Client> watchers, listers;
        for (int i = 0; i < kServers; ++i)
            for (auto* group : {&watchers, &listers}) {
                ClientSettings s;
                s.autoJoinLobby = group == &watchers;
                auto link = std::make_unique<EnetLink>(
                    ServerDirectory::everywhere(Endpoint{"127.0.0.1", nodes[size_t(i)]->server.port()}));
                group->push_back(Client{std::make_unique<RoomClient>(std::move(link), s), i, 0, 0});
                group->back().client->connect("V2.0");
            }
        auto pump = [&] {
            serviceAll();
            double now = wall();
            for (auto* group : {&watchers, &listers})
                for (Client& c : *group) {
                    c.client->dispatchIncoming(now);
                    c.client->sendOutgoing(now);
                }
        };
        double ready = wall() + 30;
        while (wall() < ready) {
            pump();
            bool all = true;
            for (Client& c : watchers)
                all = all && c.client->inLobby() && c.client->roomList().size() == total;
            for (Client& c : listers)
                all = all && c.client->state() == ClientState::ConnectedToMaster;
            if (all) break;
        }

        test::RedisProbe probe(redis.address());
        long long redisBefore = redisCommands(probe);
        uint64_t sentBefore = 0;
        for (auto& n : nodes)
            sentBefore += n->registry->stats().commandsSent;
        std::vector<double> listMs, changeMs, clientMs;
        std::vector<Change> pending;
        std::mt19937 rng(7);
        uint32_t requestId = 1;
        int32_t round = 0;
        double start = wall(), end = start + kSeconds, nextChange = start, nextCheck = start;
        while (wall() < end || (!pending.empty() && wall() < end + 5)) {
            pump();
            double now = wall();
            if (now < end && now >= nextChange) {
                nextChange += 1.0 / kChangesPerSecond;
                Change c;
                c.at = now;
                c.node = int(rng() % uint32_t(kServers));
                int room = int(rng() % uint32_t(kRoomsEach));
                c.room = roomName(c.node, room);
                c.round = ++round;
                c.seenByServer.assign(size_t(kServers), false);
                c.seenByClient.assign(size_t(kServers), false);
                c.seenByServer[size_t(c.node)] = c.seenByClient[size_t(c.node)] = true;
                nodes[size_t(c.node)]->server.server().handle(
                    makerOf(c.node, room),
                    SetProperties{requestId++, 0, {{"Round", Value(c.round)}}, false, {}});
                pending.push_back(std::move(c));
            }
            for (Client& l : listers) {
                RoomClient& rc = *l.client;
                if (rc.state() == ClientState::ConnectedToMaster && now >= l.nextAsk && now < end) {
                    rc.joinLobby();
                    l.askedAt = now;
                    l.nextAsk = now + 1.0;
                } else if (rc.inLobby() && l.askedAt > 0 && rc.roomList().size() == total) {
                    listMs.push_back((now - l.askedAt) * 1000);
                    l.askedAt = 0;
                    rc.leaveLobby();
                }
            }
            if (now < nextCheck) continue;
            nextCheck = now + 0.002;
            for (Change& c : pending) {
                for (int i = 0; i < kServers; ++i) {
                    if (c.seenByServer[size_t(i)]) continue;
                    const RoomInfo* r = nodes[size_t(i)]->registry->remoteRoom("V2.0", 0, c.room);
                    if (r && seenRound(*r, c.round)) {
                        c.seenByServer[size_t(i)] = true;
                        changeMs.push_back((now - c.at) * 1000);
                    }
                }
                for (Client& w : watchers) {
                    if (c.seenByClient[size_t(w.home)]) continue;
                    const auto& list = w.client->roomList();
                    auto it = std::find_if(list.begin(), list.end(),
                                           [&](const RoomInfo& r) { return r.name == c.room; });
                    if (it != list.end() && seenRound(*it, c.round)) {
                        c.seenByClient[size_t(w.home)] = true;
                        clientMs.push_back((now - c.at) * 1000);
                    }
                }
            }
            std::erase_if(pending, [](const Change& c) {
                return std::all_of(c.seenByServer.begin(), c.seenByServer.end(), [](bool b) { return b; }) &&
                       std::all_of(c.seenByClient.begin(), c.seenByClient.end(), [](bool b) { return b; });
            });
        }
        double elapsed = wall() - start;
        long long redisAfter = redisCommands(probe);
        uint64_t sentAfter = 0;
        for (auto& n : nodes)
            sentAfter += n->registry->stats().commandsSent;

        state.counters["servers"] = kServers;
        state.counters["rooms"] = double(total);
        state.counters["list_samples"] = double(listMs.size());
        state.counters["list_p50_ms"] = percentile(listMs, 0.5);
        state.counters["list_p99_ms"] = percentile(listMs, 0.99);
        state.counters["change_samples"] = double(changeMs.size());
        state.counters["change_p50_ms"] = percentile(changeMs, 0.5);
        state.counters["change_p99_ms"] = percentile(changeMs, 0.99);
        state.counters["change_client_p50_ms"] = percentile(clientMs, 0.5);
        state.counters["change_client_p99_ms"] = percentile(clientMs, 0.99);
        state.counters["changes_unseen"] = double(pending.size());
        state.counters["redis_ops_per_s"] = double(redisAfter - redisBefore) / elapsed;
        state.counters["registry_cmds_per_s"] = double(sentAfter - sentBefore) / elapsed;
        watchers.clear();
        listers.clear();
        nodes.clear();
    }
}

} // namespace

BENCHMARK(BM_SharedLobby)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
