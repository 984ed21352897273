// What a RoomServer shares with the other servers of its cluster: their rooms (for its lobbies and
// for joins by name), where a new room goes, and the tickets that carry a player from one server to
// another. The server asks and goes on; every answer comes back later, on the server's thread,
// through the RoomServer calls named below (never from inside the request), so no step of the
// server waits on the cluster's store. Without a cluster the server runs alone.
#pragma once

#include "platform/net/Messages.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brix::net {

class ServerRoom;

// What a redeemed ticket grants the connection that presented it.
struct ClusterTicket {
    std::string userId; // the identity the sending server gave, which goes on here
    std::string gameVersion;
    uint8_t region = 0;
    std::string room;       // the one room the ticket is for
    bool create = false;    // to create it here (its name is already held for it) or to join it
    std::string creationId; // create: the request's id
    uint32_t order = 0;     // create: the room's place in every list
};

// Where a new room goes: RoomServer::placed.
struct ClusterPlacement {
    enum class Kind : uint8_t { Here, There, Taken, Failed };
    Kind kind = Kind::Failed;
    uint32_t order = 0;                 // Here: the room's place in every list
    std::string address, ticket;        // There: the server to send the client to, and its ticket
    std::string reason;                 // Failed
};

// Where a join by name goes: RoomServer::routed.
struct ClusterRoute {
    bool ok = false;
    std::string address, ticket;
    ErrorCode code = ErrorCode::None; // when not ok
    std::string reason;
};

class RoomCluster {
public:
    virtual ~RoomCluster() = default;

    // A room of another live server, or nullptr. Valid until the cluster is next serviced.
    virtual const RoomInfo* remoteRoom(std::string_view gameVersion, uint8_t region,
                                       std::string_view name) const = 0;
    // Every room of the other live servers in one partition (listed or not).
    virtual void remoteRooms(std::string_view gameVersion, uint8_t region,
                             std::vector<const RoomInfo*>& out) const = 0;

    // Requests; `request` names the answer. A create (its name, for this user and creation id) is
    // placed on the least loaded live server: RoomServer::placed.
    virtual void placeRoom(uint64_t request, const std::string& userId, const std::string& gameVersion,
                           uint8_t region, const std::string& name, const std::string& creationId) = 0;
    // A join of a room another server holds: RoomServer::routed.
    virtual void routeJoin(uint64_t request, const std::string& userId, const std::string& gameVersion,
                           uint8_t region, const std::string& name) = 0;
    // A Hello's ticket, checked and spent: RoomServer::ticketRedeemed.
    virtual void redeemTicket(uint64_t request, const std::string& ticket) = 0;

    // This server's rooms as they change: made, or a listed field changed; gone.
    virtual void roomChanged(const ServerRoom& room) = 0;
    virtual void roomRemoved(const ServerRoom& room) = 0;
};

} // namespace brix::net
