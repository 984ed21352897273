// The hello and the identity it gives, and what the server does as one of a cluster: the answers of
// the cluster to its placements, routes and tickets, and the rooms of the other servers in its lists.
#include "platform/net/NetLimits.h"
#include "platform/net/RoomServer.h"
#include "platform/net/SecureRandom.h"
#include "platform/net/ServerOutput.h"

namespace brix::net {

// Ends in a refusal, in greet() at once, or in a wait for the cluster, after which
// ticketRedeemed() calls greet(). During that wait greeted is still false, so the pending test is
// what turns away a second hello.
void RoomServer::onHello(Conn& c, const Hello& m) {
    if (c.greeted || c.pending) {
        refuse(c, ClientKind::Hello, ErrorCode::ProtocolError, "hello sent twice");
        return;
    }
    if (m.protocol != kProtocolVersion) {
        refuse(c, ClientKind::Hello, ErrorCode::UnsupportedProtocol,
               "protocol " + std::to_string(m.protocol) + " not supported, expected " +
                   std::to_string(kProtocolVersion));
        out_.close(c.id);
        return;
    }
    if (!regionFromCode(m.region)) {
        refuse(c, ClientKind::Hello, ErrorCode::InvalidRegion,
               "unknown region code " + std::to_string(m.region));
        out_.close(c.id);
        return;
    }
    // Stored before the ticket branch because ticketRedeemed() compares the ticket with these two
    // fields, and partitionOf() builds its key from them.
    c.gameVersion = m.gameVersion;
    c.region = m.region;
    if (!m.ticket.empty()) {
        if (!cluster_) {
            refuse(c, ClientKind::Hello, ErrorCode::NotAuthorized, "this server takes no tickets");
            out_.close(c.id);
            return;
        }
        cluster_->redeemTicket(newRequest(c, {}), m.ticket);
        return;
    }
    // An unknown or wrongly sized token is no error: it is passed on as empty, and the client is
    // welcomed under a new identity.
    bool known = m.sessionToken.size() == kMaxSessionTokenBytes && sessions_.count(m.sessionToken);
    greet(c, known ? m.sessionToken : std::string(), {});
}

// A non-empty token must already be a key of sessions_, since at() throws otherwise. Tokens taken
// from tokenOfUser_ meet this only while both maps hold the same sessions.
void RoomServer::greet(Conn& c, std::string token, const std::string& userId) {
    if (token.empty() && !userId.empty()) {
        auto t = tokenOfUser_.find(userId);
        if (t != tokenOfUser_.end()) token = t->second;
    }
    if (!token.empty()) {
        // The identity goes on here; a connection still holding it (a link that has not timed
        // out yet) is dropped as lost, so its slot is kept for this one to resume.
        Session& s = sessions_.at(token);
        ConnectionId old = s.live;
        // Session s is read again after connectionClosed(), so that call must leave this entry in
        // sessions_: a reference into an unordered_map survives a rehash but not the erasure of
        // its element.
        if (old && old != c.id && conns_.count(old)) {
            connectionClosed(old, true);
            out_.close(old);
        }
        c.token = token;
        c.userId = s.userId;
    } else {
        // Drawn again while taken: emplace() below keeps an existing entry, so a repeated token
        // would put this connection on another user's session.
        do {
            c.token = secureRandomHex(kSessionTokenRandomBytes);
        } while (sessions_.count(c.token));
        if (!userId.empty()) {
            c.userId = userId;
        } else {
            do {
                c.userId = "u" + secureRandomHex(8);
            } while (tokenOfUser_.count(c.userId));
        }
        // The two maps are filled together, so a user id leads to its token and the token back to
        // the user. The live field starts at 0 and is set just below, for new and continued
        // sessions alike.
        sessions_.emplace(c.token, Session{c.userId, 0, 0, now_});
        tokenOfUser_.emplace(c.userId, c.token);
    }
    sessions_.at(c.token).live = c.id;
    c.greeted = true;
    sendTo(c.id, Welcome{c.id, c.userId, c.token, now_});
}

// Connection 5 with counter 7 gives 5 * 2^32 + 7 = 21474836487; answered() shifts right by 32 to
// get 5 back. A second call before the answer replaces pending, and the earlier answer is then
// dropped.
uint64_t RoomServer::newRequest(Conn& c, const std::string& room) {
    // The connection's id rides in the request, so an answer finds it without an index.
    c.pending = uint64_t(c.id) << 32 | nextRequest_++;
    // After 4294967295 the counter wraps to 0 and is moved on to 1, so no request equals 0, the
    // value that means nothing is pending.
    if (nextRequest_ == 0) nextRequest_ = 1;
    c.pendingRoom = room;
    return c.pending;
}

// Accepts an answer once: pending is cleared here, so a duplicate or outdated answer yields null.
// The other pending fields are left for the caller to read.
RoomServer::Conn* RoomServer::answered(uint64_t request) {
    auto it = conns_.find(ConnectionId(request >> 32));
    if (it == conns_.end() || it->second.kicked || it->second.pending != request || request == 0) return nullptr;
    it->second.pending = 0;
    return &it->second;
}

void RoomServer::ticketRedeemed(uint64_t request, const std::optional<ClusterTicket>& ticket) {
    Conn* c = answered(request);
    if (!c) return;
    if (!ticket || ticket->gameVersion != c->gameVersion || ticket->region != c->region ||
        ticket->userId.empty() || ticket->userId.size() > kMaxUserIdBytes) {
        refuse(*c, ClientKind::Hello, ErrorCode::NotAuthorized,
               "the ticket is unknown, spent, expired or for another server");
        out_.close(c->id);
        return;
    }
    c->ticket = *ticket;
    // The empty token makes greet() search by user id: a user with a session here continues it,
    // and otherwise a new token is made for the ticket's user id.
    greet(*c, {}, ticket->userId);
    logLine(who(*c) + " came with a ticket to " + (ticket->create ? "create" : "join") + " room '" +
            printable(ticket->room) + "'");
}

void RoomServer::placed(uint64_t request, const ClusterPlacement& placement) {
    Conn* c = answered(request);
    if (!c || !c->pendingCreate) return;
    // Moving out of an optional leaves it engaged, so the reset is needed for a later answer not
    // to find an emptied create.
    CreateRoom m = std::move(*c->pendingCreate);
    c->pendingCreate.reset();
    switch (placement.kind) {
    case ClusterPlacement::Kind::Here: {
        // Held for this server now; a room made here meanwhile (while the cluster was out of
        // reach) may still have taken the name.
        Partition& p = partitionOf(*c);
        if (auto it = p.roomsByName.find(m.name); it != p.roomsByName.end()) {
            ServerRoom& room = *rooms_.at(it->second);
            if (!sameCreation(room, *c, m))
                return createFailed(*c, m.name, ErrorCode::RoomNameTaken,
                                    "a room named '" + m.name + "' already exists");
            // A repeated create enters as a join built from the create's own password, nickname
            // and properties, with the create flag set.
            return enterExisting(*c, room, JoinRoom{m.name, m.password, false, m.nickname, m.playerProperties},
                                 true);
        }
        return makeRoom(*c, m, placement.order);
    }
    case ClusterPlacement::Kind::There:
        return redirect(*c, placement.address, placement.ticket, "to create room '" + printable(m.name) + "'");
    case ClusterPlacement::Kind::Taken:
        return createFailed(*c, m.name, ErrorCode::RoomNameTaken, "a room named '" + m.name + "' already exists");
    case ClusterPlacement::Kind::Failed:
        return createFailed(*c, m.name, ErrorCode::Unavailable, placement.reason);
    }
}

void RoomServer::routed(uint64_t request, const ClusterRoute& route) {
    Conn* c = answered(request);
    if (!c) return;
    // The name is still in pendingRoom, as answered() clears only the request number.
    if (!route.ok) return joinFailed(*c, c->pendingRoom, route.code, route.reason);
    redirect(*c, route.address, route.ticket, "to join room '" + printable(c->pendingRoom) + "'");
}

// The connection stays open here, and the log line names the address but leaves out the ticket.
void RoomServer::redirect(Conn& c, const std::string& address, const std::string& ticket,
                          const std::string& what) {
    logLine(who(c) + " sent to " + printable(address) + " " + what);
    sendTo(c.id, Redirect{address, ticket});
}

void RoomServer::remoteRoomChanged(std::string_view gameVersion, uint8_t region, const std::string& name) {
    // A partition nobody is in needs no telling: a lobby joined later gets the whole list.
    auto p = partitions_.find(PartitionKey(std::string(gameVersion), region));
    // Names are kept in a set, so several changes to one room before a flush count as one.
    if (p != partitions_.end()) p->second.dirty.insert(name);
}

// A room here hides a remote one of the same name even when it is not listed: the result is then
// false without asking the cluster. On false, out is left untouched.
bool RoomServer::listedEntry(const PartitionKey& key, const Partition& p, const std::string& name,
                             RoomInfo& out) const {
    if (auto r = p.roomsByName.find(name); r != p.roomsByName.end()) {
        const ServerRoom& room = *rooms_.at(r->second);
        if (!listed(room)) return false;
        out = room.info();
        return true;
    }
    const RoomInfo* remote = cluster_ ? cluster_->remoteRoom(key.first, key.second, name) : nullptr;
    if (!remote || !listed(*remote)) return false;
    out = *remote;
    return true;
}

} // namespace brix::net
