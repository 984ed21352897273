// The client's local copy of the room it is in: settings, the property table, the members with
// their player tables, the master, and the replicated objects it knows. RoomClient keeps it current
// from the server's messages (and at once for its own unconditional writes); the game reads it
// through RoomClient::room().
#pragma once

#include "platform/core/Value.h"
#include "platform/net/NetTypes.h"
#include "platform/net/StateDeltas.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace brix::net {

struct RoomMember {
    PlayerRef player;
    std::string nickname;
    PropertyTable properties;
    bool inactive = false; // dropped, its slot kept for a rejoin
    bool isLocal = false;
};

struct NetObject {
    std::vector<int32_t> viewIds; // the first is the object's id
    std::string resource;
    PlayerRef owner;
    bool roomOwned = false;
};

class ClientRoom {
public:
    const std::string& name() const { return name_; }
    int maxPlayers() const { return maxPlayers_; }
    bool isOpen() const { return open_; }
    bool isVisible() const { return visible_; }
    bool isLocked() const { return locked_; }
    bool cleanupOnLeave() const { return cleanupOnLeave_; }
    float rejoinSeconds() const { return rejoinSeconds_; }
    bool isOffline() const { return offline_; }
    const std::vector<std::string>& lobbyKeys() const { return lobbyKeys_; }
    const PropertyTable& properties() const { return properties_; }

    // Members by actor number (the service's order), inactive ones included.
    const std::vector<RoomMember>& members() const { return members_; }
    const RoomMember* member(PlayerRef p) const;
    int playerCount() const { return static_cast<int>(members_.size()); }
    PlayerRef master() const { return master_; }
    PlayerRef local() const { return local_; }

    const std::map<int32_t, NetObject>& objects() const { return objects_; }
    // The object holding view `viewId` (any of its views), or nullptr.
    const NetObject* objectByView(int32_t viewId) const;
    // Who may destroy or stream the object: its owner while active, else the master.
    PlayerRef controllerOf(const NetObject& o) const;
    // The views of the objects this client controls, in object order. Kept between calls and
    // made again only after an object, a member or the master changed, so a stream tick walks
    // no room-sized list.
    const std::vector<int32_t>& controlledViews() const;

private:
    friend class RoomClient;
    RoomMember* memberMutable(int32_t actor);
    void addObject(NetObject o);
    void removeObject(int32_t objectId);
    // A destroy this client sent: the copy is gone here, its view ids stay taken until the server
    // answers, with the object's end or, if it refused, with the object again.
    void destroyLocally(int32_t objectId);
    void settleDestroy(int32_t objectId);
    bool viewTaken(int32_t viewId) const { return viewIndex_.count(viewId) || reserved_.count(viewId); }
    // A member came, went or dropped, or the master changed: who controls what may differ.
    void controlChanged() { controlledStale_ = true; }

    std::string name_;
    int maxPlayers_ = 0;
    bool open_ = true;
    bool visible_ = true;
    bool locked_ = false;
    bool cleanupOnLeave_ = true;
    float rejoinSeconds_ = 0;
    bool offline_ = false;
    std::vector<std::string> lobbyKeys_;
    PropertyTable properties_;
    std::vector<RoomMember> members_;
    PlayerRef master_;
    PlayerRef local_;
    std::map<int32_t, NetObject> objects_;
    std::unordered_map<int32_t, int32_t> viewIndex_; // view id -> object id
    std::set<int32_t> reserved_; // views alive on the server whose spawn has not been dispatched yet
    std::map<int32_t, int32_t> nextViewHint_;                 // view block -> offset to try next
    std::map<int32_t, std::vector<int32_t>> pendingDestroys_; // object id -> its view ids
    // State streams, by view id: what this client last sent of the views it controls, and the
    // whole state it knows of the views others stream to it.
    StateDeltas sentStates_;
    std::unordered_map<int32_t, Value::Array> knownStates_;
    mutable std::vector<int32_t> controlled_;
    mutable bool controlledStale_ = true;
};

} // namespace brix::net
