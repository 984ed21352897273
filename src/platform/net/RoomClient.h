// The room service as the game sees it: one RoomClient per client program, owned by its Engine.
// It connects (to a region, with a game version), joins the lobby and keeps the room list, creates,
// joins, rejoins and leaves rooms, keeps the local copy of the room and player tables, spawns and
// destroys replicated objects, sends remote calls and state streams, and keeps the network time and
// the round-trip time. In offline mode the same API runs against a private server inside the client.
//
// Driving it: the engine calls dispatchIncoming(now) at the start of each frame (received traffic
// is handled there, and every callback is reported, in order, as a NetEvent through the event sink)
// and sendOutgoing(now) at the end of the frame (state streams when due, pings). `now` is the
// client program's own clock in seconds (unscaled). Requests made during the frame are sent at once
// and answered at a later dispatch; refusals that the client can see itself return false at once
// (reason in lastError()), the server's refusals arrive as failure events.
//
// Local copies: an unconditional property write changes the local copy at once; a write with an
// expected-value condition changes it when the server confirms, and a refusal leaves the local copy
// equal to the server's value. A spawn creates the local copy (through the NetHost) at once and
// returns its view ids; a call to All or AllBuffered runs on the sender at once.
//
// Clusters: a create or join that the server answers with a Redirect is followed without a word to
// the game: the link moves to the named server, says Hello with the admission (the identity goes on
// there) and sends the request again, creates with the same creation id. The game sees the joined
// room or the failure, as from one server; a client that was in the lobby is back in the new
// server's lobby after a failure.
#pragma once

#include "platform/net/ClientRoom.h"
#include "platform/net/ClientTransport.h"
#include "platform/net/Messages.h"
#include "platform/net/NetEvent.h"
#include "platform/net/NetHost.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace brix::net {

class LoopbackLink;

// The transport-level state the game tests ("connecting / initialising / disconnecting").
enum class ConnectionState : uint8_t {
    Disconnected,
    Connecting,
    InitializingApplication,
    Connected,
    Disconnecting
};

// Where the client stands with the service.
enum class ClientState : uint8_t {
    Disconnected,
    ConnectingToMaster,
    ConnectedToMaster,
    JoiningLobby,
    JoinedLobby,
    Joining, // a create or join request is on its way
    Joined,
    Leaving,
    Disconnecting,
};
const char* connectionStateName(ConnectionState s);
const char* clientStateName(ClientState s);

struct ClientSettings {
    Region region = Region::Eu; // the region connect() uses
    bool autoJoinLobby = true;  // join the lobby whenever the client is back on the master server (online)
    double sendRate = 10;       // state streams per second
    double pingInterval = 1.0;  // seconds between round-trip measurements
};

struct RoomOptions {
    int maxPlayers = 0; // 0 = no limit (the server still caps a room at kMaxRoomSlots)
    bool open = true;
    bool visible = true;
    bool cleanupOnLeave = true;         // a leaver's objects and buffered calls go with it
    float rejoinSeconds = 0;            // keep a dropped member's slot this long (0: not at all)
    PropertyTable properties;           // the initial room table
    std::vector<std::string> lobbyKeys; // keys published in the room list, in this order
    std::string password;               // empty = open to everyone; never published, checked by the server
};

class RoomClient {
public:
    // `link` may be null for a client that only ever plays offline.
    explicit RoomClient(std::unique_ptr<ClientTransport> link, ClientSettings settings = {});
    ~RoomClient();
    RoomClient(const RoomClient&) = delete;
    RoomClient& operator=(const RoomClient&) = delete;

    // ---- wiring and frame ----
    // The host must outlive the client or be reset to nullptr first.
    void setHost(NetHost* host) { host_ = host; }
    void setEventSink(std::function<void(const NetEvent&)> sink) { sink_ = std::move(sink); }
    void dispatchIncoming(double now);
    void sendOutgoing(double now);

    // ---- connection ----
    bool connect(std::string_view gameVersion); // to the settings' region
    bool connectToRegion(Region region, std::string_view gameVersion);
    void disconnect();
    ConnectionState connectionState() const;
    ClientState state() const { return state_; }
    bool isConnected() const { return connectionState() == ConnectionState::Connected; }
    // What kept the last connection attempt from starting (a region without a server); empty once
    // an attempt starts.
    const std::string& connectProblem() const { return connectProblem_; }
    Region region() const { return region_; }
    const std::string& gameVersion() const { return gameVersion_; }
    // Issued by the server with a secret session token; a reconnection presents the token and
    // keeps the identity (and a slot the room keeps for a rejoin).
    const std::string& userId() const { return userId_; }
    // Offline mode: ends an online session, then "connects" to a private server at once (the
    // ConnectedToMaster event follows at the next dispatch). Turning it off ends the offline session.
    bool setOfflineMode(bool offline);
    bool offlineMode() const { return offline_; }

    // ---- lobby ----
    bool joinLobby();
    bool leaveLobby();
    bool inLobby() const { return state_ == ClientState::JoinedLobby; }
    // Visible rooms of this version and region, in creation order, kept current while in the lobby.
    const std::vector<RoomInfo>& roomList() const { return roomList_; }

    // ---- rooms ----
    bool createRoom(std::string_view name, const RoomOptions& options);
    bool joinRoom(std::string_view name, std::string_view password = {});
    bool rejoinRoom(std::string_view name, std::string_view password = {});
    // becomeInactive: keep the slot for a later rejoin (when the room keeps slots).
    bool leaveRoom(bool becomeInactive = false);
    bool inRoom() const { return state_ == ClientState::Joined && room_ != nullptr; }
    const ClientRoom* room() const { return inRoom() ? room_.get() : nullptr; }
    // The master client alone opens, closes, hides and resizes the room.
    bool setRoomOpen(bool open);
    bool setRoomVisible(bool visible);
    bool setMaxPlayers(int maxPlayers);

    // ---- players ----
    PlayerRef localPlayer() const;
    const std::string& nickname() const { return nickname_; }
    // Capped at kMaxNicknameBytes (cut at a character boundary).
    void setNickname(std::string_view name);
    bool isMasterClient() const;
    PlayerRef masterClient() const;
    // Only the current master may hand over, and only to an active member.
    bool setMasterClient(PlayerRef player);
    const RoomMember* player(PlayerRef p) const;
    // The local player's table (also before joining: it is sent with the join request). In a room
    // it is the member's own table, read in place.
    const PropertyTable& localPlayerProperties() const;

    // ---- properties (a Null value removes a key) ----
    bool setRoomProperties(const PropertyTable& props, std::optional<PropertyTable> expected = std::nullopt);
    // Only the local player's table can be written.
    bool setPlayerProperties(PlayerRef player, const PropertyTable& props,
                             std::optional<PropertyTable> expected = std::nullopt);
    bool setLocalPlayerProperties(const PropertyTable& props,
                                  std::optional<PropertyTable> expected = std::nullopt) {
        return setPlayerProperties(localPlayer(), props, std::move(expected));
    }

    // ---- replicated objects ----
    // Returns the new object's view ids (viewCount of them, the first is the object's id) with the
    // local copy already created, or an empty vector when refused.
    std::vector<int32_t> spawn(std::string_view resource, Vec3 position, Quat rotation,
                               Value::Array data = {}, bool roomOwned = false, int viewCount = 1);
    bool destroy(int32_t viewId);
    const NetObject* object(int32_t viewId) const;
    bool isMine(int32_t viewId) const; // this client controls the object holding the view

    // ---- remote calls ----
    bool rpc(int32_t viewId, std::string_view method, RpcTarget target, Value::Array args = {});
    bool rpc(int32_t viewId, std::string_view method, PlayerRef target, Value::Array args = {});
    // Methods whose buffered calls each set the whole of some state: the room then keeps only the
    // newest buffered call of such a method on a view, and a late joiner gets just that one.
    void setReplacingMethods(std::vector<std::string> methods);

    // ---- state streams ----
    void setSendRate(double perSecond);
    double sendRate() const { return sendRate_; }

    // ---- time ----
    // The server's clock as this client estimates it; 0 until the first exchange with the server.
    double networkTime() const { return synced_ ? now_ + offset_ : 0.0; }
    double roundTripTime() const { return rtt_; } // seconds, smoothed
    int roundTripMs() const { return static_cast<int>(rtt_ * 1000.0 + 0.5); }

    // ---- dispatch ----
    // While paused, received traffic is kept; on resume it is dispatched in order, nothing lost.
    void setDispatchPaused(bool paused) { paused_ = paused; }
    bool dispatchPaused() const { return paused_; }
    size_t pendingMessages() const { return inbox_.size(); }

    // ---- diagnostics ----
    const std::string& lastError() const { return lastError_; }
    uint64_t protocolErrors() const { return protocolErrors_; }

private:
    struct LinkDown {
        DisconnectCause cause = DisconnectCause::None;
    };
    struct Incoming {
        std::variant<ServerMessage, LinkDown, NetEvent> item;
        double receivedAt = 0;
    };

    ClientTransport* link() const;
    bool fail(std::string reason);
    void emit(NetEvent e);
    bool sendMessage(const ClientMessage& msg, Delivery d = Delivery::Reliable);
    void pull();
    void process(Incoming& in);
    void handle(const ServerMessage& msg, double receivedAt);
    void handleInRoom(const ServerMessage& msg);
    void onLinkDown(DisconnectCause cause);
    // Ends the session at once (mode switches): the room is torn down and its events are queued.
    void endSessionNow(DisconnectCause cause);
    void teardownRoom();
    void enterRoom(const RoomJoined& m);
    void backToMaster();
    void timeSample(double sentAt, double serverTime, double receivedAt);
    bool canRequestRoom() const;
    bool requestJoin(std::string_view name, std::string_view password, bool rejoin);
    // Sends a create or join and waits for its answer in Joining (false if it could not be sent).
    bool sendRoomRequest(ClientMessage m);
    void followRedirect(const Redirect& m);
    void redirected(const Welcome& m, double receivedAt);
    bool checkProperties(const PropertyTable& props, const std::optional<PropertyTable>& expected);
    void applyLocal(PropertyTable& table, const PropertyTable& changes);
    std::vector<int32_t> allocateViewIds(int32_t block, int count);
    void streamState();
    void runLocally(int32_t viewId, const std::string& method, const Value::Array& args);
    // Message handlers.
    void onRoomList(const RoomListUpdate& m);
    void onPropertiesChanged(const PropertiesChanged& m);
    void onPropertiesRefused(const PropertiesRefused& m);
    void onSpawned(const Spawned& m);
    void onStateRelay(const StateRelay& m);
    void onError(const ErrorReply& m);

    std::unique_ptr<ClientTransport> online_;
    std::unique_ptr<LoopbackLink> loopback_;
    bool offline_ = false;
    ClientSettings settings_;
    NetHost* host_ = nullptr;
    std::function<void(const NetEvent&)> sink_;

    ClientState state_ = ClientState::Disconnected;
    Region region_ = Region::Eu;
    std::string gameVersion_;
    ConnectionId connectionId_ = 0;
    std::string userId_;
    std::string sessionToken_; // of the online service; the offline one makes its own each time
    std::string nickname_;
    PropertyTable localProps_;
    std::vector<RoomInfo> roomList_;
    std::unique_ptr<ClientRoom> room_;
    bool wasInLobby_ = false; // where a failed room request returns to
    // The create or join on its way, sent again to the server a Redirect names.
    std::optional<ClientMessage> request_;
    bool redirecting_ = false;        // on the way to that server: its Welcome is awaited
    bool lobbyAfterRedirect_ = false; // a failure there returns to its lobby

    std::deque<Incoming> inbox_;
    bool paused_ = false;
    bool dispatching_ = false;
    bool linkDownQueued_ = false;
    std::vector<uint8_t> rx_;
    std::vector<uint8_t> tx_;

    double now_ = 0;
    double helloSentAt_ = 0;
    bool synced_ = false;
    double offset_ = 0;
    double rtt_ = 0;
    bool haveRtt_ = false;
    double nextPingAt_ = 0;

    double sendRate_ = 10;
    double streamStart_ = 0;
    uint64_t streamTicks_ = 0;
    double nextStreamAt_ = 0;
    uint32_t streamSeq_ = 0;
    bool wholeStatesNext_ = false;     // someone entered: every stream sends its whole state once
    std::vector<int32_t> streamViews_; // the views a stream tick collects (kept for its capacity)
    std::map<int32_t, uint32_t> lastSeqFrom_;
    std::set<std::string, std::less<>> replacing_;
    uint32_t nextRequestId_ = 1;

    std::string lastError_;
    std::string connectProblem_;
    uint64_t protocolErrors_ = 0;
};

} // namespace brix::net
