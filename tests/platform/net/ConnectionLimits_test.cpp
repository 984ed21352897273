#include "NetHarness.h"

namespace brix::net::test {
namespace {

// The limits a UDP server holds its peers to, list interval included.
LocalNetworkOptions production() {
    LocalNetworkOptions o;
    o.limits = RoomServerLimits{};
    return o;
}

// A peer that goes past a limit is told which one and closed; the others play on.
TEST(ConnectionLimits, EachLimitEndsTheSessionWithItsReason) {
    const RoomServerLimits limits;
    struct Case {
        const char* what;
        const char* reason;
        std::function<void(RawPeer&)> abuse;
    };
    std::vector<Case> cases = {
        {"messages", "messages a second",
         [&](RawPeer& p) {
             for (int i = 0; i < int(limits.messageBurst) + 10; ++i)
                 p.send(Ping{double(i)});
         }},
        {"bytes", "bytes a second",
         [&](RawPeer& p) {
             Value::Array big(30, Value(std::string(30000, 'x')));
             for (int i = 0; i < 2 + int(limits.byteBurst / (30 * 30000)); ++i)
                 p.send(Rpc{7, "Chat", RpcTarget::Others, 0, big});
         }},
        {"rooms created", "rooms created a minute",
         [&](RawPeer& p) {
             for (int i = 0; i <= limits.roomsPerMinute; ++i) {
                 p.send(CreateRoom{"Mine " + std::to_string(i), 0, true, true, true, 0, {}, {}, "", "", {}});
                 p.send(LeaveRoom{});
             }
         }},
        {"lobby requests", "lobby requests a second",
         [&](RawPeer& p) {
             for (int i = 0; i < int(limits.lobbyRequestBurst) + 2; ++i)
                 p.send(i % 2 ? ClientMessage(LeaveLobby{}) : ClientMessage(JoinLobby{}));
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        NetWorld w;
        TestClient& a = w.online("Ann");
        w.create(a, "Arena: DM");
        RawPeer p(w.net);
        p.hello();
        p.send(JoinRoom{"Arena: DM", "", false, "Eve", {}});
        w.frames(3);
        ASSERT_EQ(a->room()->playerCount(), 2);
        p.take();
        if (std::string(k.what) == "lobby requests") {
            p.send(LeaveRoom{});
            w.frames(2);
        }
        k.abuse(p);
        w.frames(3);
        p.take();
        std::vector<ErrorReply> errors = p.all<ErrorReply>();
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors.back().code, ErrorCode::LimitExceeded);
        EXPECT_NE(errors.back().reason.find(k.reason), std::string::npos) << errors.back().reason;
        EXPECT_EQ(p.link().status(), LinkStatus::Idle) << "closed by the server";
        EXPECT_EQ(w.net.server().stats().kicked, 1u);
        // The room goes on without the peer.
        EXPECT_EQ(a->room()->playerCount(), 1);
        EXPECT_TRUE(a->inRoom());
        EXPECT_EQ(w.net.server().connectionCount(), 1u);
        w.expectServerConsistent();
    }
}

TEST(ConnectionLimits, AnHonestClientStaysWellInsideThem) {
    NetWorld w{production()};
    TestClient& a = w.online("Ann");
    TestClient& b = w.online("Bob");
    w.create(a, "Arena: DM");
    w.join(b, "Arena: DM");
    b.host.observed[b->spawn("Characters/Team1/Swat", {}, {}).at(0)] = {Value(Vec3{1, 2, 3})};
    b->setSendRate(30);
    for (int i = 0; i < 600; ++i) { // ten seconds of play at 60 frames a second
        if (i % 6 == 0)
            b->rpc(7, "SyncWeaponsRPC", RpcTarget::Others, {Value("syncMachineGun"), Value(0.1f)});
        w.frame();
    }
    EXPECT_EQ(w.net.server().stats().kicked, 0u);
    EXPECT_TRUE(b->inRoom());
}

// The lobby hears about changed rooms a few times a second, but at once of a room it can no
// longer join; the last place of a room goes to one of two joins that reach the server together.
TEST(ConnectionLimits, ListChangesAreRateLimitedExceptARoomLeavingTheList) {
    NetWorld w{production()};
    TestClient& a = w.online("Ann");
    TestClient& b = w.online("Bob");
    TestClient& c = w.online("Cid");
    RoomOptions two;
    two.maxPlayers = 2;
    two.lobbyKeys = {"Map"};
    w.create(a, "Duo: DM", two);
    w.frames(20);
    ASSERT_EQ(b->roomList().size(), 1u);
    int before = b.count(NetEventKind::RoomListUpdated);
    for (int i = 0; i < 12; ++i) { // 0.2 s of a lobby key changing every frame
        a->setRoomProperties(props({{"Map", Value(int32_t(i))}}));
        w.frame();
    }
    w.frames(15);
    int updates = b.count(NetEventKind::RoomListUpdated) - before;
    EXPECT_GE(updates, 1);
    EXPECT_LE(updates, 3);
    EXPECT_EQ(*b->roomList()[0].lobbyProperties[0].second.get<int32_t>(), 11) << "the last value arrives";

    // Both ask for the last place in the same frame: one gets it, and the full room is gone from
    // the list one step later, inside the list's interval.
    w.frames(int(0.1 / w.dt));
    ASSERT_TRUE(b->joinRoom("Duo: DM"));
    ASSERT_TRUE(c->joinRoom("Duo: DM"));
    w.frames(2);
    EXPECT_NE(b->inRoom(), c->inRoom());
    TestClient& refused = b->inRoom() ? c : b;
    ASSERT_NE(refused.last(NetEventKind::JoinRoomFailed), nullptr);
    EXPECT_EQ(refused.last(NetEventKind::JoinRoomFailed)->code, ErrorCode::RoomFull);
    EXPECT_TRUE(refused->roomList().empty());
    EXPECT_EQ(a->room()->playerCount(), 2);
}

} // namespace
} // namespace brix::net::test
