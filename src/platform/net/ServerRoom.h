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
    int32_t sender = 0;
    std::vector<uint8_t> bytes;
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
    bool canBuffer(size_t bytes) const;
    void addBufferedCall(int32_t viewId, int32_t sender, std::span<const uint8_t> bytes);
    // Drops the buffered calls `actor` sent, except those on room views (block 0): those belong to
    // the room and must survive the sender, as room-owned objects do.
    void removeBufferedCallsOf(int32_t actor);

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
    std::vector<ReplayEntry> replay_;
    size_t replayBytes_ = 0;
};

} // namespace brix::net
