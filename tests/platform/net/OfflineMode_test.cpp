/*
 * Tests the edges of a client's session: offline mode, switching between offline and online,
 * refused greetings, reconnecting and lost links. Offline, the client serves rooms, spawns, calls
 * and properties by itself, yet results that would come from a server still wait for the next
 * frame. Many checks therefore compare the state before and after a frame, or the last few events
 * in their exact order. The connection tests use raw peers where a normal client would not send
 * the message in question.
 */
#include "NetHarness.h"

namespace brix::net::test {
namespace {

// Walks one client through a whole offline session, from switching it on to leaving the room, with
// the server's room count as proof that nothing goes online.
TEST(OfflineMode, ARoomInThisClientAloneWithTheSameApiAndCallbacks) {
    NetWorld w;
    TestClient& a = w.add("Ann");
    ASSERT_TRUE(a->setOfflineMode(true));
    EXPECT_TRUE(a->offlineMode());
    EXPECT_FALSE(a->connect("V2.0")); // no online connection while offline
    // Events are handed out when a frame runs, so the connection is reported here and not inside
    // setOfflineMode.
    w.frame();
    EXPECT_EQ(a->connectionState(), ConnectionState::Connected);
    EXPECT_EQ(a.kinds(), std::vector<NetEventKind>{NetEventKind::ConnectedToMaster}); // no automatic lobby

    RoomOptions o;
    o.maxPlayers = 1;
    o.properties = props({{"GameMode", Value("DM")}, {"MaxBots", Value(uint8_t(1))}});
    o.lobbyKeys = {"GameMode", "Map", "AIAllowed", "MaxBots", "WeaponsAllowed"};
    ASSERT_TRUE(a->createRoom("Offline123", o));
    w.frame();
    ASSERT_TRUE(a->inRoom());
    EXPECT_TRUE(a->room()->isOffline());
    EXPECT_TRUE(a->isMasterClient());
    EXPECT_EQ(a.kinds(), (std::vector<NetEventKind>{NetEventKind::ConnectedToMaster,
                                                    NetEventKind::CreatedRoom, NetEventKind::JoinedRoom}));
    EXPECT_EQ(*propertyAs<uint8_t>(a->room()->properties(), "MaxBots"), 1);
    EXPECT_EQ(w.net.server().roomCount(), 0u); // nothing online

    std::vector<int32_t> bot = a->spawn("WaveAI/Normal/Bot", {}, {}, {}, true);
    ASSERT_EQ(bot.size(), 1u);
    EXPECT_EQ(a.host.live.count(bot[0]), 1u);
    // Calls to All and to the master run inside rpc itself, since the only member is both. The one
    // marked ViaServer keeps its delay and runs in the next frame. A call to Others is accepted
    // but has no receiver, so it never runs.
    ASSERT_TRUE(a->rpc(bot[0], "Now", RpcTarget::All));
    ASSERT_TRUE(a->rpc(bot[0], "ToMaster", RpcTarget::MasterClient));
    ASSERT_TRUE(a->rpc(bot[0], "Round", RpcTarget::AllBufferedViaServer));
    ASSERT_TRUE(a->rpc(bot[0], "Nobody", RpcTarget::Others));
    EXPECT_EQ(a.host.methods(), (std::vector<std::string>{"Now", "ToMaster"}));
    w.frame();
    EXPECT_EQ(a.host.methods(), (std::vector<std::string>{"Now", "ToMaster", "Round"}));
    EXPECT_EQ(a.host.rpcs.back().info.sender, a.me());

    // The empty expected value means that the key must not be set yet. That holds here, so the
    // conditional write goes through, with its result checked after the next frame.
    ASSERT_TRUE(
        a->setRoomProperties(props({{"Team1Score", Value(int32_t(1))}}), props({{"Team1Score", Value()}})));
    w.frame();
    EXPECT_EQ(*propertyAs<int32_t>(a->room()->properties(), "Team1Score"), 1);
    EXPECT_EQ(a.kinds().back(), NetEventKind::RoomPropertiesChanged);

    ASSERT_TRUE(a->destroy(bot[0]));
    EXPECT_EQ(a.host.live.count(bot[0]), 0u);
    ASSERT_TRUE(a->leaveRoom());
    w.frame();
    // Only the last two events matter here. Leaving the room keeps the offline session open, so
    // the client reports being connected again and not disconnected.
    std::vector<NetEventKind> all = a.kinds(), tail(all.end() - 2, all.end());
    EXPECT_EQ(tail, (std::vector<NetEventKind>{NetEventKind::LeftRoom, NetEventKind::ConnectedToMaster}));
}

TEST(OfflineMode, LeavingAnOfflineRoomDestroysItsObjectsLocally) {
    NetWorld w;
    TestClient& a = w.add("Ann");
    a->setOfflineMode(true);
    w.frame();
    ASSERT_TRUE(a->createRoom("Offline", {}));
    w.frame();
    std::vector<int32_t> p = a->spawn("Characters/Team1/Swat", {}, {});
    std::vector<int32_t> q = a->spawn("Props/Crate", {}, {});
    // No frame runs before the next two checks: disconnect removes the objects itself, the newest
    // first, so the crate q goes before the body p.
    a->disconnect();
    EXPECT_TRUE(a.host.live.empty());
    EXPECT_EQ(a.host.destroyed, (std::vector<int32_t>{q[0], p[0]}));
    w.frame();
    std::vector<NetEventKind> all = a.kinds(), tail(all.end() - 2, all.end());
    EXPECT_EQ(tail, (std::vector<NetEventKind>{NetEventKind::LeftRoom, NetEventKind::Disconnected}));
    // Offline mode stays on: switching it on again opens a fresh offline session.
    ASSERT_TRUE(a->setOfflineMode(true));
    w.frame();
    EXPECT_EQ(a.kinds().back(), NetEventKind::ConnectedToMaster);
    ASSERT_TRUE(a->createRoom("Offline", {}));
    w.frame();
    EXPECT_TRUE(a->inRoom());
    // The room has the same name as the earlier one but starts without its objects.
    EXPECT_TRUE(a->room()->objects().empty());
}

TEST(OfflineMode, SwitchingFromAnOnlineRoomEndsThatSessionFirst) {
    NetWorld w;
    TestClient& a = w.online("Ann");
    TestClient& b = w.online("Bob");
    w.create(a, "Arena: DM");
    w.join(b, "Arena: DM");
    std::vector<int32_t> body = a->spawn("Characters/Team1/Swat", {}, {});
    w.frames(2);
    a->disconnect();                      // a scene loader disconnects ...
    ASSERT_TRUE(a->setOfflineMode(true)); // ... and the next scene switches to offline in the same frame
    // The online objects are gone before the first offline frame, so they cannot turn up in an
    // offline room.
    EXPECT_EQ(a.host.live.count(body[0]), 0u);
    w.frames(3);
    std::vector<NetEventKind> all = a.kinds(), tail(all.end() - 3, all.end());
    // The events of the old session come first and the offline connection last, so a listener
    // never sees the two sessions mixed.
    EXPECT_EQ(tail, (std::vector<NetEventKind>{NetEventKind::LeftRoom, NetEventKind::Disconnected,
                                               NetEventKind::ConnectedToMaster}));
    EXPECT_EQ(a.last(NetEventKind::Disconnected)->cause, DisconnectCause::ClientDisconnect);
    EXPECT_TRUE(a->offlineMode());
    EXPECT_EQ(a->state(), ClientState::ConnectedToMaster);
    // The online room saw Ann leave and cleaned up after her.
    EXPECT_EQ(b->room()->playerCount(), 1);
    EXPECT_EQ(b.host.live.count(body[0]), 0u);
    EXPECT_TRUE(b->isMasterClient());

    // Leaving offline mode ends in Disconnected and not in an automatic online connection. Only
    // then does connect succeed, which was refused while offline mode was on.
    ASSERT_TRUE(a->setOfflineMode(false));
    w.frame();
    EXPECT_EQ(a->state(), ClientState::Disconnected);
    EXPECT_EQ(a.kinds().back(), NetEventKind::Disconnected);
    ASSERT_TRUE(a->connect("V2.0"));
    w.frames(3);
    EXPECT_EQ(a->state(), ClientState::JoinedLobby);
}

TEST(Connection, ARefusedHelloEndsTheSession) {
    NetWorld w;
    RawPeer old(w.net);
    // The addition is done in int, so the cast brings the result back to the width of the field.
    old.send(Hello{uint16_t(kProtocolVersion + 1), "V2.0", 0, ""});
    RawPeer lost(w.net);
    lost.send(Hello{kProtocolVersion, "V2.0", 4, ""}); // no region 4
    RawPeer early(w.net);
    early.send(JoinLobby{});
    w.frames(2);
    // The comma first collects what has arrived and then looks for the error in it. If there is
    // none, at(0) throws and the test fails there.
    auto code = [](RawPeer& p) { return p.take(), p.all<ErrorReply>().at(0).code; };
    EXPECT_EQ(code(old), ErrorCode::UnsupportedProtocol);
    EXPECT_EQ(old.link().status(), LinkStatus::Idle);
    EXPECT_EQ(code(lost), ErrorCode::InvalidRegion);
    EXPECT_EQ(code(early), ErrorCode::ProtocolError);
    EXPECT_EQ(early.link().status(), LinkStatus::Open);
    // Of three peers one is left. The two with a bad Hello lost their connection, while the one
    // that spoke before its Hello got an error and kept its link.
    EXPECT_EQ(w.net.server().connectionCount(), 1u);
}

TEST(Connection, RegionChoiceAndReconnectionKeepTheUserId) {
    NetWorld w;
    TestClient& a = w.add("Ann");
    ASSERT_TRUE(a->connectToRegion(Region::Asia, "2.0"));
    w.frames(3);
    EXPECT_EQ(a->region(), Region::Asia);
    std::string id = a->userId();
    a->disconnect();
    w.frames(2);
    ASSERT_TRUE(a->connectToRegion(Region::Jp, "2.0"));
    w.frames(3);
    // The id is kept by the client across sessions, even when the second one is in another region.
    EXPECT_EQ(a->userId(), id);
    EXPECT_EQ(regionToken(a->region()), std::string("jp"));
    EXPECT_EQ(regionFromToken("ru"), Region::Ru);
    // Hello carries the region as a number, so these values are part of the protocol and must not
    // shift when a region is added.
    EXPECT_EQ(static_cast<int>(Region::Ru), 11);
}

TEST(Connection, ALostLinkIsReportedAfterWhatArrivedBeforeIt) {
    NetWorld w;
    TestClient& a = w.online("Ann");
    TestClient& b = w.online("Bob");
    w.create(a, "Arena: DM");
    w.join(b, "Arena: DM");
    // The call goes to scene view 5, so no object has to be spawned for it.
    ASSERT_TRUE(a->rpc(5, "Before", RpcTarget::Others));
    w.net.step(w.t); // Bob's inbox now holds the call ...
    w.net.dropLink(b.linkId);
    w.net.step(w.t); // ... and his link is gone before he dispatches
    // Clearing the events here leaves only those of the single dispatch below: the waiting call
    // must run while Bob is still in the room, and the loss is reported after it.
    b.events.clear();
    b->dispatchIncoming(w.t);
    EXPECT_EQ(b.host.methods(), std::vector<std::string>{"Before"});
    EXPECT_EQ(b.kinds(), (std::vector<NetEventKind>{NetEventKind::LeftRoom, NetEventKind::Disconnected}));
    EXPECT_EQ(b.last(NetEventKind::Disconnected)->cause, DisconnectCause::ConnectionLost);
    EXPECT_EQ(b->connectionState(), ConnectionState::Disconnected);
    ASSERT_TRUE(b->connect("V2.0")); // and it may connect again
    w.frames(3);
    EXPECT_EQ(b->state(), ClientState::JoinedLobby);
}

} // namespace
} // namespace brix::net::test
