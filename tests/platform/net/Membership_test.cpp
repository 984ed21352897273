/*
 * Checks who is in a room, who is its master and what happens to a member's slot when it leaves,
 * drops or returns. The fixture puts three clients in the lobby; each test then calls SetUpRoom,
 * which makes the first client the creator and master with actor number 1, and the others numbers
 * 2 and 3. Afterwards the tests leave, cut links or reconnect, run frames, and compare the events
 * and views of the remaining members. Raw peers send what a real client would refuse to send.
 */
#include "NetHarness.h"

namespace brix::net::test {
namespace {

class Membership : public ::testing::Test {
protected:
    // Called by the tests and not by SetUp, because the time a dropped member's slot is kept
    // differs between them. With the default of 0 a dropped member is removed at once.
    void SetUpRoom(float rejoinSeconds = 0) {
        RoomOptions o;
        o.rejoinSeconds = rejoinSeconds;
        w.create(a, "Arena: DM", o);
        w.join(b, "Arena: DM");
        w.join(c, "Arena: DM");
        w.frames(1);
    }
    const ServerRoom* serverRoom() { return w.net.server().findRoom("V2.0", Region::Eu, "Arena: DM"); }
    NetWorld w;
    TestClient& a = w.online("Ann", "V2.0", Region::Eu);
    TestClient& b = w.add("Bob");
    TestClient& c = w.online("Cid");
    // Runs after the members are built, so the second client connects last although it joins the
    // room second. Actor numbers follow the order of joining, not of connecting.
    void SetUp() override {
        ASSERT_TRUE(b->connect("V2.0"));
        w.frames(3);
    }
};

TEST_F(Membership, ActorNumbersCountUpAndAreNeverReused) {
    SetUpRoom();
    EXPECT_EQ(a.me(), PlayerRef{1});
    EXPECT_EQ(b.me(), PlayerRef{2});
    EXPECT_EQ(c.me(), PlayerRef{3});
    ASSERT_EQ(a->room()->members().size(), 3u);
    EXPECT_EQ(a->room()->members()[1].nickname, "Bob");
    // One event for each of the two later joiners; a client's own entry is not reported to it this
    // way.
    EXPECT_EQ(a.count(NetEventKind::PlayerEntered), 2);
    ASSERT_TRUE(c->leaveRoom());
    w.frames(3);
    EXPECT_EQ(a.last(NetEventKind::PlayerLeft)->player, PlayerRef{3});
    w.join(c, "Arena: DM");
    // Number 3 was given up by the same client a moment ago, yet the next join gets 4. A reused
    // number could make old references point at a new player.
    EXPECT_EQ(c.me(), PlayerRef{4});
    EXPECT_EQ(a->room()->playerCount(), 3);
}

TEST_F(Membership, OnlyTheMasterHandsOver) {
    SetUpRoom();
    EXPECT_TRUE(a->isMasterClient());
    // Both refusals come from the client: the first caller is not the master, and actor 42 is not
    // in the room.
    EXPECT_FALSE(b->setMasterClient(c.me()));
    EXPECT_FALSE(a->setMasterClient(PlayerRef{42}));
    ASSERT_TRUE(a->setMasterClient(c.me()));
    w.frames(3);
    // The old master, the new one and the bystander must all hear of the change, including the
    // client that asked for it.
    for (TestClient* t : {&a, &b, &c}) {
        EXPECT_EQ((*t)->masterClient(), c.me());
        ASSERT_NE(t->last(NetEventKind::MasterClientSwitched), nullptr);
        EXPECT_EQ(t->last(NetEventKind::MasterClientSwitched)->player, c.me());
    }
    EXPECT_TRUE(c->isMasterClient());
    EXPECT_FALSE(a->isMasterClient());
}

TEST_F(Membership, OnlyTheMasterOpensClosesHidesOrResizesTheRoom) {
    SetUpRoom();
    EXPECT_FALSE(b->setRoomOpen(false));
    EXPECT_FALSE(b->setRoomVisible(false));
    EXPECT_FALSE(b->setMaxPlayers(2));
    // A hand-made member sends the flags anyway: the server refuses and nothing changes.
    RawPeer evil(w.net);
    evil.hello();
    evil.send(JoinRoom{"Arena: DM", "", false, "Eve", {}});
    w.frames(3);
    // Empties the inbox of the answers to the greeting and the join, so the next take() holds only
    // the reply to the flags.
    evil.take();
    // The mask names the three fields to change; the values after it would close the room, hide it
    // and set its size to 4.
    const SetRoomFlags all{SetRoomFlags::Open | SetRoomFlags::Visible | SetRoomFlags::MaxPlayers, false,
                           false, 4};
    // A digest of the server's state, compared after the refusal to catch any change, even one
    // that clients are not told about.
    std::string before = w.net.server().digest();
    evil.send(all);
    w.frames(2);
    std::vector<ServerMessage> replies = evil.take();
    ASSERT_EQ(replies.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<ErrorReply>(replies[0]));
    EXPECT_EQ(std::get<ErrorReply>(replies[0]).code, ErrorCode::NotMaster);
    EXPECT_EQ(w.net.server().digest(), before);
    EXPECT_TRUE(c->room()->isOpen());
    // The master may, and after a hand-over only the new master may.
    ASSERT_TRUE(a->setRoomOpen(false));
    // Sent right after the close and in the same frame. The order matters: the close has to reach
    // the server while the sender is still master.
    ASSERT_TRUE(a->setMasterClient(b.me()));
    w.frames(3);
    EXPECT_FALSE(c->room()->isOpen());
    EXPECT_FALSE(a->setRoomOpen(true));
    ASSERT_TRUE(b->setRoomOpen(true));
    w.frames(2);
    EXPECT_TRUE(c->room()->isOpen());
}

TEST_F(Membership, MasterLeavingPassesToTheLowestActorNumber) {
    SetUpRoom();
    ASSERT_TRUE(a->setMasterClient(c.me()));
    w.frames(2);
    ASSERT_TRUE(c->leaveRoom());
    w.frames(3);
    EXPECT_EQ(a->masterClient(), a.me()); // lowest remaining, not the next after the leaver
    EXPECT_EQ(b->masterClient(), a.me());
    EXPECT_EQ(b.kinds().back(), NetEventKind::MasterClientSwitched);
}

TEST_F(Membership, MasterDroppingPassesTheRoleAndTheDroppedClientLearnsIt) {
    SetUpRoom();
    // Cuts the connection without a leave request, so the server has to notice the loss by itself.
    w.net.dropLink(a.linkId);
    w.frames(3);
    EXPECT_EQ(b->masterClient(), b.me());
    EXPECT_EQ(c->masterClient(), b.me());
    EXPECT_EQ(b.last(NetEventKind::PlayerLeft)->player, PlayerRef{1});
    // The room keeps no slots, so the member is gone for good and is not marked inactive.
    EXPECT_FALSE(b.last(NetEventKind::PlayerLeft)->inactive);
    EXPECT_EQ(a->state(), ClientState::Disconnected);
    // Only the end of the log is compared. The client must report leaving the room before it
    // reports the lost connection.
    std::vector<NetEventKind> all = a.kinds(), tail(all.end() - 2, all.end());
    EXPECT_EQ(tail, (std::vector<NetEventKind>{NetEventKind::LeftRoom, NetEventKind::Disconnected}));
    EXPECT_EQ(a.last(NetEventKind::Disconnected)->cause, DisconnectCause::ConnectionLost);
    w.expectServerConsistent();
}

TEST_F(Membership, ADroppedMemberKeepsItsSlotWhileTheRoomKeepsIt) {
    // Ten seconds are 600 frames, far more than this test runs, so the slot cannot expire on the
    // way.
    SetUpRoom(10.0f);
    std::vector<int32_t> body = b->spawn("Characters/Team1/Swat", {}, {});
    ASSERT_TRUE(b->setLocalPlayerProperties(props({{"Kills", Value(int32_t(4))}})));
    w.frames(2);
    w.net.dropLink(b.linkId);
    w.frames(2);
    const RoomMember* slot = a->player(PlayerRef{2});
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->inactive);
    EXPECT_TRUE(a.last(NetEventKind::PlayerLeft)->inactive);
    // The fake host files an object under its first view id, which is why body[0] is enough to
    // find it.
    EXPECT_EQ(a.host.live.count(body[0]), 1u); // kept with the slot
    EXPECT_TRUE(a->isMine(body[0]));           // the master looks after it meanwhile
    // Bob comes back with his session token and gets his slot, properties and objects back.
    ASSERT_TRUE(b->connect("V2.0"));
    w.frames(3);
    // Reconnecting only leads back to the lobby; the room has to be asked for again in a separate
    // step.
    ASSERT_TRUE(b->rejoinRoom("Arena: DM"));
    w.frames(3);
    ASSERT_TRUE(b->inRoom());
    EXPECT_EQ(b.me(), PlayerRef{2});
    EXPECT_TRUE(b.last(NetEventKind::JoinedRoom)->rejoined);
    EXPECT_EQ(*propertyAs<int32_t>(b->localPlayerProperties(), "Kills"), 4);
    EXPECT_TRUE(b->isMine(body[0]));
    EXPECT_EQ(b.host.live.count(body[0]), 1u);
    EXPECT_FALSE(a->player(PlayerRef{2})->inactive);
    EXPECT_TRUE(a.last(NetEventKind::PlayerEntered)->rejoined);
    // A rejoiner's next spawn skips the view ids it already holds.
    std::vector<int32_t> more = b->spawn("Props/Crate", {}, {});
    ASSERT_EQ(more.size(), 1u);
    EXPECT_NE(more[0], body[0]);
    w.frames(2);
    EXPECT_EQ(a.last(NetEventKind::RequestRefused), nullptr);
    w.expectServerConsistent();
}

TEST_F(Membership, AnExpiredSlotIsRemovedWithItsObjects) {
    SetUpRoom(1.0f);
    std::vector<int32_t> body = b->spawn("Characters/Team1/Swat", {}, {});
    w.frames(2);
    w.net.dropLink(b.linkId);
    w.frames(2);
    EXPECT_NE(a->player(PlayerRef{2}), nullptr);
    // 70 frames at 1/60 s are about 1.17 s. The two frames before the previous check were only
    // about 0.03 s, so the slot was still there then.
    w.frames(70); // a little over the second the slot is kept
    EXPECT_EQ(a->player(PlayerRef{2}), nullptr);
    // A second PlayerLeft for the same player: the first one, at the drop, said inactive, and this
    // one says that the slot is gone.
    EXPECT_FALSE(a.last(NetEventKind::PlayerLeft)->inactive);
    EXPECT_EQ(a.host.live.count(body[0]), 0u);
    ASSERT_TRUE(b->connect("V2.0"));
    w.frames(3);
    ASSERT_TRUE(b->rejoinRoom("Arena: DM"));
    w.frames(3);
    EXPECT_EQ(b.last(NetEventKind::JoinRoomFailed)->code, ErrorCode::NoRejoinSlot);
}

TEST_F(Membership, APlainLeaveGivesUpTheSlotAndAnActiveUserCannotJoinTwice) {
    // The slot would be kept for ten seconds after a drop, so the refusal below is due to the
    // plain leave and not to time running out.
    SetUpRoom(10.0f);
    ASSERT_TRUE(b->leaveRoom());
    w.frames(3);
    EXPECT_EQ(a->player(PlayerRef{2}), nullptr);
    ASSERT_TRUE(b->rejoinRoom("Arena: DM"));
    w.frames(3);
    EXPECT_EQ(b.last(NetEventKind::JoinRoomFailed)->code, ErrorCode::NoRejoinSlot);
}

TEST_F(Membership, OnlyTheSessionTokenCarriesAnIdentityToAnotherConnection) {
    SetUpRoom(10.0f);
    // take() comes first because all() only looks through messages that were already decoded.
    // Without any Welcome the result is an empty one, which fails the comparisons.
    auto welcome = [](RawPeer& p) {
        p.take();
        std::vector<Welcome> w = p.all<Welcome>();
        return w.empty() ? Welcome{} : w.back();
    };
    RawPeer first(w.net), thief(w.net), heir(w.net);
    first.hello();
    w.frames(2);
    Welcome given = welcome(first);
    // The token has two characters for each random byte.
    EXPECT_EQ(given.sessionToken.size(), 2 * kSessionTokenRandomBytes);
    first.send(JoinRoom{"Arena: DM", "", false, "Dee", {}});
    w.frames(2);
    // The newest member is at the end of the list, and this peer was the last to join.
    const int32_t dee = a->room()->members().back().player.actor;

    // A made-up token, or one a letter off, is a new identity: nothing to rejoin.
    std::string forged = given.sessionToken;
    // Picks a letter that surely differs from the first one: "a" becomes "b", and anything else
    // becomes "a".
    forged[0] = forged[0] == 'a' ? 'b' : 'a';
    thief.send(Hello{kProtocolVersion, "V2.0", 0, forged});
    thief.send(JoinRoom{"Arena: DM", "", true, "Dee", {}});
    w.frames(2);
    EXPECT_NE(welcome(thief).userId, given.userId);
    ASSERT_FALSE(thief.all<JoinFailed>().empty());
    EXPECT_EQ(thief.all<JoinFailed>().back().code, ErrorCode::NoRejoinSlot);
    // The failed attempt must not disturb the real owner, who is still active in its slot.
    EXPECT_FALSE(a->player(PlayerRef{dee})->inactive);

    // The real token continues the identity: the older connection is dropped, its slot kept and
    // resumed by the new one.
    heir.send(Hello{kProtocolVersion, "V2.0", 0, given.sessionToken});
    heir.send(JoinRoom{"Arena: DM", "", true, "Dee", {}});
    w.frames(3);
    EXPECT_EQ(welcome(heir).userId, given.userId);
    ASSERT_FALSE(heir.all<RoomJoined>().empty());
    // Same actor number as before, so the slot was resumed and no new member was added.
    EXPECT_EQ(heir.all<RoomJoined>().back().localActor, dee);
    EXPECT_TRUE(heir.all<RoomJoined>().back().rejoined);
    EXPECT_NE(first.link().status(), LinkStatus::Open);
    EXPECT_FALSE(a->player(PlayerRef{dee})->inactive);
    w.expectServerConsistent();
}

TEST_F(Membership, LeavingReturnsToTheLobbyAndTheRoomGoesWithItsLastMember) {
    SetUpRoom();
    ASSERT_TRUE(b->leaveRoom());
    EXPECT_FALSE(b->inRoom());
    // Leaving takes effect in the client at once, before the server has answered; the lobby is
    // reached only after the frames below.
    EXPECT_EQ(b->state(), ClientState::Leaving);
    EXPECT_FALSE(b->rpc(5, "Late", RpcTarget::All)); // nothing is sent after leaving
    w.frames(3);
    std::vector<NetEventKind> all = b.kinds(), tail(all.end() - 4, all.end());
    EXPECT_EQ(tail, (std::vector<NetEventKind>{NetEventKind::LeftRoom, NetEventKind::ConnectedToMaster,
                                               NetEventKind::JoinedLobby, NetEventKind::RoomListUpdated}));
    // With these two gone the room is empty, and the server must drop it without any further
    // request.
    a->leaveRoom();
    c->leaveRoom();
    w.frames(3);
    EXPECT_EQ(w.net.server().roomCount(), 0u);
    w.expectServerConsistent();
}

} // namespace
} // namespace brix::net::test
