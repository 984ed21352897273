// One room as the server keeps it: settings, the property table, members by actor number, the master
// client, the replicated objects with their view ids, and the replay log (spawns and buffered calls
// in server order) that late joiners receive. RoomServer owns the rooms and makes every decision;
// this class keeps the bookkeeping consistent (object and view indexes, the log's byte count) and
// answers the questions the decisions need (who controls an object, which view ids are in use).
#pragma once

#include "platform/net/Messages.h"
#include "platform/net/NetTypes.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace brix::net {

struct ServerMember {
    int32_t actor = 0;
    ConnectionId connection = 0; // 0 while inactive
    std::string userId;
    std::string nickname;
    PropertyTable properties;
    bool inactive = false;
    double inactiveSince = 0;
};

struct ServerObject {
    std::vector<int32_t> viewIds; // the first is the object's id
    int32_t owner = 0;            // the actor that spawned it
    bool roomOwned = false;
};

// A spawn or a buffered call, kept as the exact bytes that were relayed so a replay costs a copy.
struct ReplayEntry {
    bool spawn = false;
    int32_t viewId = 0; // spawn: the object's id; call: the view it targets
    int32_t sender = 0; // spawn: the object's owner, 0 for a room-owned object
    std::string method; // calls only: a later call may replace earlier ones of the same method
    std::vector<uint8_t> bytes;
};

// What one member (or, under actor 0, the room's own objects) holds in the replay log.
struct ReplayShare {
    size_t calls = 0;
    size_t callBytes = 0;
    size_t views = 0;
    size_t spawnBytes = 0;
};

class ServerRoom {
public:
    ServerRoom(uint32_t id, std::string name, std::string gameVersion, uint8_t region)
        : id_(id), name_(std::move(name)), gameVersion_(std::move(gameVersion)), region_(region) {}

    uint32_t id() const { return id_; }
    const std::string& name() const { return name_; }
    const std::string& gameVersion() const { return gameVersion_; }
    uint8_t region() const { return region_; }

    // Settings, as created (flags may change later).
    int32_t maxPlayers = 0;
    bool open = true;
    bool visible = true;
    bool cleanupOnLeave = true;
    float rejoinSeconds = 0;
    std::string password;
    std::vector<std::string> lobbyKeys;
    PropertyTable properties;
    int32_t master = 0;
    int32_t nextActor = 1;
    // Its place in the lobby's list (creation order; across a cluster, the cluster's order), and
    // the create that made it: a repeat of that create finds this room instead of making another.
    uint32_t order = 0;
    std::string creationId;
    std::string creator; // user id

    // Members, sorted by actor number; inactive ones keep their slot.
    const std::vector<ServerMember>& members() const { return members_; }
    ServerMember& addMember(ServerMember m);
    void removeMember(int32_t actor);
    ServerMember* member(int32_t actor);
    const ServerMember* member(int32_t actor) const;
    ServerMember* memberByUser(std::string_view userId);
    bool isActive(int32_t actor) const;
    int activeCount() const;
    int slotCount() const { return static_cast<int>(members_.size()); }
    int32_t lowestActive() const; // 0 when nobody is active
    bool full() const;

    // Objects.
    const std::map<int32_t, ServerObject>& objects() const { return objects_; }
    const ServerObject* objectByView(int32_t viewId) const;
    bool viewInUse(int32_t viewId) const { return viewIndex_.count(viewId) != 0; }
    size_t viewCount() const { return viewIndex_.size(); }
    // The actor allowed to destroy or stream the object: its owner while active, else the master.
    int32_t controllerOf(const ServerObject& o) const;
    void addObject(ServerObject o, std::vector<uint8_t> spawnBytes);
    // Removes the object, its spawn and every buffered call addressed to one of its views.
    void removeObject(int32_t objectId);
    // Object ids spawned by `actor` that are not room-owned, in id order.
    std::vector<int32_t> objectsOwnedBy(int32_t actor) const;
    std::vector<int32_t> usedViewIds() const;

    // Replay log.
    const std::vector<ReplayEntry>& replay() const { return replay_; }
    size_t replayBytes() const { return replayBytes_; }
    ReplayShare shareOf(int32_t actor) const;
    // Why a spawn of `views` views and `bytes` bytes by `owner` (0: room-owned) does not fit; empty
    // when it does. Only the owner's share and the room's limits count.
    std::string spawnRefusal(int32_t owner, size_t views, size_t bytes) const;
    // The same for a buffered call; `replaces` says the call takes the place of the earlier calls of
    // its method on its view, which then no longer count.
    std::string callRefusal(int32_t sender, int32_t viewId, std::string_view method, size_t bytes,
                            bool replaces) const;
    // Keeps a call for late joiners; with `replaces`, the earlier calls of the same method on the
    // same view (whoever sent them) are dropped first.
    void addBufferedCall(int32_t viewId, int32_t sender, std::string_view method,
                         std::span<const uint8_t> bytes, bool replaces);
    // Drops the buffered calls `actor` sent, except those on room views (block 0): those belong to
    // the room and must survive the sender, as room-owned objects do.
    void removeBufferedCallsOf(int32_t actor);
    // The spawn of an object followed by the buffered calls on its views, in log order: what a
    // member that lost its copy needs to rebuild it as a late joiner would.
    std::vector<const ReplayEntry*> replayOf(int32_t objectId) const;

    RoomInfo info() const;
    // Every broken invariant, described; empty when the room is consistent.
    void checkInvariants(std::vector<std::string>& problems) const;
    std::string digest() const;

private:
    uint32_t id_;
    std::string name_;
    std::string gameVersion_;
    uint8_t region_;
    std::vector<ServerMember> members_;
    std::map<int32_t, ServerObject> objects_;
    std::unordered_map<int32_t, int32_t> viewIndex_; // view id -> object id
    // Keeps the byte count and the shares in step with every entry that comes and goes.
    void account(const ReplayEntry& e, const ServerObject* spawned, bool add);
    bool replacedBy(const ReplayEntry& e, int32_t viewId, std::string_view method) const {
        return !e.spawn && e.viewId == viewId && e.method == method;
    }

    std::vector<ReplayEntry> replay_;
    size_t replayBytes_ = 0;
    size_t callCount_ = 0;
    size_t callBytes_ = 0;
    std::unordered_map<int32_t, ReplayShare> shares_; // by actor; 0 = the room's own objects
};

} // namespace brix::net
