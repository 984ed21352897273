/*
 * Drives room clients through connecting, listing, creating and joining rooms, and checks what the
 * lobby shows and which requests the server turns down. A client call returns at once with true or
 * false for what the client itself accepts; the server's verdict arrives as an event after some
 * frames, so checks follow a frames() call. The last test uses neither network nor clients: it
 * feeds encoded messages straight into a RoomServer and captures the list updates sent to one
 * connection.
 */
#include "NetHarness.h"

#include "platform/net/ServerOutput.h"

namespace brix::net::test {
namespace {

TEST(Lobby, ConnectReportsStatesAndEventsInOrder) {
    NetWorld w;
    TestClient& a = w.add("Ann");
    EXPECT_EQ(a->connectionState(), ConnectionState::Disconnected);
    ASSERT_TRUE(a->connect("V2.0"));
    EXPECT_EQ(a->connectionState(), ConnectionState::Connecting);
    EXPECT_FALSE(a->connect("V2.0")); // one attempt at a time
    // Steps the network alone instead of running a whole frame, so the client does not dispatch
    // yet and the state between Connecting and Connected can be seen.
    w.net.step(w.t);                  // the session opens; the welcome waits in the inbox
    EXPECT_EQ(a->connectionState(), ConnectionState::InitializingApplication);
    w.frames(3);
    EXPECT_EQ(a->connectionState(), ConnectionState::Connected);
    EXPECT_EQ(a->state(), ClientState::JoinedLobby);
    // Compares the whole event log, so an extra, missing or reordered event fails as well.
    EXPECT_EQ(a.kinds(),
              (std::vector<NetEventKind>{NetEventKind::ConnectedToMaster, NetEventKind::JoinedLobby,
                                         NetEventKind::RoomListUpdated}));
    EXPECT_FALSE(a->userId().empty()); // assigned by the server, kept for reconnections

    a->disconnect();
    EXPECT_EQ(a->connectionState(), ConnectionState::Disconnecting);
    w.frames(2);
    EXPECT_EQ(a->connectionState(), ConnectionState::Disconnected);
    // last() returns null when no such event was logged, so this has to stop the test before the
    // next line dereferences the result.
    ASSERT_NE(a.last(NetEventKind::Disconnected), nullptr);
    EXPECT_EQ(a.last(NetEventKind::Disconnected)->cause, DisconnectCause::ClientDisconnect);
    EXPECT_EQ(w.net.server().connectionCount(), 0u);
}

TEST(Lobby, RoomListIsPartitionedByVersionAndRegion) {
    NetWorld w;
    TestClient& eu = w.online("Ann", "V2.0", Region::Eu);
    TestClient& euSame = w.online("Bob", "V2.0", Region::Eu);
    TestClient& euOld = w.online("Cid", "V1.9", Region::Eu);
    TestClient& us = w.online("Dee", "V2.0", Region::Us);
    w.create(eu, "Arena: DM");
    // create() only waits until the creator is in its room. These frames give the list change time
    // to reach the other clients.
    w.frames(2);
    ASSERT_EQ(euSame->roomList().size(), 1u);
    EXPECT_EQ(euSame->roomList()[0].name, "Arena: DM");
    EXPECT_EQ(euSame->roomList()[0].playerCount, 1);
    EXPECT_TRUE(euOld->roomList().empty());
    EXPECT_TRUE(us->roomList().empty());
    // The same name is free in another partition, and a join across partitions finds nothing.
    w.create(us, "Arena: DM");
    // True only means that the request went out. The client does not look the name up itself; the
    // refusal comes from the server as JoinRoomFailed.
    ASSERT_TRUE(euOld->joinRoom("Arena: DM"));
    w.frames(2);
    ASSERT_NE(euOld.last(NetEventKind::JoinRoomFailed), nullptr);
    EXPECT_EQ(euOld.last(NetEventKind::JoinRoomFailed)->code, ErrorCode::RoomNotFound);
    EXPECT_EQ(euOld->state(), ClientState::JoinedLobby);
}

TEST(Lobby, ListShowsLobbyKeysInPublishedOrderAndTracksChanges) {
    NetWorld w;
    TestClient& a = w.online("Ann");
    TestClient& b = w.online("Bob");
    RoomOptions o;
    o.maxPlayers = 8;
    o.properties = props({{"MapName", Value("Royale")},
                          {"GameMode", Value("TDM")},
                          {"RoundKills", Value(int32_t(30))},
                          {"MaxZombies", Value(uint8_t(4))},
                          {"Secret", Value("not listed")}});
    // The order here differs on purpose from the order of the properties above, so the check below
    // can tell which of the two the list follows.
    o.lobbyKeys = {"MapName", "RoundKills", "GameMode", "Version", "MaxZombies"}; // "Version" is absent
    w.create(a, "Arena: TDM", o);
    w.frames(2);
    ASSERT_EQ(b->roomList().size(), 1u);
    // Refers into the client's own list, which a later update may replace. The checks after the
    // next frames therefore call roomList() again.
    const RoomInfo& info = b->roomList()[0];
    std::vector<std::string> keys;
    for (auto& [k, v] : info.lobbyProperties)
        keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"MapName", "RoundKills", "GameMode", "MaxZombies"}));
    // The absent key takes up no place, so MaxZombies is at index 3 instead of 4. Comparing with a
    // uint8_t Value also checks that the number kept its type on the way.
    EXPECT_EQ(info.lobbyProperties[3].second, Value(uint8_t(4)));
    EXPECT_EQ(info.maxPlayers, 8);
    EXPECT_TRUE(info.open);
    EXPECT_FALSE(info.locked);

    // A lobby key change and a new member reach the list; a closed room leaves it until it opens.
    ASSERT_TRUE(a->setRoomProperties(props({{"MapName", Value("Dust")}})));
    w.frames(2);
    EXPECT_EQ(b->roomList()[0].lobbyProperties[0].second, Value("Dust"));
    ASSERT_TRUE(a->setRoomOpen(false));
    w.frames(2);
    EXPECT_TRUE(b->roomList().empty());
    ASSERT_TRUE(a->setRoomOpen(true));
    w.frames(2);
    ASSERT_EQ(b->roomList().size(), 1u);
    EXPECT_TRUE(b->roomList()[0].open);
    w.join(b, "Arena: TDM");
    // Comes online after the join, so the count of 2 is in the list a newcomer receives, not in a
    // later change to it.
    TestClient& c = w.online("Cid");
    EXPECT_EQ(c->roomList().at(0).playerCount, 2);
    // Leaving empties the room: it disappears from the list.
    a->leaveRoom();
    b->leaveRoom();
    w.frames(3);
    EXPECT_TRUE(c->roomList().empty());
    EXPECT_EQ(w.net.server().roomCount(), 0u);
}

TEST(Lobby, InvisibleRoomsAreNotListedButCanBeJoinedByName) {
    NetWorld w;
    TestClient& a = w.online("Ann");
    TestClient& b = w.online("Bob");
    RoomOptions o;
    o.visible = false;
    w.create(a, "Hidden", o);
    w.frames(2);
    EXPECT_TRUE(b->roomList().empty());
    // join() itself asserts that the client ends up in the room, so no further check is needed.
    w.join(b, "Hidden");
}

class Passwords : public ::testing::Test {
protected:
    Passwords() {
        RoomOptions o;
        o.password = "s3cret-word";
        o.properties = props({{"MapName", Value("Royale")}});
        o.lobbyKeys = {"MapName"};
        w.create(a, "Locked: DM", o);
        w.frames(2);
    }
    // Members are built in the order of declaration and before the constructor body: the world
    // comes first because the others need it, and both clients are in the lobby when the body
    // creates the locked room.
    NetWorld w;
    TestClient& a = w.online("Ann");
    RawPeer spy{w.net};
    TestClient& b = w.online("Bob");
};

TEST_F(Passwords, RoomListShowsOnlyTheLockAndTheServerChecksThePassword) {
    ASSERT_EQ(b->roomList().size(), 1u);
    EXPECT_TRUE(b->roomList()[0].locked);
    struct Case {
        const char* typed;
        bool admitted;
    };
    // The admitted case has to be last: each refusal leaves the client in the lobby, ready for
    // another try, while success puts it in the room that the checks after the loop look at.
    for (Case c :
         {Case{"", false}, Case{"s3cret", false}, Case{"S3CRET-WORD", false}, Case{"s3cret-word", true}}) {
        ASSERT_TRUE(b->joinRoom("Locked: DM", c.typed));
        w.frames(2);
        EXPECT_EQ(b->inRoom(), c.admitted) << c.typed;
        if (!c.admitted) {
            const NetEvent* e = b.last(NetEventKind::JoinRoomFailed);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->code, ErrorCode::WrongPassword);
            EXPECT_EQ(e->reason, "wrong password");
            EXPECT_EQ(b->state(), ClientState::JoinedLobby);
        }
    }
    EXPECT_TRUE(b->room()->isLocked());
    // The password is in no room table either.
    for (auto& [k, v] : b->room()->properties())
        EXPECT_NE(v, Value("s3cret-word")) << k;
}

TEST_F(Passwords, NoByteSentToAnotherClientCarriesThePassword) {
    // Version and region must match those of the room's creator. In another partition the spy
    // would not be told about the room, and the search below would prove nothing.
    spy.send(Hello{kProtocolVersion, "V2.0", 0, ""});
    spy.send(JoinLobby{});
    w.frames(2);
    ASSERT_TRUE(b->joinRoom("Locked: DM", "s3cret-word"));
    w.frames(3);
    // Received bytes are added to raw only by take(), so the search would have nothing to look at
    // without this call.
    spy.take();
    // A loop over no messages would pass, so this makes sure that something was received.
    ASSERT_FALSE(spy.raw.empty());
    const std::string secret = "s3cret-word";
    for (const auto& bytes : spy.raw)
        EXPECT_EQ(std::search(bytes.begin(), bytes.end(), secret.begin(), secret.end()), bytes.end());
    // Shows that the spy was really sent the locked room's entry, and so that the bytes searched
    // above include the place where a password would most likely slip out.
    ASSERT_FALSE(spy.all<RoomListUpdate>().empty());
    EXPECT_TRUE(spy.all<RoomListUpdate>().back().rooms.at(0).locked);
}

TEST(Lobby, EmptyPasswordMeansOpen) {
    NetWorld w;
    TestClient& a = w.online("Ann");
    TestClient& b = w.online("Bob");
    w.create(a, "Open: DM");
    w.frames(1);
    EXPECT_FALSE(b->roomList().at(0).locked);
    // A password typed for a room without one does not stand in the way of the join.
    w.join(b, "Open: DM", "anything typed");
}

TEST(Lobby, RoomRequestsAreRefusedWithAReason) {
    NetWorld w;
    TestClient& a = w.online("Ann");
    TestClient& b = w.online("Bob");
    TestClient& c = w.online("Cid");
    RoomOptions two;
    two.maxPlayers = 2;
    // Two places, taken by the creator and the next member, make the room full for the third
    // client.
    w.create(a, "Duo: DM", two);
    w.join(b, "Duo: DM");

    struct Case {
        const char* what;
        std::function<bool()> request;
        NetEventKind failure;
        ErrorCode code;
    };
    RoomOptions closedOptions;
    closedOptions.open = false;
    std::vector<Case> cases = {
        {"full room", [&] { return c->joinRoom("Duo: DM"); }, NetEventKind::JoinRoomFailed,
         ErrorCode::RoomFull},
        {"duplicate name", [&] { return c->createRoom("Duo: DM", {}); }, NetEventKind::CreateRoomFailed,
         ErrorCode::RoomNameTaken},
        {"missing room", [&] { return c->joinRoom("Nowhere"); }, NetEventKind::JoinRoomFailed,
         ErrorCode::RoomNotFound},
        {"rejoin without a slot", [&] { return c->rejoinRoom("Duo: DM"); }, NetEventKind::JoinRoomFailed,
         ErrorCode::NoRejoinSlot},
    };
    // The requests share one client, so each refusal must leave it in the lobby or the next
    // request could not be made.
    for (auto& k : cases) {
        ASSERT_TRUE(k.request()) << k.what;
        w.frames(2);
        const NetEvent* e = c.last(k.failure);
        ASSERT_NE(e, nullptr) << k.what;
        EXPECT_EQ(e->code, k.code) << k.what << ": " << e->reason;
        EXPECT_FALSE(e->reason.empty());
        EXPECT_EQ(c->state(), ClientState::JoinedLobby) << k.what;
        // Three of the cases expect JoinRoomFailed. Without clearing, last() could find the event
        // of an earlier case when the current one produced none.
        c.events.clear();
    }
    // None of the refused requests may have taken a place: the room still has its two slots.
    EXPECT_EQ(w.net.server().findRoom("V2.0", Region::Eu, "Duo: DM")->slotCount(), 2);

    TestClient& d = w.online("Dee");
    w.create(d, "Shut", closedOptions);
    // A closed room is still found by name, so the answer is RoomClosed and not RoomNotFound.
    ASSERT_TRUE(c->joinRoom("Shut"));
    w.frames(2);
    EXPECT_EQ(c.last(NetEventKind::JoinRoomFailed)->code, ErrorCode::RoomClosed);
}

TEST(Lobby, NamesAreCappedAtTheClient) {
    NetWorld w;
    TestClient& a = w.online("Ann");
    // No frame runs between these calls and their checks: the client refuses by itself, and stays
    // in the lobby.
    EXPECT_FALSE(a->createRoom("", {}));
    EXPECT_FALSE(a->createRoom(std::string(kMaxRoomNameBytes + 1, 'r'), {}));
    EXPECT_NE(a->lastError().find("100"), std::string::npos);
    RoomOptions o;
    o.password = std::string(kMaxPasswordBytes + 1, 'p');
    EXPECT_FALSE(a->createRoom("Room", o));
    EXPECT_EQ(a->state(), ClientState::JoinedLobby);
    // A nickname is cut to its cap without splitting a character ("é" is two bytes).
    std::string longName;
    // Gives 80 bytes, which is enough to go over the cap.
    for (int i = 0; i < 40; ++i)
        longName += "é";
    a->setNickname(longName);
    EXPECT_EQ(a->nickname().size(), kMaxNicknameBytes);
    // The one-byte prefix moves each two-byte character to an odd offset, so an even cap falls in
    // the middle of one and the cut goes back a byte. With a cap of 10, for example, "x" and four
    // characters would stay, 9 bytes.
    a->setNickname(std::string("x") + longName);
    EXPECT_EQ(a->nickname().size(), kMaxNicknameBytes - 1);
    // The exact limit is still accepted; one byte more was refused above.
    w.create(a, std::string(kMaxRoomNameBytes, 'r'));
}

} // namespace
} // namespace brix::net::test

namespace brix::net::test {
namespace {

// Records what the server sends to one connection.
class WatchOutput : public ServerOutput {
public:
    explicit WatchOutput(ConnectionId watched) : watched_(watched) {}
    void send(ConnectionId to, std::span<const uint8_t> bytes, Delivery) override {
        // The server talks to thousands of connections here; the rest is dropped before the cost
        // of decoding it.
        if (to != watched_) return;
        ServerMessage m;
        std::string error;
        ASSERT_TRUE(decodeServerMessage(bytes, m, error)) << error;
        if (auto* u = std::get_if<RoomListUpdate>(&m)) updates.push_back(*u);
    }
    void close(ConnectionId) override {}
    std::vector<RoomListUpdate> updates;

private:
    ConnectionId watched_;
};

TEST(LobbyList, ALongListArrivesInChunksThatTogetherHoldEveryRoom) {
    constexpr ConnectionId kWatcher = 1;
    constexpr int kRoomCount = 5000; // more than one list message may carry
    WatchOutput out(kWatcher);
    // The server sends through the output given here, so the output is declared first and outlives
    // it.
    RoomServer server(out);
    // Encodes the message and hands it over in the same call, so the server has processed it when
    // feed returns; there are no frames to wait for.
    auto feed = [&](ConnectionId c, const ClientMessage& m) {
        std::vector<uint8_t> b;
        ASSERT_TRUE(encodeMessage(m, b));
        server.receive(c, b);
    };
    // Ids run from 1 to 5001. Number 1 is the watcher, which creates nothing, and the other 5000
    // make one room each.
    for (ConnectionId c = 1; c <= kRoomCount + 1; ++c) {
        server.connectionOpened(c);
        feed(c, Hello{kProtocolVersion, "V2.0", 0, ""});
        if (c != kWatcher)
            feed(c, CreateRoom{"Room " + std::to_string(c), 0, true, true, true, 0, {}, {}, "", "", {}});
    }
    // The watcher enters the lobby only when all rooms exist, so it gets them as one full list and
    // not as a run of small changes.
    feed(kWatcher, JoinLobby{});
    ASSERT_GT(out.updates.size(), 1u);
    size_t listed = 0;
    for (size_t i = 0; i < out.updates.size(); ++i) {
        // Only the first chunk tells the receiver to start a new list. A reset on a later one
        // would throw away the rooms that came before it.
        EXPECT_EQ(out.updates[i].reset, i == 0);
        listed += out.updates[i].rooms.size();
    }
    EXPECT_EQ(listed, size_t(kRoomCount));
    out.updates.clear();
    for (ConnectionId c = 2; c <= kRoomCount + 1; ++c)
        server.connectionClosed(c, false);
    // Removals that are still waiting to be sent have to go out before they are counted.
    server.flush();
    // Removals are split over several messages too, just like the full list.
    ASSERT_GT(out.updates.size(), 1u);
    size_t removed = 0;
    for (auto& u : out.updates)
        removed += u.removed.size();
    EXPECT_EQ(removed, size_t(kRoomCount));
}

} // namespace
} // namespace brix::net::test
