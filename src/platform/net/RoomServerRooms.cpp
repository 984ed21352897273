// Room membership and the replicated tables: create, join, rejoin, leave, departures and slot
// expiry, property updates with their optional condition, nickname, master hand-over, room flags.
#include "platform/net/NetLimits.h"
#include "platform/net/RoomServer.h"
#include "platform/net/WireWriter.h"

#include <algorithm>
#include <set>
#include <utility>

namespace brix::net {
namespace {

// A table the writer cannot encode counts as kMaxMessageBytes, which tableFits turns down as long
// as its byte limit is smaller than that.
size_t encodedSize(const PropertyTable& t) {
    std::vector<uint8_t> buf;
    WireWriter w(buf);
    w.table(t);
    return w.ok() ? buf.size() : kMaxMessageBytes;
}

// Checks a table that is about to be stored; the reason names the first problem.
bool tableFits(const PropertyTable& t, size_t maxKeys, size_t maxBytes, std::string& why) {
    // The key count comes first, so a table with too many keys is not encoded just to be measured.
    // Both limits are inclusive.
    if (t.size() > maxKeys) {
        why = "more than " + std::to_string(maxKeys) + " properties";
        return false;
    }
    if (t.count("")) {
        why = "empty property key";
        return false;
    }
    if (encodedSize(t) > maxBytes) {
        why = "properties exceed " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    return true;
}

// Applies a key-by-key update: a Null value removes the key.
void merge(PropertyTable& table, const PropertyTable& changes) {
    for (const auto& [k, v] : changes) {
        if (v.isNull())
            table.erase(k);
        else
            table.insert_or_assign(k, v);
    }
}

// Merging into an empty table drops the Null entries: {a: 1, b: Null} becomes {a: 1}. Stored
// tables thus hold no Nulls, and an absent key and a Null mean the same.
PropertyTable withoutNulls(const PropertyTable& t) {
    PropertyTable out;
    merge(out, t);
    return out;
}

} // namespace

void RoomServer::createFailed(Conn& c, const std::string& name, ErrorCode code, std::string reason) {
    ++stats_.refusals;
    logLine("refused to create room '" + printable(name) + "' for " + who(c) + ": " + errorCodeName(code) + ": " +
            printable(reason));
    // The reason is moved only here, after the log line has read it. The leading true marks the
    // failure as that of a create, where joinFailed sends false.
    sendTo(c.id, JoinFailed{true, code, std::move(reason)});
}

void RoomServer::joinFailed(Conn& c, const std::string& name, ErrorCode code, std::string reason) {
    ++stats_.refusals;
    logLine("refused to let " + who(c) + " into room '" + printable(name) + "': " + errorCodeName(code) + ": " +
            printable(reason));
    sendTo(c.id, JoinFailed{false, code, std::move(reason)});
}

// Returns the first problem found, or nullopt when the request may go ahead. It changes no state,
// so it can run before the ticket is spent or a room is looked up.
std::optional<std::pair<ErrorCode, std::string>> RoomServer::createRefusal(const CreateRoom& m) const {
    using R = std::pair<ErrorCode, std::string>;
    if (m.name.empty()) return R{ErrorCode::InvalidArgument, "room name is empty"};
    if (m.maxPlayers < 0 || m.maxPlayers > kMaxRoomSlots)
        return R{ErrorCode::InvalidArgument, "max players must be 0 to " + std::to_string(kMaxRoomSlots)};
    // Stated as a negated range so that a NaN, for which both comparisons are false, would be
    // refused too.
    if (!(m.rejoinSeconds >= 0 && m.rejoinSeconds <= kMaxRejoinSeconds))
        return R{ErrorCode::InvalidArgument, "rejoin time out of range"};
    if (m.lobbyKeys.size() > kMaxLobbyKeys)
        return R{ErrorCode::InvalidArgument, "more than " + std::to_string(kMaxLobbyKeys) + " lobby keys"};
    // The views point into the request's own strings, which outlive this set. insert reports false
    // for a key already seen.
    std::set<std::string_view> seen;
    for (const std::string& k : m.lobbyKeys)
        if (k.empty() || !seen.insert(k).second) return R{ErrorCode::InvalidArgument, "empty or repeated lobby key"};
    std::string why;
    // Nulls are taken out before measuring because makeRoom stores the table without them, so they
    // do not count towards the limits.
    if (!tableFits(withoutNulls(m.properties), kMaxRoomPropertyKeys, kMaxRoomPropertyBytes, why))
        return R{ErrorCode::LimitExceeded, why};
    if (!tableFits(withoutNulls(m.playerProperties), kMaxPlayerPropertyKeys, kMaxPlayerPropertyBytes, why))
        return R{ErrorCode::LimitExceeded, why};
    return std::nullopt;
}

// An empty creation id matches nothing. Otherwise a user's second create without an id would be
// taken for a repeat of the first.
bool RoomServer::sameCreation(const ServerRoom& room, const Conn& c, const CreateRoom& m) const {
    return !m.creationId.empty() && room.creationId == m.creationId && room.creator == c.userId;
}

// A create ends in one of four ways: a refusal, a return to the room this same request made
// earlier, a room made here, or a question to the cluster about where to place it.
void RoomServer::onCreateRoom(Conn& c, const CreateRoom& m) {
    if (!withinCreateRate(c)) return;
    if (c.roomId) return createFailed(c, m.name, ErrorCode::AlreadyInRoom, "already in a room");
    if (c.pending) return createFailed(c, m.name, ErrorCode::InvalidArgument, "another request is on its way");
    if (auto why = createRefusal(m)) return createFailed(c, m.name, why->first, std::move(why->second));
    // A ticket is spent on the first room request, whatever it asks.
    std::optional<ClusterTicket> ticket = std::exchange(c.ticket, std::nullopt);
    if (ticket && (!ticket->create || ticket->room != m.name || ticket->creationId != m.creationId))
        return createFailed(c, m.name, ErrorCode::NotAuthorized, "the ticket was given for another request");
    // Names are unique only within a partition, which is keyed by game version and region, so the
    // same name can exist once in each.
    Partition& p = partitionOf(c);
    if (auto it = p.roomsByName.find(m.name); it != p.roomsByName.end()) {
        ServerRoom& room = *rooms_.at(it->second);
        if (!sameCreation(room, c, m))
            return createFailed(c, m.name, ErrorCode::RoomNameTaken, "a room named '" + m.name + "' already exists");
        // The same create again (its answer was lost on the way): the creator comes back to the room.
        return enterExisting(c, room, JoinRoom{m.name, m.password, false, m.nickname, m.playerProperties}, true);
    }
    // A ticket that passed the checks carries its order number, so the room is made here without
    // asking the cluster again. A server without a cluster uses order 0.
    if (ticket) return makeRoom(c, m, ticket->order);
    if (cluster_) {
        // placeRoom is given only the names and ids, so the full request, with its properties and
        // flags, is kept on the connection.
        c.pendingCreate = m;
        cluster_->placeRoom(newRequest(c, m.name), c.userId, c.gameVersion, c.region, m.name, m.creationId);
        return;
    }
    makeRoom(c, m, 0);
}

// The request must have passed createRefusal, as nothing is checked again here. The creator
// becomes actor 1 and master, which is why the next actor number starts at 2.
void RoomServer::makeRoom(Conn& c, const CreateRoom& m, uint32_t order) {
    uint32_t id = nextRoomId_++;
    auto room = std::make_unique<ServerRoom>(id, m.name, c.gameVersion, c.region);
    room->maxPlayers = m.maxPlayers;
    room->open = m.open;
    room->visible = m.visible;
    room->cleanupOnLeave = m.cleanupOnLeave;
    room->rejoinSeconds = m.rejoinSeconds;
    room->password = m.password;
    room->lobbyKeys = m.lobbyKeys;
    room->properties = withoutNulls(m.properties);
    room->master = 1;
    room->nextActor = 2;
    room->order = order;
    room->creationId = m.creationId;
    room->creator = c.userId;
    room->addMember(ServerMember{1, c.id, c.userId, m.nickname, withoutNulls(m.playerProperties), false, 0});
    // Moving the unique_ptr into rooms_ hands over ownership but leaves the room at its address,
    // so this reference stays valid for admit.
    ServerRoom& r = *room;
    logLine("room '" + printable(m.name) + "' created by " + who(c) + " (" + printable(c.gameVersion) + "/" +
            regionToken(*regionFromCode(c.region)) + ")");
    // Both indexes are filled before admit, which stores the room id on the connection: rooms_
    // finds the room by id, roomsByName by name.
    rooms_.emplace(id, std::move(room));
    partitionOf(c).roomsByName.emplace(m.name, id);
    admit(c, r, 1, true, false);
}

// A room on this server wins. Only when the name is not found here is the cluster asked for a
// remote one, and failing that the join is refused.
void RoomServer::onJoinRoom(Conn& c, const JoinRoom& m) {
    if (c.roomId) return joinFailed(c, m.name, ErrorCode::AlreadyInRoom, "already in a room");
    if (c.pending) return joinFailed(c, m.name, ErrorCode::InvalidArgument, "another request is on its way");
    // The exchange empties the connection's ticket, so it cannot be used twice. A ticket given for
    // a create does not pass for a join, even with the right room name.
    std::optional<ClusterTicket> ticket = std::exchange(c.ticket, std::nullopt);
    if (ticket && (ticket->create || ticket->room != m.name))
        return joinFailed(c, m.name, ErrorCode::NotAuthorized, "the ticket was given for another room");
    Partition& p = partitionOf(c);
    auto it = p.roomsByName.find(m.name);
    if (it != p.roomsByName.end()) return enterExisting(c, *rooms_.at(it->second), m, false);
    // Another server's room: the client is sent there. One that came here with a ticket is not
    // sent on again.
    if (cluster_ && !ticket && cluster_->remoteRoom(c.gameVersion, c.region, m.name)) {
        // Each costs a ticket in the cluster's store: held to the lobby's pace.
        if (!withinLobbyRate(c, ClientKind::JoinRoom)) return;
        cluster_->routeJoin(newRequest(c, m.name), c.userId, c.gameVersion, c.region, m.name);
        return;
    }
    joinFailed(c, m.name, ErrorCode::RoomNotFound, "room '" + m.name + "' not found");
}

// Shared by plain joins, rejoins and repeated creates. The create flag decides which kind of
// failure the client hears and is passed on to admit. The password is checked first, so it applies
// to a returning member as well.
void RoomServer::enterExisting(Conn& c, ServerRoom& room, const JoinRoom& m, bool create) {
    auto fail = [&](ErrorCode code, std::string reason) {
        if (create) return createFailed(c, m.name, code, std::move(reason));
        joinFailed(c, m.name, code, std::move(reason));
    };
    if (!room.password.empty() && m.password != room.password)
        return fail(ErrorCode::WrongPassword, "wrong password");

    // A user has at most one slot in a room. Resuming it skips the closed, full and actor number
    // checks, because the place is already the user's. The actor number and stored properties stay
    // as they were. Only the nickname is taken from the request.
    if (ServerMember* slot = room.memberByUser(c.userId)) {
        if (!slot->inactive) return fail(ErrorCode::AlreadyJoined, "this user is already in the room");
        // The slot is still kept: resume it, whether asked as a rejoin or as a plain join.
        if (Session* s = sessionOfUser(slot->userId)) --s->keptSlots;
        // Kept slots are counted per session and for the whole server. Each change to a slot's
        // inactive flag must adjust both, or advanceTime would skip slots that are due or scan for
        // none.
        --keptSlots_;
        slot->inactive = false;
        slot->connection = c.id;
        slot->nickname = m.nickname;
        admit(c, room, slot->actor, create, true);
        return;
    }
    if (m.rejoin) return fail(ErrorCode::NoRejoinSlot, "no slot to rejoin in room '" + m.name + "'");
    if (!room.open) return fail(ErrorCode::RoomClosed, "room is closed");
    if (room.full()) return fail(ErrorCode::RoomFull, "room is full");
    // Actor numbers are not reused within a room, so a long-lived one can run out even when it has
    // free places.
    if (room.nextActor > kMaxActor) return fail(ErrorCode::LimitExceeded, "room has used up its actor numbers");
    PropertyTable playerProps = withoutNulls(m.playerProperties);
    std::string why;
    if (!tableFits(playerProps, kMaxPlayerPropertyKeys, kMaxPlayerPropertyBytes, why))
        return fail(ErrorCode::LimitExceeded, why);
    int32_t actor = room.nextActor++;
    room.addMember(ServerMember{actor, c.id, c.userId, m.nickname, std::move(playerProps), false, 0});
    admit(c, room, actor, create, false);
}

// The member must already be in the room, added or resumed, before this runs. The newcomer gets
// the room's state, then the replay, and only then do the others hear of it.
void RoomServer::admit(Conn& c, ServerRoom& room, int32_t actor, bool created, bool rejoined) {
    logLine(who(c) + (rejoined ? " rejoined room '" : " joined room '") + printable(room.name()) +
            "' as actor " + std::to_string(actor));
    leaveLobby(c);
    c.roomId = room.id();
    c.actor = actor;

    RoomJoined j;
    j.created = created;
    j.rejoined = rejoined;
    j.name = room.name();
    j.maxPlayers = room.maxPlayers;
    j.open = room.open;
    j.visible = room.visible;
    j.locked = !room.password.empty();
    j.cleanupOnLeave = room.cleanupOnLeave;
    j.rejoinSeconds = room.rejoinSeconds;
    j.lobbyKeys = room.lobbyKeys;
    j.properties = room.properties;
    // The list includes the newcomer itself and the inactive members whose slots are kept.
    for (const ServerMember& m : room.members())
        j.members.push_back(MemberInfo{m.actor, m.nickname, m.inactive, m.properties});
    j.masterActor = room.master;
    j.localActor = actor;
    j.usedViewIds = room.usedViewIds();
    j.serverTime = now_;
    // The snapshot is sent ahead of the replayed spawns and calls, so the client has the room and
    // its members before objects that refer to them.
    sendTo(c.id, j);
    // The late joiner's catch-up: every spawn and buffered call, in the order the room saw them.
    for (const ReplayEntry& e : room.replay())
        sendBytes(c.id, e.bytes);

    // The newcomer is left out of this broadcast, since it found itself in the snapshot's member
    // list.
    const ServerMember* me = room.member(actor);
    broadcast(room, PlayerEntered{MemberInfo{actor, me->nickname, false, me->properties}, rejoined}, actor);
    markDirty(room);
}

void RoomServer::onLeaveRoom(Conn& c, const LeaveRoom& m) {
    ServerRoom* room = roomOf(c);
    if (!room) {
        refuse(c, ClientKind::LeaveRoom, ErrorCode::NotInRoom, "not in a room");
        return;
    }
    // A departure that empties the room deletes it, so `room` must not be used after this call.
    departRoom(c, m.becomeInactive);
    sendTo(c.id, LeftRoom{});
}

// Serves both a departure and the expiry of a kept slot. With keepSlot the member stays listed as
// inactive and its objects remain. Otherwise it is removed, along with its objects and buffered
// calls if the room cleans up. An unknown actor is ignored.
void RoomServer::departMember(ServerRoom& room, int32_t actor, bool keepSlot) {
    ServerMember* m = room.member(actor);
    if (!m) return;
    logLine("actor " + std::to_string(actor) + " (" + m->userId + ") left room '" + printable(room.name()) +
            "'" + (keepSlot ? ", its slot kept" : ""));
    if (keepSlot) {
        m->inactive = true;
        m->connection = 0;
        m->inactiveSince = now_;
        if (Session* s = sessionOfUser(m->userId)) ++s->keptSlots;
        ++keptSlots_;
        broadcast(room, PlayerLeft{actor, true}, 0);
    } else {
        // An expired slot gives back its counts here, while m is still valid: removeMember takes
        // the entry away.
        if (m->inactive) {
            if (Session* s = sessionOfUser(m->userId)) --s->keptSlots;
            --keptSlots_;
        }
        room.removeMember(actor);
        // Objects go before the PlayerLeft message, so clients hear of each destroyed object while
        // its owner is still known to them.
        if (room.cleanupOnLeave) {
            for (int32_t id : room.objectsOwnedBy(actor)) {
                room.removeObject(id);
                broadcast(room, Destroyed{id}, 0);
            }
            room.removeBufferedCallsOf(actor);
        }
        // A member that was already listed as inactive is now gone for good: say so again.
        broadcast(room, PlayerLeft{actor, false}, 0);
    }
    // Inactive slots do not keep a room alive: once the last active member is gone the room closes
    // and their slots are lost. removeRoom destroys the room, so nothing may touch it afterwards.
    if (room.activeCount() == 0) {
        removeRoom(room);
        return;
    }
    // This comes after the empty check, so there is an active member left to take over. A master
    // whose slot is merely kept loses the role too, as the master has to be reachable.
    if (room.master == actor) {
        room.master = room.lowestActive();
        broadcast(room, MasterChanged{room.master}, 0);
    }
    markDirty(room);
}

// Destroys the object behind the reference it is given. The id is copied first, and whatever needs
// the room's name, members or partition has to run before the erase at the end.
void RoomServer::removeRoom(ServerRoom& room) {
    uint32_t id = room.id();
    logLine("room '" + printable(room.name()) + "' closed");
    markDirty(room);
    // Connections still pointing at the room (none when it is emptied by departures) are released.
    for (const ServerMember& m : room.members()) {
        auto c = conns_.find(m.connection);
        if (!m.inactive && c != conns_.end()) {
            c->second.roomId = 0;
            c->second.actor = 0;
        }
        // Slots that vanish with the room must leave the counts as well, or keptSlots_ would not
        // return to 0 and advanceTime would go on scanning for nothing.
        if (m.inactive) {
            if (Session* s = sessionOfUser(m.userId)) --s->keptSlots;
            --keptSlots_;
        }
    }
    partitions_[PartitionKey(room.gameVersion(), room.region())].roomsByName.erase(room.name());
    if (cluster_) cluster_->roomRemoved(room);
    rooms_.erase(id);
}

// The clock is set first because the expiry work below stamps and compares with now_. Sessions are
// swept at most once per second of that clock.
void RoomServer::advanceTime(double now) {
    now_ = now;
    if (now_ >= nextSessionSweep_) {
        expireSessions();
        nextSessionSweep_ = now_ + 1.0;
    }
    // With no kept slot anywhere, the walk through rooms and members is skipped.
    if (keptSlots_ == 0) return;
    // Expired slots are collected first and removed afterwards, since departMember changes the
    // member list and can erase the room being walked. With rejoinSeconds 30, a slot inactive
    // since 100 goes on the first call at 130 or later.
    std::vector<std::pair<uint32_t, int32_t>> expired;
    for (const auto& [id, room] : rooms_)
        for (const ServerMember& m : room->members())
            if (m.inactive && now_ - m.inactiveSince >= room->rejoinSeconds)
                expired.emplace_back(id, m.actor);
    for (const auto& [id, actor] : expired) {
        // The room is looked up anew by its id for each entry, and one that has closed in the
        // meantime is skipped.
        auto it = rooms_.find(id);
        if (it != rooms_.end()) departMember(*it->second, actor, false);
    }
}

// Actor 0 means the room's own table, which any member may write. A player's table may be written
// only by that player. The update is checked as a whole and then applied as a whole, so a refusal
// changes nothing.
void RoomServer::onSetProperties(Conn& c, const SetProperties& m) {
    ServerRoom* room = roomOf(c);
    if (!room) {
        refuse(c, ClientKind::SetProperties, ErrorCode::NotInRoom, "not in a room", int32_t(m.requestId));
        return;
    }
    PropertyTable* table = nullptr;
    size_t maxKeys = kMaxRoomPropertyKeys, maxBytes = kMaxRoomPropertyBytes;
    if (m.actor == 0) {
        table = &room->properties;
    } else if (ServerMember* target = room->member(m.actor)) {
        table = &target->properties;
        maxKeys = kMaxPlayerPropertyKeys;
        maxBytes = kMaxPlayerPropertyBytes;
    }
    auto refuseWith = [&](ErrorCode code, std::string reason) {
        ++stats_.refusals;
        PropertiesRefused r{m.actor, m.requestId, code, std::move(reason), {}};
        if (table) {
            // The sender's copy must end equal to ours: report our value of every key it touched.
            for (const PropertyTable* keys : {&m.properties, &m.expected})
                for (const auto& [k, v] : *keys) {
                    auto it = table->find(k);
                    // An empty Value stands for a key we do not have, telling the sender to drop
                    // it from its copy.
                    r.current.insert_or_assign(k, it == table->end() ? Value() : it->second);
                }
        }
        sendTo(c.id, r);
    };
    if (!table) return refuseWith(ErrorCode::UnknownPlayer, "no such player");
    if (m.actor != 0 && m.actor != c.actor)
        return refuseWith(ErrorCode::NotAuthorized, "cannot write another player's properties");
    if (m.properties.empty()) return refuseWith(ErrorCode::InvalidArgument, "no properties given");
    // The limits apply to the result, not to the update, so the merge is tried on a copy. A table
    // at its key limit can still take an update that removes one key and adds another.
    PropertyTable merged = *table;
    merge(merged, m.properties);
    std::string why;
    if (!tableFits(merged, maxKeys, maxBytes, why)) return refuseWith(ErrorCode::LimitExceeded, why);
    if (m.hasExpected) {
        // Expected values are compared with the table as it was before this update, and a Null
        // expects the key to be absent. If the table has a = 5 and the sender expects a = 1,
        // nothing is written and the reply carries a = 5.
        for (const auto& [k, expected] : m.expected) {
            auto it = table->find(k);
            // The conditional yields a temporary in both cases, and binding it to a const
            // reference keeps it alive until the end of the loop body.
            const Value& current = it == table->end() ? Value() : it->second;
            if (!(current == expected))
                return refuseWith(ErrorCode::ConditionFailed, "expected value of '" + k + "' differs");
        }
    }
    *table = std::move(merged);
    // Members get the changes rather than the merged table, with Nulls left in so that they remove
    // the same keys. The sender is included and can recognise its request by the id.
    broadcast(*room, PropertiesChanged{m.actor, c.actor, m.requestId, m.properties}, 0);
    // Only a change to one of the room's lobby keys marks the room dirty, and one hit is enough.
    if (m.actor == 0)
        for (const auto& [k, v] : m.properties)
            if (std::find(room->lobbyKeys.begin(), room->lobbyKeys.end(), k) != room->lobbyKeys.end()) {
                markDirty(*room);
                break;
            }
}

void RoomServer::onSetNickname(Conn& c, const SetNickname& m) {
    ServerRoom* room = roomOf(c);
    if (!room) {
        refuse(c, ClientKind::SetNickname, ErrorCode::NotInRoom, "not in a room");
        return;
    }
    // The member is used unchecked: a connection that has a room also has a slot in it under
    // c.actor. The sender is left out of the broadcast below.
    room->member(c.actor)->nickname = m.nickname;
    broadcast(*room, NicknameChanged{c.actor, m.nickname}, c.actor);
}

void RoomServer::onSetMaster(Conn& c, const SetMaster& m) {
    ServerRoom* room = roomOf(c);
    if (!room) return refuse(c, ClientKind::SetMaster, ErrorCode::NotInRoom, "not in a room", m.actor);
    if (room->master != c.actor)
        return refuse(c, ClientKind::SetMaster, ErrorCode::NotMaster, "only the master client can hand over",
                      m.actor);
    // An inactive slot cannot become master, because calls to the master client go straight to its
    // connection.
    if (!room->isActive(m.actor))
        return refuse(c, ClientKind::SetMaster, ErrorCode::UnknownPlayer, "no such active player", m.actor);
    // Handing over to oneself passes the checks but changes nothing, so nobody is told.
    if (room->master == m.actor) return;
    room->master = m.actor;
    broadcast(*room, MasterChanged{m.actor}, 0);
}

void RoomServer::onSetRoomFlags(Conn& c, const SetRoomFlags& m) {
    ServerRoom* room = roomOf(c);
    if (!room) return refuse(c, ClientKind::SetRoomFlags, ErrorCode::NotInRoom, "not in a room");
    if (room->master != c.actor)
        return refuse(c, ClientKind::SetRoomFlags, ErrorCode::NotMaster,
                      "only the master client can open, close, hide or resize the room");
    // The value is looked at only when its mask bit is set, and before any flag is written, so a
    // refused request does not change some flags and leave others.
    if ((m.mask & SetRoomFlags::MaxPlayers) && (m.maxPlayers < 0 || m.maxPlayers > kMaxRoomSlots))
        return refuse(c, ClientKind::SetRoomFlags, ErrorCode::InvalidArgument,
                      "max players must be 0 to " + std::to_string(kMaxRoomSlots));
    if (m.mask & SetRoomFlags::Open) room->open = m.open;
    if (m.mask & SetRoomFlags::Visible) room->visible = m.visible;
    // Lowering the limit below the current number of players removes nobody here. The message
    // below carries all three values, including those the mask left alone.
    if (m.mask & SetRoomFlags::MaxPlayers) room->maxPlayers = m.maxPlayers;
    broadcast(*room, RoomFlagsChanged{room->open, room->visible, room->maxPlayers}, 0);
    markDirty(*room);
}

} // namespace brix::net
