// The lobby shared by several room servers through Redis: the RoomCluster of one RoomServer.
//
// Each server publishes its rooms (list entry by room), its address and its load under a lease,
// keys that expire three seconds after they were last renewed; it renews them every second and
// publishes changes as they come, each batch with a change number and a log entry, so the others
// read only what changed (the whole set when they fall behind). Every server reads the index of
// servers a few times a second: a server whose lease ends (read as Redis's time left) leaves every
// list at that moment, one that shuts down cleanly withdraws at once. A room name is claimed in
// Redis before a room is made, for its server and the create's id: a repeat of that create finds
// the claim and goes where it went. Tickets are random (the system's source), stored for ten
// seconds and taken on first use by the one server they name.
//
// Everything runs on the server's thread in service(); Redis is reached only through RedisClient's
// worker, so a slow or absent Redis never holds up a frame. While Redis cannot be reached the server
// runs alone (its rooms keep running and are made here); when it returns, everything is published
// again.
#pragma once

#include "platform/net/RoomCluster.h"
#include "platform/registry/RedisClient.h"
#include "platform/registry/RegistryRecords.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace brix::net {
class RoomServer;
}

namespace brix::registry {

struct RegistryOptions {
    RedisAddress redis;
    std::string publicAddress; // "host:port" where clients reach this server
    double leaseSeconds = 3;
    double renewSeconds = 1;
    double pollSeconds = 0.05;    // how often the index of servers is read
    double publishSeconds = 0.02; // the least time between two publications of changes
    double ticketSeconds = 10;    // a ticket's life, and a claimed name's before its room exists
    std::string prefix = "brixmoor:";
    RedisOptions client;
};

struct RegistryStats {
    size_t servers = 0;     // other live servers known
    size_t remoteRooms = 0; // their rooms
    uint64_t publications = 0, polls = 0, fetches = 0;
    uint64_t commandsSent = 0;
};

class RoomRegistry final : public net::RoomCluster {
public:
    RoomRegistry(net::RoomServer& server, RegistryOptions options);
    ~RoomRegistry() override;
    RoomRegistry(const RoomRegistry&) = delete;
    RoomRegistry& operator=(const RoomRegistry&) = delete;

    // Joins the server to the registry and starts the worker.
    void start();
    // One step: replies taken, answers given, changes published, leases renewed, others read.
    void service(double now);
    // Takes this server's rooms and lease out of Redis, waiting at most `seconds`; later changes are
    // not published. False when Redis did not confirm in time.
    bool withdraw(double seconds);

    void setLogger(std::function<void(std::string_view)> log) { log_ = std::move(log); }
    const std::string& serverId() const { return id_; }
    bool reachable() const { return redis_.up(); }
    RegistryStats stats() const;
    // The load of each live server that creates may be placed on, as this one knows it (its own
    // included): connections and rooms.
    std::map<std::string, long long> loads() const;

    // RoomCluster.
    const net::RoomInfo* remoteRoom(std::string_view gameVersion, uint8_t region,
                                    std::string_view name) const override;
    void remoteRooms(std::string_view gameVersion, uint8_t region,
                     std::vector<const net::RoomInfo*>& out) const override;
    void placeRoom(uint64_t request, const std::string& userId, const std::string& gameVersion, uint8_t region,
                   const std::string& name, const std::string& creationId) override;
    void routeJoin(uint64_t request, const std::string& userId, const std::string& gameVersion, uint8_t region,
                   const std::string& name) override;
    void redeemTicket(uint64_t request, const std::string& ticket) override;
    void roomChanged(const net::ServerRoom& room) override;
    void roomRemoved(const net::ServerRoom& room) override;

private:
    using Done = std::function<void(const RedisClient::Result&)>;
    using Partition = std::pair<std::string, uint8_t>;

    // A room of this server, as the registry holds it.
    struct Local {
        std::string claimKey;
        std::string claim; // the claim's value while this server holds it
        bool claimed = false;
        bool conflict = false; // its name is held by another server: not published
    };
    // Another server and what was last read of it.
    struct Remote {
        std::string address;
        long long load = 0;
        int placed = 0; // rooms sent its way since its load was last read
        uint64_t seq = 0, latest = 0; // change number applied; last one seen in the index
        bool synced = false;
        double leaseEnd = 0;
        std::set<RoomName> rooms;
    };
    struct RemoteRoom {
        net::RoomInfo info;
        std::string server;
    };
    struct Answer {
        enum class Kind : uint8_t { Placed, Routed, Ticket } kind;
        uint64_t request = 0;
        net::ClusterPlacement placement;
        net::ClusterRoute route;
        std::optional<net::ClusterTicket> ticket;
    };

    std::string key(std::string_view part) const { return o_.prefix + std::string(part); }
    std::string serverKey(std::string_view id) const { return key("server:") + std::string(id); }
    std::string claimKeyOf(const RoomName& room) const { return key("claim:") + hexOf(encodeRoomName(room)); }
    bool submit(std::vector<RedisCommand> batch, Done done);
    void say(const std::string& line) {
        if (log_) log_(line);
    }
    long long load() const;
    std::string leaseMs() const { return std::to_string(long(o_.leaseSeconds * 1000)); }

    // Publishing (RoomRegistry.cpp).
    void watchLink();
    void publish(bool renew);
    void published(const RedisClient::Result& r, bool full, const std::vector<RoomName>& claims,
                   const std::vector<RoomName>& renewed);
    std::string entryOf(const RoomName& room) const; // "" when there is none to publish
    // Reading the others (RegistryReader.cpp).
    void poll();
    void polled(const RedisClient::Result& r, double sentAt);
    void fetch();
    void fetched(const RedisClient::Result& r, const std::vector<std::pair<std::string, bool>>& asked);
    void applySnapshot(const std::string& id, const RedisReply& rooms, uint64_t seq);
    bool applyLog(const std::string& id, const RedisReply& entries);
    void applyEntry(const std::string& id, std::string_view name, std::string_view entry);
    void dropRoom(const std::string& id, const RoomName& room);
    void dropServer(const std::string& id);
    void expireLeases();
    // Requests (RegistryRequests.cpp).
    std::string leastLoaded() const;
    void claimed(uint64_t request, const RedisClient::Result& r, const net::ClusterTicket& wanted);
    void makeTicket(uint64_t request, const std::string& server, const net::ClusterTicket& grant, bool create);
    void answerPlaced(uint64_t request, net::ClusterPlacement p);
    void answerRouted(uint64_t request, net::ClusterRoute r);
    void deliverAnswers();

    net::RoomServer& server_;
    RegistryOptions o_;
    RedisClient redis_;
    std::string id_;
    std::function<void(std::string_view)> log_;
    double now_ = 0;
    bool started_ = false, withdrawn_ = false;
    uint64_t seenUps_ = 0;
    bool wasUp_ = false, saidDown_ = false;
    uint64_t nextTag_ = 1;
    std::unordered_map<uint64_t, Done> waiting_;
    std::vector<Answer> answers_;
    RegistryStats stats_;
    uint32_t lastOrder_ = 0; // the highest list order seen: rooms made alone come after it

    // This server's side.
    std::map<RoomName, Local> local_;
    std::set<RoomName> dirty_; // rooms whose entry is to be published (or removed)
    std::vector<std::pair<std::string, std::string>> released_; // claims to let go: key, value
    bool writing_ = false, republish_ = true, claimsDue_ = false;
    uint64_t seq_ = 0;
    long long publishedLoad_ = -1;
    double lastPublish_ = -1e9, lastRenew_ = -1e9;

    // The other servers.
    std::map<std::string, Remote> servers_;
    std::map<Partition, std::map<std::string, RemoteRoom, std::less<>>> rooms_;
    bool polling_ = false, fetching_ = false;
    double nextPoll_ = 0;
    size_t remoteCount_ = 0;
};

} // namespace brix::registry
