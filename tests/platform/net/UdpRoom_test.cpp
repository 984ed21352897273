/*
 * Runs whole sessions between several clients and a server over real UDP, from connecting and
 * entering a room to spawns, calls and state streams. UdpWorld owns the server and the clients,
 * and its waits pump them until a condition holds, so a result that depends on the network is
 * awaited before it is checked. Each client's host records what reached it, and the tests read
 * those records. They cover an ordinary two-player room, the loss and return of the master, and a
 * server held to a tiny sending budget.
 */
#include "UdpHarness.h"

namespace brix::net::test {
namespace {

// The tests call on this view id without spawning anything for it, unlike the ids that spawn
// returns.
constexpr int32_t kSceneView = 7;

TEST(UdpRoom, TwoClientsMeetThroughARealServer) {
    UdpWorld w;
    ASSERT_TRUE(w.started);
    UdpClient& a = w.add("Ann");
    UdpClient& b = w.add("Bob");
    ASSERT_TRUE(w.online(a));
    ASSERT_TRUE(w.online(b));
    RoomOptions o;
    o.maxPlayers = 4;
    o.properties = props({{"MapName", Value("Docks")}});
    o.lobbyKeys = {"MapName"};
    ASSERT_TRUE(w.create(a, "Arena: DM", o));
    ASSERT_TRUE(w.until([&] { return !b->roomList().empty(); }));
    // MapName shows up in the lobby because lobbyKeys names it.
    EXPECT_EQ(b->roomList()[0].lobbyProperties.at(0).second, Value("Docks"));
    ASSERT_TRUE(w.join(b, "Arena: DM"));
    EXPECT_EQ(b->masterClient(), a.me());
    EXPECT_NE(a->userId(), b->userId());

    ASSERT_TRUE(b->setLocalPlayerProperties(props({{"TeamName", Value("Team_2")}})));
    ASSERT_TRUE(a->setRoomProperties(props({{"Team1Score", Value(int32_t(3))}})));
    int32_t body = b->spawn("Characters/Team2/Swat", Vec3{1, 2, 3}, Quat::identity())[0];
    // Both targets include the caller, so each host ends up with two calls: RPCSkin from Bob and
    // DMWin from Ann.
    ASSERT_TRUE(b->rpc(body, "RPCSkin", RpcTarget::AllBuffered, {Value(int32_t(2))}));
    ASSERT_TRUE(a->rpc(kSceneView, "DMWin", RpcTarget::AllViaServer, {Value("Ann")}));
    // The changes come from two senders and may arrive in any order, so one condition waits for
    // all of them. The null check on m must come first, since findProperty reads through it.
    ASSERT_TRUE(w.until([&] {
        const RoomMember* m = a->player(b.me());
        return m && findProperty(m->properties, "TeamName") &&
               findProperty(b->room()->properties(), "Team1Score") && a.host.live.count(body) &&
               a.host.rpcs.size() >= 2 && b.host.rpcs.size() >= 2;
    }));
    EXPECT_EQ(a.host.live[body].position, (Vec3{1, 2, 3}));
    // Calls are matched by method name, not by position, because nothing fixes the order between
    // two different senders.
    for (const RpcRecord& r : a.host.rpcs) {
        EXPECT_TRUE(r.method == "RPCSkin" || r.method == "DMWin") << r.method;
        EXPECT_EQ(r.info.sender, r.method == "RPCSkin" ? b.me() : a.me()) << "stamped by the server";
    }

    // Bob spawned the body, so his observed state is the one that is streamed, and it has to turn
    // up in Ann's applied list.
    b.host.observed[body] = {Value(Vec3{4, 0, 4}), Value(int32_t(1))};
    ASSERT_TRUE(w.until([&] { return !a.host.applied.empty(); }));
    EXPECT_EQ(a.host.applied.back().state[0], Value(Vec3{4, 0, 4}));
    EXPECT_GT(a->roundTripTime(), 0.0);
    // Either round trip alone may read as 0 ms on a fast local path, so the sum is checked.
    EXPECT_GT(w.server.roundTripMs(1) + w.server.roundTripMs(2), 0u);
    EXPECT_TRUE(w.server.server().checkInvariants().empty());
}

TEST(UdpRoom, EightClientsHandOverOnADropAndOnlyTheTokenRejoins) {
    UdpWorld w;
    ASSERT_TRUE(w.started);
    std::vector<UdpClient*> c;
    for (int i = 0; i < 8; ++i) {
        c.push_back(&w.add("P" + std::to_string(i)));
        ASSERT_TRUE(w.online(*c.back()));
    }
    RoomOptions o;
    o.rejoinSeconds = 30;
    // Creating the room makes c[0] its master and player 1. The others join one after another, so
    // c[1] is next in line for the role.
    ASSERT_TRUE(w.create(*c[0], "Big: TDM", o));
    for (int i = 1; i < 8; ++i)
        ASSERT_TRUE(w.join(*c[i], "Big: TDM"));
    // Every client's own copy of the room must show all eight, since later checks read the member
    // list from those copies.
    ASSERT_TRUE(w.until([&] {
        for (UdpClient* x : c)
            if ((*x)->room()->playerCount() != 8) return false;
        return true;
    }));
    // The bot is spawned with true as its last argument. After the hand-over it must belong to the
    // new master, not stay with the client that spawned it.
    int32_t bot = (*c[0])->spawn("WaveAI/Normal/Bot", {}, {}, {}, true)[0];
    ASSERT_TRUE(w.until([&] { return c[7]->host.live.count(bot) == 1; }));

    // The master vanishes without a word: the server notices by the timeout and hands over.
    std::string token0 = (*c[0])->userId();
    c[0]->link->abandon();
    ASSERT_TRUE(w.until([&] { return (*c[1])->isMasterClient(); }, 5.0));
    for (int i = 1; i < 8; ++i) {
        ASSERT_TRUE(w.until([&] { return (*c[i])->masterClient() == c[1]->me(); }));
        // The player can be looked up without a null check because rejoinSeconds keeps the dropped
        // member in the list, marked inactive, for 30 seconds.
        EXPECT_TRUE((*c[i])->player(PlayerRef{1})->inactive) << "the slot is kept for a rejoin";
    }
    EXPECT_TRUE((*c[1])->isMine(bot));

    // A newcomer without the token cannot take the slot; the dropped client, with it, can.
    UdpClient& stranger = w.add("P0");
    ASSERT_TRUE(w.online(stranger));
    // The stranger has the nickname P0 too, but a user id of its own, so this shows that a
    // matching name does not open the slot.
    ASSERT_TRUE(stranger->rejoinRoom("Big: TDM"));
    ASSERT_TRUE(w.until([&] { return stranger.last(NetEventKind::JoinRoomFailed) != nullptr; }));
    EXPECT_EQ(stranger.last(NetEventKind::JoinRoomFailed)->code, ErrorCode::NoRejoinSlot);
    // The dropped client has to notice its own loss before it can go online again.
    ASSERT_TRUE(w.until([&] { return (*c[0])->state() == ClientState::Disconnected; }));
    ASSERT_TRUE(w.online(*c[0]));
    EXPECT_EQ((*c[0])->userId(), token0);
    ASSERT_TRUE((*c[0])->rejoinRoom("Big: TDM"));
    ASSERT_TRUE(w.until([&] { return (*c[0])->inRoom(); }));
    EXPECT_EQ(c[0]->me(), PlayerRef{1});
    EXPECT_TRUE(c[0]->last(NetEventKind::JoinedRoom)->rejoined);
    ASSERT_TRUE(w.until([&] { return !(*c[5])->player(PlayerRef{1})->inactive; }));
    EXPECT_EQ((*c[0])->masterClient(), c[1]->me()) << "the role stays where it went";
    EXPECT_TRUE(w.server.server().checkInvariants().empty());
}

// A pass that may send to only one peer handles one room's events and keeps the rest for the next
// passes: nothing taken from the transport is lost, and each sender's calls stay in order although
// the events of the two rooms are regrouped.
TEST(UdpRoom, EventsCarriedOverPassesArriveWholeAndInEachSendersOrder) {
    EnetServerOptions o = UdpWorld::fastOptions();
    o.datagramsPerPass = 1;
    UdpWorld w(o);
    ASSERT_TRUE(w.started);
    UdpClient& ann = w.add("Ann");
    UdpClient& bob = w.add("Bob");
    UdpClient& cid = w.add("Cid");
    UdpClient& dee = w.add("Dee");
    for (UdpClient* c : {&ann, &bob, &cid, &dee})
        ASSERT_TRUE(w.online(*c));
    ASSERT_TRUE(w.create(ann, "Docks"));
    ASSERT_TRUE(w.join(bob, "Docks"));
    ASSERT_TRUE(w.create(cid, "Yard"));
    ASSERT_TRUE(w.join(dee, "Yard"));
    // Empties the records so that the exact counts below cover just the calls of this burst.
    bob.host.rpcs.clear();
    dee.host.rpcs.clear();
    // One datagram a call, the two rooms' interleaved, all waiting before the server's next pass.
    constexpr int kCalls = 40;
    double now = wallSeconds();
    for (int i = 0; i < kCalls; ++i)
        for (UdpClient* c : {&ann, &cid}) {
            // Flushing after each call stops the calls from sharing a datagram. Nothing pumps the
            // world in this loop, so 80 datagrams, 40 from each sender, pile up for the server.
            ASSERT_TRUE((*c)->rpc(kSceneView, "Hit", RpcTarget::Others, {Value(int32_t(i))}));
            (*c)->sendOutgoing(now);
        }
    ASSERT_TRUE(w.until([&] { return bob.host.rpcs.size() >= size_t(kCalls) && dee.host.rpcs.size() >= size_t(kCalls); }));
    // Pumps a little longer so that a call delivered twice would show up in the exact count below.
    w.pumpFor(0.1);
    for (UdpClient* c : {&bob, &dee}) {
        ASSERT_EQ(c->host.rpcs.size(), size_t(kCalls)) << "each exactly once";
        for (int i = 0; i < kCalls; ++i)
            EXPECT_EQ(c->host.rpcs[size_t(i)].args.at(0), Value(int32_t(i))) << "in the order sent";
    }
    EXPECT_TRUE(w.server.server().checkInvariants().empty());
}

} // namespace
} // namespace brix::net::test
