// `brixmoor-server --registry` as its own process beside servers in this one, sharing their lobby
// through a real Redis: what becomes of its rooms when it is killed, stalls, or stops cleanly.
#include "platform/registry/RegistryHarness.h"

#include <gtest/gtest.h>

namespace brix::registry::test {
namespace {

using Names = std::vector<std::string>;

class ServerChild {
public:
    explicit ServerChild(const RedisAddress& redis)
        : process({BRIX_SERVER_BIN, "--bind", "127.0.0.1", "--port", "0", "--registry",
                   "redis://127.0.0.1:" + std::to_string(redis.port), "--public-address", "127.0.0.1"}) {}
    uint16_t port(Cluster& w) {
        const std::string mark = "listening on UDP 127.0.0.1:";
        if (!w.until([&] { return process.has(mark); })) return 0;
        return uint16_t(std::stoi(process.text.substr(process.text.find(mark) + mark.size())));
    }
    ChildProcess process;
};

// A server process that starts once the loads of the servers here are in Redis, so that it reads
// them as they are: a create asked of it stays with it while no other server has less.
struct Latecomer {
    explicit Latecomer(Cluster& w) {
        RedisProbe redis(w.redis->address());
        published = w.until([&] {
            for (auto& n : w.nodes) {
                const std::string& id = n->registry->serverId();
                auto got = redis.ask({"HGET", "brixmoor:server:" + id, "load"});
                if (!got || got->str != std::to_string(n->registry->loads().at(id))) return false;
            }
            return true;
        });
        child = std::make_unique<ServerChild>(w.redis->address());
        w.extra = [this] { child->process.read(); };
        port = child->port(w);
    }
    std::unique_ptr<ServerChild> child;
    bool published = false;
    uint16_t port = 0;
};

TEST(ServerCluster, AKilledServersRoomsLeaveTheListsWithItsLeaseWhileTheOthersPlayOn) {
    BRIX_NEED_REDIS();
    Cluster w(2);
    ASSERT_TRUE(w.ready);
    Node &a = *w.nodes[0], &b = *w.nodes[1];
    UdpClient& traveller = w.add("Traveller", a);
    UdpClient& watchA = w.add("WatchA", a);
    UdpClient& watchB = w.add("WatchB", b);
    UdpClient& host = w.add("Host", b);
    for (UdpClient* p : {&traveller, &watchA, &watchB, &host})
        ASSERT_TRUE(w.online(*p));
    ASSERT_TRUE(w.settle());
    ASSERT_TRUE(w.create(host, "Survivor"));
    ASSERT_EQ(w.holder("Survivor"), &b);
    ASSERT_TRUE(w.until([&] { return Cluster::listed(traveller) == Names{"Survivor"}; }));
    ASSERT_TRUE(traveller->joinRoom("Survivor"));
    ASSERT_TRUE(w.until([&] { return traveller->inRoom(); }));

    Latecomer doomed(w);
    ASSERT_TRUE(doomed.published && doomed.port) << doomed.child->process.text;
    UdpClient& player = w.add("Player", doomed.port);
    ASSERT_TRUE(w.online(player));
    ASSERT_TRUE(w.create(player, "Doomed"));
    EXPECT_EQ(w.holder("Doomed"), nullptr) << "made in the process";
    auto bothListed = [&](const Names& names) {
        return Cluster::listed(watchA) == names && Cluster::listed(watchB) == names;
    };
    ASSERT_TRUE(w.until([&] { return bothListed({"Survivor", "Doomed"}); }));

    // Stalled past a renewal, the process keeps its rooms in every list.
    doomed.child->process.signal(SIGSTOP);
    bool alwaysListed = true;
    double end = wallSeconds() + 1.2;
    w.until([&] {
        alwaysListed = alwaysListed && bothListed({"Survivor", "Doomed"});
        return wallSeconds() > end;
    });
    doomed.child->process.signal(SIGCONT);
    end = wallSeconds() + 0.5;
    w.until([&] {
        alwaysListed = alwaysListed && bothListed({"Survivor", "Doomed"});
        return wallSeconds() > end;
    });
    EXPECT_TRUE(alwaysListed) << "a missed renewal erased a live server's rooms";

    // Killed: its rooms leave every list when its lease ends; the room on B plays on meanwhile.
    size_t heard = traveller.host.rpcs.size();
    double nextCall = 0;
    w.extra = [&] {
        if (wallSeconds() < nextCall) return;
        nextCall = wallSeconds() + 0.1;
        host->rpc(7, "Tick", RpcTarget::Others, {});
    };
    double killed = wallSeconds();
    doomed.child->process.signal(SIGKILL);
    doomed.child->process.wait();
    ASSERT_TRUE(w.until([&] { return bothListed({"Survivor"}); }, 8.0));
    double gone = wallSeconds() - killed;
    EXPECT_LE(gone, 3.5) << "its rooms stayed " << gone << " s after it died; the lease is 3 s";
    EXPECT_GT(traveller.host.rpcs.size(), heard + 5) << "the room on B kept playing";
    EXPECT_TRUE(traveller->inRoom());
    EXPECT_TRUE(a.logged("ran out: its rooms leave the lists"));
}

TEST(ServerCluster, AServerThatStopsWithdrawsItsRoomsBeforeItsLeaseCouldEnd) {
    BRIX_NEED_REDIS();
    Cluster w(1);
    ASSERT_TRUE(w.ready);
    UdpClient& watcher = w.add("Watcher", *w.nodes[0]);
    ASSERT_TRUE(w.online(watcher));
    Latecomer leaving(w);
    ASSERT_TRUE(leaving.published && leaving.port) << leaving.child->process.text;
    UdpClient& player = w.add("Player", leaving.port);
    ASSERT_TRUE(w.online(player));
    ASSERT_TRUE(w.create(player, "Leaving"));
    ASSERT_TRUE(w.until([&] { return Cluster::listed(watcher) == Names{"Leaving"}; }));

    double stopped = wallSeconds();
    leaving.child->process.signal(SIGTERM);
    ASSERT_TRUE(w.until([&] { return watcher->roomList().empty(); })) << leaving.child->process.text;
    // A lease renewed within the last second still had two left: this is the withdrawal.
    EXPECT_LT(wallSeconds() - stopped, 1.5);
    ASSERT_TRUE(w.until([&] { return player->state() == ClientState::Disconnected; }));
    EXPECT_EQ(player.last(NetEventKind::Disconnected)->reason, "the server is shutting down");
    leaving.child->process.wait();
    std::string log = leaving.child->process.text;
    EXPECT_NE(log.find("the rooms here are withdrawn"), std::string::npos) << log;
    EXPECT_LT(log.find("the rooms here are withdrawn"), log.find("shutting down: ")) << "withdrawn first";
}

} // namespace
} // namespace brix::registry::test
