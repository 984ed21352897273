// Room requests, the local copy of the room and player tables, nickname, master hand-over, and the
// handling of the room's membership and table messages.
#include "platform/net/NetLimits.h"
#include "platform/net/RoomClient.h"
#include "platform/net/SecureRandom.h"
#include "platform/net/WireWriter.h"

#include <algorithm>

namespace brix::net {
namespace {

// Cuts a UTF-8 string to at most maxBytes without splitting a character.
std::string capUtf8(std::string_view s, size_t maxBytes) {
    if (s.size() <= maxBytes) return std::string(s);
    // s[n] is the first byte to be cut off. While it continues a character, the cut moves back to
    // that character's start: "aé" is 61 C3 A9, so a limit of 2 moves from A9 to C3 and leaves
    // "a".
    size_t n = maxBytes;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    return std::string(s.substr(0, n));
}

// Keys with null values are listed too, so an event built from this also names the properties a
// change removed.
std::vector<std::string> keysOf(const PropertyTable& t) {
    std::vector<std::string> keys;
    keys.reserve(t.size());
    for (const auto& [k, v] : t)
        keys.push_back(k);
    return keys;
}

} // namespace

bool RoomClient::joinLobby() {
    // Asking again while in the lobby or on the way there counts as success and sends nothing.
    if (state_ == ClientState::JoinedLobby || state_ == ClientState::JoiningLobby) return true;
    if (state_ != ClientState::ConnectedToMaster)
        return fail(std::string("cannot join the lobby while ") + clientStateName(state_));
    if (!sendMessage(JoinLobby{})) return false;
    state_ = ClientState::JoiningLobby;
    return true;
}

bool RoomClient::leaveLobby() {
    if (state_ != ClientState::JoinedLobby) return fail("not in the lobby");
    // The state is not touched here; the server answers the request with LeftLobby.
    return sendMessage(LeaveLobby{});
}

// False from the moment a room request is sent, as the state is then Joining. That keeps one
// request under way at a time, which request_ relies on since it holds just one.
bool RoomClient::canRequestRoom() const {
    return state_ == ClientState::ConnectedToMaster || state_ == ClientState::JoinedLobby;
}

bool RoomClient::createRoom(std::string_view name, const RoomOptions& options) {
    if (!canRequestRoom()) return fail(std::string("cannot create a room while ") + clientStateName(state_));
    if (name.empty()) return fail("room name is empty");
    if (name.size() > kMaxRoomNameBytes) return fail("room name longer than 100 bytes");
    if (options.password.size() > kMaxPasswordBytes) return fail("password longer than 64 bytes");
    // Zero passes the check and means no limit of the room's own; kMaxRoomSlots still applies.
    if (options.maxPlayers < 0 || options.maxPlayers > kMaxRoomSlots) return fail("max players out of range");
    CreateRoom m;
    m.name = std::string(name);
    m.maxPlayers = options.maxPlayers;
    m.open = options.open;
    m.visible = options.visible;
    m.cleanupOnLeave = options.cleanupOnLeave;
    m.rejoinSeconds = options.rejoinSeconds;
    m.lobbyKeys = options.lobbyKeys;
    m.properties = options.properties;
    m.password = options.password;
    m.nickname = nickname_;
    m.playerProperties = localProps_;
    // Halved because a random byte is written as two hex digits. The id is drawn once and kept
    // with the request, so a create sent again after a redirect still carries the same id.
    m.creationId = secureRandomHex(kMaxCreationIdBytes / 2);
    return sendRoomRequest(std::move(m));
}

bool RoomClient::joinRoom(std::string_view name, std::string_view password) {
    return requestJoin(name, password, false);
}

bool RoomClient::rejoinRoom(std::string_view name, std::string_view password) {
    return requestJoin(name, password, true);
}

bool RoomClient::requestJoin(std::string_view name, std::string_view password, bool rejoin) {
    if (!canRequestRoom()) return fail(std::string("cannot join a room while ") + clientStateName(state_));
    if (name.empty() || name.size() > kMaxRoomNameBytes) return fail("room name is empty or too long");
    if (password.size() > kMaxPasswordBytes) return fail("password longer than 64 bytes");
    return sendRoomRequest(
        JoinRoom{std::string(name), std::string(password), rejoin, nickname_, localProps_});
}

// Sends a create or join and keeps a copy in request_, which redirected() sends again to the
// server that a redirect leads to. If sending fails, neither the state nor an earlier record
// changes.
bool RoomClient::sendRoomRequest(ClientMessage m) {
    bool inLobby = state_ == ClientState::JoinedLobby;
    if (!sendMessage(m)) return false;
    // Where the client stood before the request, so that a failed redirect can put it back in the
    // lobby state or the connected one.
    wasInLobby_ = inLobby;
    lobbyAfterRedirect_ = false;
    request_ = std::move(m);
    state_ = ClientState::Joining;
    return true;
}

bool RoomClient::leaveRoom(bool becomeInactive) {
    if (!inRoom()) return fail("not in a room");
    if (!sendMessage(LeaveRoom{becomeInactive})) return false;
    // room_ stays in place for now; teardownRoom() is what drops it and tells the host about its
    // objects.
    state_ = ClientState::Leaving;
    return true;
}

bool RoomClient::setRoomOpen(bool open) {
    if (!isMasterClient()) return fail("only the master client can open or close the room");
    // The first value names the one flag being changed; the places of the others are filled but
    // not meant. The local room is not changed here: RoomFlagsChanged brings the new values.
    return sendMessage(SetRoomFlags{SetRoomFlags::Open, open, true, 0});
}

bool RoomClient::setRoomVisible(bool visible) {
    if (!isMasterClient()) return fail("only the master client can show or hide the room");
    return sendMessage(SetRoomFlags{SetRoomFlags::Visible, true, visible, 0});
}

bool RoomClient::setMaxPlayers(int maxPlayers) {
    if (!isMasterClient()) return fail("only the master client can change the room's size");
    if (maxPlayers < 0 || maxPlayers > kMaxRoomSlots) return fail("max players out of range");
    return sendMessage(SetRoomFlags{SetRoomFlags::MaxPlayers, true, true, maxPlayers});
}

// Asks for room_ and not for inRoom(), so the member's table is still the one returned while the
// room is being left. The reference points into the room or into localProps_, so do not keep it
// across a membership change or teardownRoom().
const PropertyTable& RoomClient::localPlayerProperties() const {
    if (room_)
        if (const RoomMember* me = room_->member(room_->local_)) return me->properties;
    return localProps_;
}

PlayerRef RoomClient::localPlayer() const {
    return inRoom() ? room_->local_ : PlayerRef{};
}

void RoomClient::setNickname(std::string_view name) {
    // Cut before it is stored, so the member entry, the message sent now and the next join request
    // all carry the same name.
    nickname_ = capUtf8(name, kMaxNicknameBytes);
    if (!inRoom()) return;
    if (RoomMember* me = room_->memberMutable(room_->local_.actor)) me->nickname = nickname_;
    sendMessage(SetNickname{nickname_});
}

// False outside a room, so the setters restricted to the master need no room check before they ask
// this.
bool RoomClient::isMasterClient() const {
    return inRoom() && room_->master_ == room_->local_;
}

PlayerRef RoomClient::masterClient() const {
    return inRoom() ? room_->master_ : PlayerRef{};
}

bool RoomClient::setMasterClient(PlayerRef player) {
    if (!inRoom()) return fail("not in a room");
    if (!isMasterClient()) return fail("only the master client can hand over");
    const RoomMember* m = room_->member(player);
    if (!m || m->inactive) return fail("no such active player");
    // master_ keeps its value until MasterChanged arrives, so this client goes on acting as master
    // in the meantime.
    return sendMessage(SetMaster{player.actor});
}

const RoomMember* RoomClient::player(PlayerRef p) const {
    return inRoom() ? room_->member(p) : nullptr;
}

// Merges changes into a table: a null value removes its key, and keys that are not mentioned stay.
// {a:1, b:2} changed by {b:null, c:3} becomes {a:1, c:3}.
void RoomClient::applyLocal(PropertyTable& table, const PropertyTable& changes) {
    for (const auto& [k, v] : changes) {
        if (v.isNull())
            table.erase(k);
        else
            table.insert_or_assign(k, v);
    }
}

bool RoomClient::checkProperties(const PropertyTable& props, const std::optional<PropertyTable>& expected) {
    if (props.empty()) return fail("no properties given");
    // The condition's keys have to meet the same limits as the written ones. An absent condition
    // becomes a null pointer and is passed over; an empty one is accepted.
    for (const PropertyTable* t : {&props, expected ? &*expected : nullptr}) {
        if (!t) continue;
        for (const auto& [k, v] : *t)
            if (k.empty() || k.size() > kMaxKeyBytes)
                return fail("property key empty or longer than 64 bytes");
    }
    return true;
}

bool RoomClient::setRoomProperties(const PropertyTable& props, std::optional<PropertyTable> expected) {
    if (!inRoom()) return fail("not in a room");
    if (!checkProperties(props, expected)) return false;
    bool conditional = expected.has_value();
    if (!sendMessage(
            SetProperties{nextRequestId_++, 0, props, conditional, expected.value_or(PropertyTable{})}))
        return false;
    // An unconditional write shows locally at once, and onPropertiesRefused() corrects it if the
    // server says no. A conditional one may well fail, so it waits for the server's
    // PropertiesChanged.
    if (!conditional) applyLocal(room_->properties_, props);
    return true;
}

bool RoomClient::setPlayerProperties(PlayerRef player, const PropertyTable& props,
                                     std::optional<PropertyTable> expected) {
    if (!checkProperties(props, expected)) return false;
    if (!inRoom()) {
        // Before joining, the table is only kept here and sent with the join request.
        if (player.valid()) return fail("not in a room");
        if (expected) return fail("a condition needs a room");
        // Encoded into a throwaway buffer, so that a value the wire format cannot carry is refused
        // now and not when a later join request includes the table.
        std::vector<uint8_t> probe;
        WireWriter w(probe);
        w.table(props);
        if (!w.ok()) return fail("cannot encode the properties: " + w.error());
        applyLocal(localProps_, props);
        return true;
    }
    if (player != room_->local_) return fail("only the local player's properties can be written");
    bool conditional = expected.has_value();
    if (!sendMessage(SetProperties{nextRequestId_++, player.actor, props, conditional,
                                   expected.value_or(PropertyTable{})}))
        return false;
    if (!conditional) {
        applyLocal(room_->memberMutable(player.actor)->properties, props);
    }
    return true;
}

// Moves a pending create or join to another server: connect there, say Hello with the admission
// from the redirect, and let redirected() repeat the request. Needs request_ to be set, as it is
// read on the first line.
void RoomClient::followRedirect(const Redirect& m) {
    bool create = std::holds_alternative<CreateRoom>(*request_);
    if (offline_ || !online_ || !online_->redirect(m.address)) {
        // The move failed, so the request is given up and the client returns to the state it asked
        // from, with an event matching the kind of request.
        request_.reset();
        state_ = wasInLobby_ ? ClientState::JoinedLobby : ClientState::ConnectedToMaster;
        NetEvent e{create ? NetEventKind::CreateRoomFailed : NetEventKind::JoinRoomFailed};
        e.code = ErrorCode::Unavailable;
        e.reason = "cannot go to the room's server " + printable(m.address);
        emit(e);
        return;
    }
    redirecting_ = true;
    // Gathered with "or" because a second redirect may follow the first: by then wasInLobby_ has
    // been cleared, and the lobby would be forgotten without this.
    lobbyAfterRedirect_ = lobbyAfterRedirect_ || wasInLobby_;
    wasInLobby_ = false;
    connectionId_ = 0;
    helloSentAt_ = now_;
    sendMessage(
        Hello{kProtocolVersion, gameVersion_, static_cast<uint8_t>(region_), std::string(), m.admission});
}

void RoomClient::redirected(const Welcome& m, double receivedAt) {
    redirecting_ = false;
    connectionId_ = m.connectionId;
    userId_ = m.userId;
    sessionToken_ = m.sessionToken;
    // The time between the Hello and its answer gives a sample of the new server's clock, whose
    // time need not agree with the last server's.
    timeSample(helloSentAt_, m.serverTime, receivedAt);
    nextPingAt_ = now_ + settings_.pingInterval;
    // The request stays in request_ after this, as the new server may redirect as well;
    // enterRoom() clears it.
    if (request_) sendMessage(*request_);
}

void RoomClient::enterRoom(const RoomJoined& m) {
    request_.reset();
    auto room = std::make_unique<ClientRoom>();
    room->name_ = m.name;
    room->maxPlayers_ = m.maxPlayers;
    room->open_ = m.open;
    room->visible_ = m.visible;
    room->locked_ = m.locked;
    room->cleanupOnLeave_ = m.cleanupOnLeave;
    room->rejoinSeconds_ = m.rejoinSeconds;
    room->offline_ = offline_;
    room->lobbyKeys_ = m.lobbyKeys;
    room->properties_ = m.properties;
    // Later arrivals are placed by binary search on the actor number, so this list has to come in
    // ascending order.
    for (const MemberInfo& mi : m.members)
        room->members_.push_back(RoomMember{PlayerRef{mi.actor}, mi.nickname, mi.properties, mi.inactive,
                                            mi.actor == m.localActor});
    room->master_ = PlayerRef{m.masterActor};
    room->local_ = PlayerRef{m.localActor};
    // The object table is still empty at this point, so ids already used in the room are recorded
    // apart from it.
    room->reserved_.insert(m.usedViewIds.begin(), m.usedViewIds.end());
    room_ = std::move(room);
    state_ = ClientState::Joined;
    streamStart_ = now_;
    streamTicks_ = 0;
    // Due at once, so others get this client's first states without waiting an interval, unlike
    // after setSendRate().
    nextStreamAt_ = now_;
    lastSeqFrom_.clear();
    if (m.created) emit(NetEvent{NetEventKind::CreatedRoom});
    NetEvent e{NetEventKind::JoinedRoom};
    e.rejoined = m.rejoined;
    emit(e);
}

void RoomClient::teardownRoom() {
    if (!room_) return;
    // Detach first: a host reacting to the destruction must not see the room any more.
    std::unique_ptr<ClientRoom> room = std::move(room_);
    // The table the member had goes with the next join request.
    if (const RoomMember* me = room->member(room->local_)) localProps_ = me->properties;
    // The walk goes over a table held by the local pointer alone, so whatever the host does in
    // answer cannot change it. Objects go in reverse table order.
    if (host_)
        for (auto it = room->objects_.rbegin(); it != room->objects_.rend(); ++it)
            host_->destroyObject(it->first);
    lastSeqFrom_.clear();
}

void RoomClient::onRoomList(const RoomListUpdate& m) {
    // The server splits a long list into several messages and sets reset on the first; the rest
    // add to what that one began.
    if (m.reset) roomList_.clear();
    for (const std::string& name : m.removed)
        std::erase_if(roomList_, [&](const RoomInfo& r) { return r.name == name; });
    for (const RoomInfo& info : m.rooms) {
        auto same =
            std::find_if(roomList_.begin(), roomList_.end(), [&](auto& r) { return r.name == info.name; });
        if (same != roomList_.end()) {
            // The order number tells rooms of one name apart. The same number is the same room,
            // updated where it stands; another number is a new room, which has to move to its own
            // place.
            if (same->order == info.order) {
                *same = info;
                continue;
            }
            roomList_.erase(same); // a new room under an old name
        }
        // The list stays sorted by order number: among 3, 5 and 9, a room with 7 goes in before
        // the 9.
        auto at = std::lower_bound(roomList_.begin(), roomList_.end(), info.order,
                                   [](const RoomInfo& r, uint32_t order) { return r.order < order; });
        roomList_.insert(at, info);
    }
    emit(NetEvent{NetEventKind::RoomListUpdated});
}

void RoomClient::onPropertiesChanged(const PropertiesChanged& m) {
    NetEvent e{m.actor == 0 ? NetEventKind::RoomPropertiesChanged : NetEventKind::PlayerPropertiesChanged};
    e.keys = keysOf(m.properties);
    e.player = PlayerRef{m.actor};
    if (m.actor == 0) {
        applyLocal(room_->properties_, m.properties);
    } else {
        RoomMember* member = room_->memberMutable(m.actor);
        // A change for a player no longer in the table is dropped without an event.
        if (!member) return;
        applyLocal(member->properties, m.properties);
    }
    emit(e);
}

void RoomClient::onPropertiesRefused(const PropertiesRefused& m) {
    PropertyTable* table = nullptr;
    RoomMember* member = nullptr;
    if (m.actor == 0) {
        table = &room_->properties_;
    } else if ((member = room_->memberMutable(m.actor))) {
        table = &member->properties;
    }
    // The server's values win: the local copy ends equal to them.
    if (table) applyLocal(*table, m.current);
    NetEvent e{NetEventKind::PropertyChangeFailed};
    e.player = PlayerRef{m.actor};
    e.keys = keysOf(m.current);
    e.code = m.code;
    e.reason = m.reason;
    emit(e);
}

// Applies one server message to the room and emits its event after the tables have changed, so a
// listener finds the new values. Needs room_ to be set; message kinds not listed here have no
// effect.
void RoomClient::handleInRoom(const ServerMessage& msg) {
    ClientRoom& room = *room_;
    if (const auto* m = std::get_if<PlayerEntered>(&msg)) {
        const MemberInfo& mi = m->member;
        RoomMember updated{PlayerRef{mi.actor}, mi.nickname, mi.properties, false,
                           mi.actor == room.local_.actor};
        // A player coming back to a kept slot is still listed as inactive. Its entry is replaced
        // in place, which keeps the order and makes it active again.
        if (RoomMember* existing = room.memberMutable(mi.actor)) {
            *existing = std::move(updated);
        } else {
            auto at = std::lower_bound(room.members_.begin(), room.members_.end(), mi.actor,
                                       [](const RoomMember& r, int32_t a) { return r.player.actor < a; });
            room.members_.insert(at, std::move(updated));
        }
        room.controlChanged();
        // The newcomer holds no earlier states, and onStateRelay() skips changes that have no
        // whole state beneath them.
        wholeStatesNext_ = true;
        NetEvent e{NetEventKind::PlayerEntered};
        e.player = PlayerRef{mi.actor};
        e.rejoined = m->rejoined;
        emit(e);
    } else if (const auto* m = std::get_if<PlayerLeft>(&msg)) {
        if (m->inactive) {
            if (RoomMember* member = room.memberMutable(m->actor)) member->inactive = true;
        } else {
            std::erase_if(room.members_, [&](const RoomMember& r) { return r.player.actor == m->actor; });
        }
        room.controlChanged();
        // A player who returns under this number may count its stream from the start again;
        // against the old number its states would be dropped as outdated.
        lastSeqFrom_.erase(m->actor);
        NetEvent e{NetEventKind::PlayerLeft};
        e.player = PlayerRef{m->actor};
        e.inactive = m->inactive;
        emit(e);
    } else if (const auto* m = std::get_if<MasterChanged>(&msg)) {
        room.master_ = PlayerRef{m->actor};
        room.controlChanged();
        NetEvent e{NetEventKind::MasterClientSwitched};
        e.player = room.master_;
        emit(e);
    } else if (const auto* m = std::get_if<PropertiesChanged>(&msg)) {
        onPropertiesChanged(*m);
    } else if (const auto* m = std::get_if<PropertiesRefused>(&msg)) {
        onPropertiesRefused(*m);
    } else if (const auto* m = std::get_if<NicknameChanged>(&msg)) {
        if (RoomMember* member = room.memberMutable(m->actor)) member->nickname = m->nickname;
        NetEvent e{NetEventKind::PlayerNicknameChanged};
        e.player = PlayerRef{m->actor};
        emit(e);
    } else if (const auto* m = std::get_if<RoomFlagsChanged>(&msg)) {
        room.open_ = m->open;
        room.visible_ = m->visible;
        room.maxPlayers_ = m->maxPlayers;
    } else if (const auto* m = std::get_if<Spawned>(&msg)) {
        onSpawned(*m);
    } else if (const auto* m = std::get_if<Destroyed>(&msg)) {
        // Looked up before the removal. An object this client destroyed itself is already gone
        // from the table, so the host is not told a second time, while the pending destroy is
        // still settled.
        bool known = room.objects_.count(m->viewId) != 0;
        room.removeObject(m->viewId);
        room.settleDestroy(m->viewId);
        if (known && host_) host_->destroyObject(m->viewId);
    } else if (const auto* m = std::get_if<RpcCall>(&msg)) {
        if (host_)
            host_->deliverRpc(m->viewId, m->method, m->args, RpcInfo{PlayerRef{m->sender}, m->timestamp});
    } else if (const auto* m = std::get_if<StateRelay>(&msg)) {
        onStateRelay(*m);
    }
}

} // namespace brix::net
