// Test harness for the room service: several RoomClients, each with a recording fake host and an
// event log, on one LocalNetwork, stepped in lockstep with a fixed frame time. RawPeer speaks the
// wire protocol directly, to send what an honest client never would.
#pragma once

#include "platform/net/LocalNetwork.h"
#include "platform/net/MessageCodec.h"
#include "platform/net/RoomClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace brix::net::test {

struct RpcRecord {
    int32_t viewId;
    std::string method;
    Value::Array args;
    RpcInfo info;
};

struct StateRecord {
    int32_t viewId;
    Value::Array state;
    RpcInfo info;
};

class FakeHost : public NetHost {
public:
    // Objects that exist now, by the first of their view ids; created and destroyed keep the
    // history in order of the calls.
    std::map<int32_t, NetSpawnInfo> live;
    std::vector<int32_t> created, destroyed;
    std::vector<RpcRecord> rpcs;
    std::vector<StateRecord> applied;
    std::map<int32_t, Value::Array> observed; // what collectState reports per view
    // Also counts the calls that had nothing to report.
    int collects = 0;

    void createObject(const NetSpawnInfo& s) override {
        // Needs at least one view id, since front() on an empty list is undefined. Creating the
        // same id again replaces the entry here but adds another line to created.
        live[s.viewIds.front()] = s;
        created.push_back(s.viewIds.front());
    }
    void destroyObject(int32_t id) override {
        live.erase(id);
        destroyed.push_back(id);
    }
    void deliverRpc(int32_t viewId, const std::string& method, const Value::Array& args,
                    const RpcInfo& info) override {
        // Stores copies, so a test can still look at the arguments many frames after the call.
        rpcs.push_back({viewId, method, args, info});
    }
    bool collectState(int32_t viewId, Value::Array& state) override {
        ++collects;
        auto it = observed.find(viewId);
        // A view that the test put nothing in for reports that it has no state, and the output
        // argument stays as it was.
        if (it == observed.end()) return false;
        state = it->second;
        return true;
    }
    void applyState(int32_t viewId, const Value::Array& state, const RpcInfo& info) override {
        applied.push_back({viewId, state, info});
    }
    std::vector<std::string> methods() const {
        std::vector<std::string> m;
        for (auto& r : rpcs)
            m.push_back(r.method);
        return m;
    }
};

// Must stay where it was built: the client holds the address of the host, and the event sink
// captures this. NetWorld therefore keeps each one behind its own pointer. The host is declared
// before the client and so is destroyed after it.
struct TestClient {
    FakeHost host;
    std::vector<NetEvent> events;
    uint32_t linkId = 0;
    std::unique_ptr<RoomClient> client;

    TestClient(LocalNetwork& net, ClientSettings settings) {
        auto link = net.createLink();
        // The id has to be read before the link is moved into the client. Tests need it later for
        // dropLink.
        linkId = link->id();
        client = std::make_unique<RoomClient>(std::move(link), std::move(settings));
        client->setHost(&host);
        client->setEventSink([this](const NetEvent& e) { events.push_back(e); });
    }
    RoomClient* operator->() { return client.get(); }
    int count(NetEventKind k) const {
        return int(std::count_if(events.begin(), events.end(), [&](auto& e) { return e.kind == k; }));
    }
    // Searches from the end, so the newest event of that kind wins. The pointer goes into events
    // and may dangle once another event is logged or the log is cleared; use it before the next
    // frame.
    const NetEvent* last(NetEventKind k) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->kind == k) return &*it;
        return nullptr;
    }
    std::vector<NetEventKind> kinds() const {
        std::vector<NetEventKind> k;
        for (auto& e : events)
            k.push_back(e.kind);
        return k;
    }
    PlayerRef me() { return client->localPlayer(); }
};

// Talks the protocol by hand through its own link.
class RawPeer {
public:
    // Opens the link at once but sends no greeting; a test does that with hello() or with a Hello
    // of its own.
    explicit RawPeer(LocalNetwork& net) : link_(net.createLink()) { link_->open(); }
    // The greeting an honest client of that version and region sends first.
    void hello(std::string version = "V2.0", Region region = Region::Eu) {
        send(Hello{kProtocolVersion, std::move(version), static_cast<uint8_t>(region), ""});
    }
    void send(const ClientMessage& m, Delivery d = Delivery::Reliable) {
        std::vector<uint8_t> bytes;
        // Stops here when the message cannot be encoded, so no half-written bytes are sent.
        ASSERT_TRUE(encodeMessage(m, bytes));
        link_->send(bytes, d);
    }
    // Skips the encoder, so the bytes need not form a valid message.
    void sendBytes(const std::vector<uint8_t>& bytes) { link_->send(bytes, Delivery::Reliable); }
    // Decodes everything received since the last call.
    std::vector<ServerMessage> take() {
        std::vector<ServerMessage> out;
        std::vector<uint8_t> bytes;
        while (link_->receive(bytes)) {
            // Kept before decoding, exactly as received, so tests can search the bytes themselves.
            raw.push_back(bytes);
            ServerMessage m;
            std::string error;
            EXPECT_TRUE(decodeServerMessage(bytes, m, error)) << error;
            out.push_back(std::move(m));
        }
        for (auto& m : out)
            seen.push_back(m);
        return out;
    }
    // Looks only at what earlier take() calls decoded and does not read the link, so call take()
    // first. The messages come back in order of arrival.
    template <class T> std::vector<T> all() const {
        std::vector<T> v;
        for (auto& m : seen)
            if (auto* p = std::get_if<T>(&m)) v.push_back(*p);
        return v;
    }
    std::vector<std::vector<uint8_t>> raw;
    std::vector<ServerMessage> seen;
    LocalLink& link() { return *link_; }

private:
    std::unique_ptr<LocalLink> link_;
};

class NetWorld {
public:
    explicit NetWorld(LocalNetworkOptions options = {}) : net(options) {}

    // The returned reference stays valid when more clients are added, because the vector moves
    // only the pointers and not the clients.
    TestClient& add(std::string nickname = "", ClientSettings settings = {}) {
        clients.push_back(std::make_unique<TestClient>(net, std::move(settings)));
        TestClient& c = *clients.back();
        if (!nickname.empty()) c->setNickname(nickname);
        return c;
    }
    // One lockstep frame: every client dispatches, then sends, then the network steps.
    void frame() {
        // All clients dispatch before the first one sends, so none can react to something sent in
        // the same frame and the order in the list gives no advantage.
        for (auto& c : clients)
            c->client->dispatchIncoming(t);
        for (auto& c : clients)
            c->client->sendOutgoing(t);
        net.step(t);
        t += dt;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }
    // Connected and in the lobby of the given version and region.
    TestClient& online(std::string nickname, std::string version = "V2.0", Region region = Region::Eu) {
        TestClient& c = add(std::move(nickname));
        EXPECT_TRUE(c->connectToRegion(region, version));
        // Also moves the whole world on, so clients added earlier dispatch their messages during
        // these frames too.
        frames(3);
        // EXPECT and not ASSERT, because a fatal check returns without a value and this function
        // has to return a reference.
        EXPECT_EQ(c->state(), ClientState::JoinedLobby);
        return c;
    }
    void create(TestClient& c, const std::string& name, RoomOptions options = {}) {
        ASSERT_TRUE(c->createRoom(name, options)) << c->lastError();
        // The request goes out in the first frame, and the answer can be dispatched in the second.
        frames(2);
        ASSERT_TRUE(c->inRoom()) << "create failed";
    }
    void join(TestClient& c, const std::string& name, const std::string& password = "") {
        ASSERT_TRUE(c->joinRoom(name, password)) << c->lastError();
        frames(2);
        ASSERT_TRUE(c->inRoom()) << "join failed";
    }
    void expectServerConsistent() {
        auto problems = net.server().checkInvariants();
        // The message is built only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(problems.empty()) << problems.front();
    }

    double t = 0;
    // A fixed step makes time depend on the number of frames alone: 60 frames are one second,
    // however fast the test runs.
    double dt = 1.0 / 60.0;
    // Declared before the clients, so it is destroyed after them and outlives the links they own.
    LocalNetwork net;
    std::vector<std::unique_ptr<TestClient>> clients;
};

inline PropertyTable props(std::initializer_list<std::pair<const std::string, Value>> init) {
    return PropertyTable(init);
}

} // namespace brix::net::test
