// Connection, offline mode, the dispatch loop, time keeping and the outgoing traffic of a frame.
// Room requests and tables are in RoomClientRoom.cpp, objects, calls and streams in RoomClientObjects.cpp.
#include "platform/net/RoomClient.h"

#include "platform/net/LoopbackLink.h"
#include "platform/net/MessageCodec.h"

#include <utility>

namespace brix::net {

const char* connectionStateName(ConnectionState s) {
    switch (s) {
    case ConnectionState::Disconnected:
        return "Disconnected";
    case ConnectionState::Connecting:
        return "Connecting";
    case ConnectionState::InitializingApplication:
        return "InitializingApplication";
    case ConnectionState::Connected:
        return "Connected";
    case ConnectionState::Disconnecting:
        return "Disconnecting";
    }
    // The switch has no default, so compilers that check enum switches can point out a missing
    // case; this line serves only values that match no enumerator.
    return "?";
}

const char* clientStateName(ClientState s) {
    switch (s) {
    case ClientState::Disconnected:
        return "Disconnected";
    case ClientState::ConnectingToMaster:
        return "ConnectingToMaster";
    case ClientState::ConnectedToMaster:
        return "ConnectedToMaster";
    case ClientState::JoiningLobby:
        return "JoiningLobby";
    case ClientState::JoinedLobby:
        return "JoinedLobby";
    case ClientState::Joining:
        return "Joining";
    case ClientState::Joined:
        return "Joined";
    case ClientState::Leaving:
        return "Leaving";
    case ClientState::Disconnecting:
        return "Disconnecting";
    }
    return "?";
}

RoomClient::RoomClient(std::unique_ptr<ClientTransport> link, ClientSettings settings)
    : online_(std::move(link)), settings_(std::move(settings)), region_(settings_.region) {
    // Zero or negative settings fall back to usable values: 10 streams per second here and one
    // second between pings below. With an interval of 0 a ping would go out on each sendOutgoing.
    sendRate_ = settings_.sendRate > 0 ? settings_.sendRate : 10;
    if (settings_.pingInterval <= 0) settings_.pingInterval = 1.0;
}

RoomClient::~RoomClient() {
    if (online_) online_->close();
}

ClientTransport* RoomClient::link() const {
    // The mode alone decides which link is used, and online_ stays held while offline. Code that
    // ends a session must therefore run before offline_ changes, or it would close the wrong link.
    if (offline_) return loopback_.get();
    return online_.get();
}

bool RoomClient::fail(std::string reason) {
    lastError_ = std::move(reason);
    return false;
}

void RoomClient::emit(NetEvent e) {
    if (sink_) sink_(e);
}

bool RoomClient::sendMessage(const ClientMessage& msg, Delivery d) {
    std::string error;
    // tx_ is a member so that its buffer can be reused from message to message. Both failures
    // leave their reason in lastError_, and state_ is not touched, so callers that set a state
    // first keep it.
    if (!encodeMessage(msg, tx_, &error)) return fail("cannot encode the request: " + error);
    ClientTransport* l = link();
    if (!l || !l->send(tx_, d)) return fail("no connection to send on");
    return true;
}

ConnectionState RoomClient::connectionState() const {
    switch (state_) {
    case ClientState::Disconnected:
        return ConnectionState::Disconnected;
    case ClientState::Disconnecting:
        return ConnectionState::Disconnecting;
    case ClientState::ConnectingToMaster: {
        ClientTransport* l = link();
        // An open link without a Welcome yet counts as initialising; before the link opens, the
        // client is still connecting.
        return l && l->status() == LinkStatus::Open ? ConnectionState::InitializingApplication
                                                    : ConnectionState::Connecting;
    }
    default:
        return ConnectionState::Connected;
    }
}

bool RoomClient::connect(std::string_view gameVersion) {
    return connectToRegion(settings_.region, gameVersion);
}

bool RoomClient::connectToRegion(Region region, std::string_view gameVersion) {
    // The refusals come before the session fields are touched, so a refused attempt leaves region,
    // version and room list as they were. Only a region that cannot be selected is recorded in
    // connectProblem_.
    if (offline_) return fail("offline mode is on");
    if (state_ != ClientState::Disconnected)
        return fail(std::string("cannot connect while ") + clientStateName(state_));
    if (!online_) return fail("no transport to connect with");
    if (gameVersion.size() > kMaxGameVersionBytes) return fail("game version longer than 32 bytes");
    if (std::string problem = online_->selectRegion(region); !problem.empty()) {
        connectProblem_ = problem;
        return fail(problem);
    }
    if (!online_->open()) return fail("the previous session is still closing");
    connectProblem_.clear();
    region_ = region;
    gameVersion_ = std::string(gameVersion);
    connectionId_ = 0;
    synced_ = false;
    // Makes the first sample of the new session replace the round-trip time instead of being
    // averaged with the old link's value.
    haveRtt_ = false;
    rtt_ = 0;
    roomList_.clear();
    // Lets pull report the end of this new link; left set from the previous session, the flag
    // would suppress that notice.
    linkDownQueued_ = false;
    request_.reset();
    redirecting_ = false;
    state_ = ClientState::ConnectingToMaster;
    // The Welcome is paired with this moment to give the first time sample.
    helloSentAt_ = now_;
    return sendMessage(Hello{kProtocolVersion, gameVersion_, static_cast<uint8_t>(region), sessionToken_});
}

void RoomClient::disconnect() {
    if (state_ == ClientState::Disconnected || state_ == ClientState::Disconnecting) return;
    // Offline, the session ends within this call and its events wait for a dispatch. Online, the
    // state stays Disconnecting until pull sees the link idle or lost and queues the LinkDown that
    // onLinkDown turns into the Disconnected event.
    if (offline_) {
        endSessionNow(DisconnectCause::ClientDisconnect);
        return;
    }
    sendMessage(Goodbye{});
    online_->close();
    state_ = ClientState::Disconnecting;
}

bool RoomClient::setOfflineMode(bool offline) {
    if (offline) {
        // Asking again during a live offline session changes nothing, but after a disconnect the
        // same call starts a fresh private session.
        if (offline_ && state_ != ClientState::Disconnected) return true;
        if (!offline_ && state_ != ClientState::Disconnected)
            endSessionNow(state_ == ClientState::Disconnecting ? DisconnectCause::ClientDisconnect
                                                               : DisconnectCause::SwitchedOffline);
        // Set only after the online session has ended, because endSessionNow says Goodbye and
        // closes through link(), which follows this flag.
        offline_ = true;
        loopback_ = std::make_unique<LoopbackLink>();
        loopback_->service(now_);
        loopback_->open();
        region_ = Region::Eu;
        gameVersion_ = "offline";
        roomList_.clear();
        linkDownQueued_ = false;
        state_ = ClientState::ConnectingToMaster;
        helloSentAt_ = now_;
        return sendMessage(
            Hello{kProtocolVersion, gameVersion_, static_cast<uint8_t>(region_), std::string()});
    }
    if (!offline_) return true;
    // The same order as when switching on: the session ends while link() still returns the
    // loopback, and only then are the flag and the loopback dropped.
    if (state_ != ClientState::Disconnected) endSessionNow(DisconnectCause::ClientDisconnect);
    offline_ = false;
    loopback_.reset();
    return true;
}

// Emits nothing itself: LeftRoom, if there was a room, and then Disconnected go into the inbox, so
// the game hears of them from the dispatch loop after any notices already waiting.
void RoomClient::endSessionNow(DisconnectCause cause) {
    request_.reset();
    redirecting_ = false;
    bool hadRoom = room_ != nullptr;
    teardownRoom();
    // Traffic of the ending session is void; notices queued earlier still come, in order.
    std::erase_if(inbox_, [](const Incoming& in) { return !std::holds_alternative<NetEvent>(in.item); });
    if (hadRoom) inbox_.push_back(Incoming{NetEvent{NetEventKind::LeftRoom}, now_});
    NetEvent down{NetEventKind::Disconnected};
    down.cause = cause;
    inbox_.push_back(Incoming{down, now_});
    if (ClientTransport* l = link()) {
        if (l->status() == LinkStatus::Open || l->status() == LinkStatus::Opening) sendMessage(Goodbye{});
        l->close();
    }
    state_ = ClientState::Disconnected;
    linkDownQueued_ = true;
    connectionId_ = 0;
    synced_ = false;
    roomList_.clear();
}

void RoomClient::pull() {
    ClientTransport* l = link();
    if (!l) return;
    // Runs even while dispatch is paused, so the link keeps being serviced and messages gather in
    // the inbox with their arrival time.
    l->service(now_);
    while (l->receive(rx_)) {
        ServerMessage msg;
        std::string error;
        if (!decodeServerMessage(rx_, msg, error)) {
            // A malformed message is counted and skipped; the messages behind it are still read.
            ++protocolErrors_;
            lastError_ = "malformed message from the server: " + error;
            continue;
        }
        if (const Pong* p = std::get_if<Pong>(&msg)) {
            // Round-trip bookkeeping is not game traffic: it is handled even while dispatch is paused.
            if (state_ != ClientState::Disconnected) timeSample(p->clientTime, p->serverTime, now_);
            continue;
        }
        inbox_.push_back(Incoming{std::move(msg), now_});
    }
    // Checked after the link is drained, so LinkDown lands behind the last messages received and
    // they are handled first. The flag keeps a paused client from queuing one notice per frame.
    if (state_ != ClientState::Disconnected && !linkDownQueued_) {
        LinkStatus s = l->status();
        if (s == LinkStatus::Idle || s == LinkStatus::Lost) {
            // An end the client asked for is reported as ClientDisconnect even if the link was
            // lost meanwhile. Otherwise Lost gives ConnectionLost and Idle gives ServerClosed.
            DisconnectCause cause = state_ == ClientState::Disconnecting ? DisconnectCause::ClientDisconnect
                                    : s == LinkStatus::Lost              ? DisconnectCause::ConnectionLost
                                                                         : DisconnectCause::ServerClosed;
            inbox_.push_back(Incoming{LinkDown{cause}, now_});
            linkDownQueued_ = true;
        }
    }
}

void RoomClient::dispatchIncoming(double now) {
    now_ = now;
    if (dispatching_) return; // a handler called back in: the outer loop carries on
    pull();
    dispatching_ = true;
    while (!paused_ && !inbox_.empty()) {
        // Taken out of the queue before it is processed, because a handler may change the inbox,
        // for example by switching modes, which erases entries. The loop tests paused_ again each
        // time, so a handler that pauses stops dispatch after the current item.
        Incoming in = std::move(inbox_.front());
        inbox_.pop_front();
        process(in);
    }
    dispatching_ = false;
}

void RoomClient::process(Incoming& in) {
    if (auto* msg = std::get_if<ServerMessage>(&in.item)) {
        handle(*msg, in.receivedAt);
    } else if (auto* down = std::get_if<LinkDown>(&in.item)) {
        onLinkDown(down->cause);
    } else {
        emit(std::get<NetEvent>(in.item));
    }
}

void RoomClient::onLinkDown(DisconnectCause cause) {
    // A session that has already ended is not reported a second time.
    if (state_ == ClientState::Disconnected) return;
    request_.reset();
    redirecting_ = false;
    bool hadRoom = room_ != nullptr;
    teardownRoom();
    // The state is reset before the first event goes out, so a handler that queries the client
    // from LeftRoom already finds it disconnected.
    state_ = ClientState::Disconnected;
    connectionId_ = 0;
    synced_ = false;
    roomList_.clear();
    if (hadRoom) emit(NetEvent{NetEventKind::LeftRoom});
    NetEvent e{NetEventKind::Disconnected};
    e.cause = cause;
    if (ClientTransport* l = link()) e.reason = l->closeReason();
    if (!e.reason.empty()) lastError_ = e.reason;
    emit(e);
}

// Used after the first Welcome and after leaving a room. The state changes before the event, so a
// handler can make its next request straight away; offline, the lobby is never joined
// automatically.
void RoomClient::backToMaster() {
    state_ = ClientState::ConnectedToMaster;
    emit(NetEvent{NetEventKind::ConnectedToMaster});
    // The handler may already have asked for something else (a room, the lobby).
    if (settings_.autoJoinLobby && !offline_ && state_ == ClientState::ConnectedToMaster) joinLobby();
}

void RoomClient::timeSample(double sentAt, double serverTime, double receivedAt) {
    if (offline_) {
        // The private server runs on this client's clock.
        offset_ = 0;
        rtt_ = 0;
        synced_ = true;
        return;
    }
    double rtt = receivedAt - sentAt;
    if (rtt < 0) rtt = 0;
    // Each new sample moves the average a quarter of the way: from 0.2 s, a sample of 0.4 s gives
    // 0.25 s.
    rtt_ = haveRtt_ ? rtt_ + (rtt - rtt_) * 0.25 : rtt;
    haveRtt_ = true;
    // Assumes the reply took half the round trip. Sent at 10.0, received at 10.2 with server time
    // 500.1, the offset is 500.1 + 0.1 - 10.2 = 490.0, so networkTime() reads 500.2 at that
    // moment. The raw sample is used here, not the smoothed one.
    offset_ = serverTime + rtt / 2 - receivedAt;
    synced_ = true;
}

void RoomClient::sendOutgoing(double now) {
    now_ = now;
    ClientTransport* l = link();
    if (!l) return;
    l->service(now_);
    // Pings wait for the Welcome and stop once a disconnect has begun.
    bool session = state_ != ClientState::Disconnected && state_ != ClientState::ConnectingToMaster &&
                   state_ != ClientState::Disconnecting;
    if (session && !offline_ && !redirecting_ && now_ >= nextPingAt_) {
        sendMessage(Ping{now_});
        // Counted from now rather than from the missed due time, so a long frame is followed by
        // one ping and not a burst.
        nextPingAt_ = now_ + settings_.pingInterval;
    }
    streamState();
}

void RoomClient::handle(const ServerMessage& msg, double receivedAt) {
    // Messages still in the inbox after the game has disconnected are dropped here, so they cannot
    // revive the session.
    if (state_ == ClientState::Disconnected || state_ == ClientState::Disconnecting) return;
    if (const auto* m = std::get_if<Welcome>(&msg)) {
        // A Welcome during a redirect belongs to the server the request is moving to; it must not
        // pass for a fresh connection, which would report ConnectedToMaster to the game.
        if (redirecting_ && state_ == ClientState::Joining) return redirected(*m, receivedAt);
        if (state_ != ClientState::ConnectingToMaster) return;
        connectionId_ = m->connectionId;
        // Only the online service replaces the identity and token. An offline session fills in a
        // user id when there is none, so the online identity survives a spell offline.
        if (!offline_) {
            userId_ = m->userId;
            sessionToken_ = m->sessionToken;
        } else if (userId_.empty()) {
            userId_ = m->userId;
        }
        // Done before backToMaster, so networkTime() is already valid when the game receives
        // ConnectedToMaster.
        timeSample(helloSentAt_, m->serverTime, receivedAt);
        nextPingAt_ = now_ + settings_.pingInterval;
        backToMaster();
    } else if (const auto* m = std::get_if<ErrorReply>(&msg)) {
        onError(*m);
    } else if (std::holds_alternative<JoinedLobby>(msg)) {
        // In other states the answer is stale, for instance once a room request has moved the
        // client to Joining, and must not pull the state back.
        if (state_ != ClientState::JoiningLobby && state_ != ClientState::ConnectedToMaster) return;
        state_ = ClientState::JoinedLobby;
        emit(NetEvent{NetEventKind::JoinedLobby});
    } else if (std::holds_alternative<LeftLobby>(msg)) {
        if (state_ != ClientState::JoinedLobby) return;
        state_ = ClientState::ConnectedToMaster;
        emit(NetEvent{NetEventKind::LeftLobby});
    } else if (const auto* m = std::get_if<RoomListUpdate>(&msg)) {
        onRoomList(*m);
    } else if (const auto* m = std::get_if<RoomJoined>(&msg)) {
        if (state_ == ClientState::Joining) enterRoom(*m);
    } else if (const auto* m = std::get_if<Redirect>(&msg)) {
        // Needs the stored request, which is sent again to the named server; a further Redirect is
        // ignored while that server's Welcome is awaited.
        if (state_ == ClientState::Joining && request_ && !redirecting_) followRedirect(*m);
    } else if (const auto* m = std::get_if<JoinFailed>(&msg)) {
        if (state_ != ClientState::Joining || redirecting_) return;
        request_.reset();
        // Goes back to where the request was made from, before the failure event, so the handler
        // can try another room at once.
        state_ = wasInLobby_ ? ClientState::JoinedLobby : ClientState::ConnectedToMaster;
        NetEvent e{m->create ? NetEventKind::CreateRoomFailed : NetEventKind::JoinRoomFailed};
        e.code = m->code;
        e.reason = m->reason;
        emit(e);
        // Sent to another server, the client is not in that server's lobby yet.
        if (std::exchange(lobbyAfterRedirect_, false) && settings_.autoJoinLobby &&
            state_ == ClientState::ConnectedToMaster)
            joinLobby();
    } else if (std::holds_alternative<LeftRoom>(msg)) {
        if (state_ != ClientState::Leaving) return;
        // The room is gone before LeftRoom is reported, and ConnectedToMaster follows from
        // backToMaster, so the game sees the two events in that order.
        teardownRoom();
        emit(NetEvent{NetEventKind::LeftRoom});
        backToMaster();
    } else if (state_ == ClientState::Joined && room_) {
        // Other messages count only inside a room; arriving while Joining or Leaving, they are
        // dropped.
        handleInRoom(msg);
    }
}

} // namespace brix::net
