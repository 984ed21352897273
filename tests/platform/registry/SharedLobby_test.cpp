/*
 * Runs up to three room servers in one process against one Redis and checks that players meet a
 * single lobby: shared lists, creates and joins sent to another server, tickets, name claims, and
 * recovery after Redis is lost. A test builds a Cluster, brings clients online, and calls settle()
 * before a create, since the loads the servers know of decide where it goes. Servers and clients
 * advance only while until() pumps them, so remote effects are waited for and not read at once.
 * UdpClient follows a redirect by itself; RawUdp leaves the ticket in the test's hands, to be
 * replayed or misused. RedisProbe reads and writes the shared keys directly.
 */
#include "RegistryHarness.h"

#include <algorithm>

namespace brix::registry::test {
namespace {

using Names = std::vector<std::string>;

// Loads are kept equal at first, so each create stays where it is asked; then one server is
// crowded to push a create away.
TEST(SharedLobby, RoomsOfEveryServerAreInEveryListAndNewOnesGoToTheLeastLoaded) {
    BRIX_NEED_REDIS();
    Cluster w(3);
    ASSERT_TRUE(w.ready);
    Node &a = *w.nodes[0], &b = *w.nodes[1], &c = *w.nodes[2];
    // One watcher on each server stays in the lobby, so a list can be compared on all three. They
    // take clients[0] to clients[2].
    std::vector<UdpClient*> watchers{&w.add("Wa", a), &w.add("Wb", b), &w.add("Wc", c)};
    for (UdpClient* x : watchers)
        ASSERT_TRUE(w.online(*x));
    // Compares order as well as names, so the rooms must appear in the order they were made on
    // every server.
    auto everyList = [&](const Names& names) {
        return w.until([&] {
            for (UdpClient* x : watchers)
                if (Cluster::listed(*x) != names) return false;
            return true;
        });
    };

    // The least loaded server, or on equal loads the one asked, gets each create.
    RoomOptions o;
    o.maxPlayers = 4;
    o.lobbyKeys = {"MapName"};
    o.properties = props({{"MapName", Value("Docks")}});
    const std::vector<std::pair<Node*, const char*>> rooms{{&a, "Alpha"}, {&b, "Bravo"}, {&c, "Charlie"}};
    // One maker on each server keeps the loads level at two clients apiece. They become clients[3]
    // to clients[5].
    for (auto [node, name] : rooms)
        ASSERT_TRUE(w.online(w.add(std::string("Maker of ") + name, *node)));
    Names made;
    for (size_t i = 0; i < rooms.size(); ++i) {
        auto [node, name] = rooms[i];
        // Without this a server could choose by loads that were true before the last create, and
        // the room could land elsewhere.
        ASSERT_TRUE(w.settle());
        // The three watchers come first in clients, so the maker of rooms[i] is at 3 + i.
        ASSERT_TRUE(w.create(*w.clients[3 + i], name, o));
        EXPECT_EQ(w.holder(name), node) << name;
        made.push_back(name);
        ASSERT_TRUE(everyList(made)) << "after " << name;
    }
    // Entry 0 is Alpha, held by A and read here from B's list, so the property and the player
    // limit have crossed through Redis.
    EXPECT_EQ((*watchers[1])->roomList()[0].lobbyProperties.at(0).second, Value("Docks"));
    EXPECT_EQ((*watchers[1])->roomList()[0].maxPlayers, 4);

    // Changes reach every list: a lobby property, a room made private, a room full.
    UdpClient& alphaMaker = *w.clients[3];
    UdpClient& bravoMaker = *w.clients[4];
    ASSERT_TRUE(alphaMaker->setRoomProperties(props({{"MapName", Value("Harbour")}})));
    // The empty check comes first because indexing an empty list is undefined.
    ASSERT_TRUE(w.until([&] {
        for (UdpClient* x : watchers)
            if ((*x)->roomList().empty() || !((*x)->roomList()[0].lobbyProperties.at(0).second == Value("Harbour")))
                return false;
        return true;
    }));
    ASSERT_TRUE(alphaMaker->setRoomVisible(false));
    // Bravo's maker already fills the single place, so the room is full and leaves the lists, as
    // the hidden Alpha does. Only Charlie remains.
    ASSERT_TRUE(bravoMaker->setMaxPlayers(1));
    ASSERT_TRUE(everyList({"Charlie"}));

    // A server with more on it sends the create elsewhere: the client follows, unaware.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(w.online(w.add("Crowd " + std::to_string(i), a)));
    // A now has six clients against two on B and two on C. The create below must find A knowing
    // that, or it would stay there.
    ASSERT_TRUE(w.settle());
    UdpClient& mover = *watchers[0];
    std::string idOnA = mover->userId();
    ASSERT_TRUE(w.create(mover, "Delta"));
    ASSERT_NE(w.holder("Delta"), nullptr);
    // B and C are equally loaded here, so the test only requires that the room is not on A.
    EXPECT_NE(w.holder("Delta"), &a);
    EXPECT_EQ(mover->userId(), idOnA) << "the identity goes along";
    EXPECT_NE(mover.last(NetEventKind::CreatedRoom), nullptr);
    // The change of server must not show as a lost connection: the client sees its room created
    // and no Disconnected event.
    EXPECT_EQ(mover.last(NetEventKind::Disconnected), nullptr);
    EXPECT_TRUE(w.until([&] { return Cluster::listed(*watchers[2]) == Names{"Charlie", "Delta"}; }));
    EXPECT_TRUE(a.logged("sent to " + w.holder("Delta")->address() + " to create room 'Delta'"));
}

// Follows one guest from A to a room on B, then through a lost link and back into the same slot.
TEST(SharedLobby, AJoinAcrossServersCarriesTheIdentityAndTheRoomPlays) {
    BRIX_NEED_REDIS();
    Cluster w(2);
    ASSERT_TRUE(w.ready);
    Node &a = *w.nodes[0], &b = *w.nodes[1];
    // With one client on each server the loads are equal, so Arena stays on B and the guest on A
    // has to cross.
    UdpClient& host = w.add("Host", b);
    UdpClient& guest = w.add("Guest", a);
    ASSERT_TRUE(w.online(host) && w.online(guest));
    ASSERT_TRUE(w.settle());
    RoomOptions o;
    // Keeps the guest's slot for 20 seconds after the link drops; the rejoin at the end depends on
    // it.
    o.rejoinSeconds = 20;
    ASSERT_TRUE(w.create(host, "Arena", o));
    ASSERT_EQ(w.holder("Arena"), &b);
    ASSERT_TRUE(w.until([&] { return Cluster::listed(guest) == Names{"Arena"}; }));

    std::string idOnA = guest->userId();
    ASSERT_TRUE(guest->joinRoom("Arena"));
    // Both ends are waited for: the guest may be in before the host has heard of it.
    ASSERT_TRUE(w.until([&] { return guest->inRoom() && host->room()->playerCount() == 2; }));
    EXPECT_EQ(guest->userId(), idOnA);
    // The host took slot 1 by creating the room, so the guest is member 2.
    EXPECT_EQ(b.room("Arena")->member(2)->userId, idOnA) << "the ticket's user, not a new one";
    EXPECT_EQ(guest.last(NetEventKind::Disconnected), nullptr);
    EXPECT_TRUE(b.logged("came with a ticket to join room 'Arena'"));

    int32_t body = guest->spawn("Characters/Team1/Swat", Vec3{1, 2, 3}, Quat::identity())[0];
    ASSERT_TRUE(guest->rpc(body, "RPCSkin", RpcTarget::AllBuffered, {Value(int32_t(2))}));
    ASSERT_TRUE(host->rpc(7, "DMWin", RpcTarget::Others, {Value("Host")}));
    ASSERT_TRUE(w.until([&] { return host.host.live.count(body) && !host.host.rpcs.empty() && !guest.host.rpcs.empty(); }));

    // A dropped link comes back to the server it was sent to, and the slot is there.
    guest.link->abandon();
    // The client has to notice the loss before it is asked to connect again.
    ASSERT_TRUE(w.until([&] { return guest->state() == ClientState::Disconnected; }));
    ASSERT_TRUE(guest->connect("V2.0"));
    ASSERT_TRUE(w.until([&] { return guest->inLobby(); }));
    EXPECT_EQ(guest->userId(), idOnA);
    ASSERT_TRUE(guest->rejoinRoom("Arena"));
    ASSERT_TRUE(w.until([&] { return guest->inRoom(); }));
    EXPECT_TRUE(guest.last(NetEventKind::JoinedRoom)->rejoined);
    // The same number as before the drop: the old slot was taken up again and no third one was
    // opened.
    EXPECT_EQ(guest->localPlayer().actor, 2);
}

// Collects three tickets for one room, then spends each in a different way: properly, at the wrong
// server, and for the wrong room.
TEST(SharedLobby, TicketsAreSingleUseForOneServerAndOneRoom) {
    BRIX_NEED_REDIS();
    Cluster w(3);
    ASSERT_TRUE(w.ready);
    Node &a = *w.nodes[0], &b = *w.nodes[1], &c = *w.nodes[2];
    // A RawUdp is used because a UdpClient would follow the redirect and spend the ticket itself.
    RawUdp& asker = w.raw(a.port());
    asker.send(Hello{kProtocolVersion, "V2.0", 0, ""});
    UdpClient& host = w.add("Host", b);
    // The asker, the host and the bystander put one connection on each server, so the host's
    // create stays on B.
    ASSERT_TRUE(w.online(host) && w.online(w.add("Bystander", c)));
    ASSERT_TRUE(w.until([&] { return asker.last<Welcome>(); }));
    std::string user = asker.last<Welcome>()->userId;
    ASSERT_TRUE(w.settle());
    ASSERT_TRUE(w.create(host, "Arena"));
    ASSERT_EQ(w.holder("Arena"), &b);
    // A must have read of Arena first, or it could not send a join for it to B.
    ASSERT_TRUE(w.until([&] { return a.registry->stats().remoteRooms == 1; }));

    // Asked at A for a room of B: each ask brings a fresh ticket for B.
    auto ticket = [&] {
        // Counts redirects instead of looking at the last one, which from the second ask on would
        // still be the old one.
        size_t before = asker.count<Redirect>();
        asker.send(JoinRoom{"Arena", "", false, "Raw", {}});
        EXPECT_TRUE(w.until([&] { return asker.count<Redirect>() > before; }));
        EXPECT_EQ(asker.last<Redirect>()->address, b.address());
        return asker.last<Redirect>()->ticket;
    };
    // The declarators are evaluated left to right, so the names match the order in which the
    // tickets were given.
    std::string first = ticket(), second = ticket(), third = ticket();
    EXPECT_EQ(first.size(), kMaxTicketBytes);
    EXPECT_NE(first, second);

    // The holder of a good ticket becomes the user it was given for.
    RawUdp& good = w.raw(b.port());
    // This spends the first ticket, which the "spent" case below then shows again.
    good.send(Hello{kProtocolVersion, "V2.0", 0, "", first});
    ASSERT_TRUE(w.until([&] { return good.last<Welcome>(); }));
    EXPECT_EQ(good.last<Welcome>()->userId, user);

    struct Case {
        const char* what;
        const Node* at;
        std::string ticket;
    };
    // The second ticket has not been used anywhere, so being shown at C is the only reason to
    // refuse it.
    for (const Case& k : {Case{"spent", &b, first}, Case{"for another server", &c, second},
                          Case{"made up", &b, std::string(32, 'a')}, Case{"not a ticket", &b, "../../x"}}) {
        RawUdp& r = w.raw(k.at->port());
        r.send(Hello{kProtocolVersion, "V2.0", 0, "", k.ticket});
        // Waits for either answer, so a ticket wrongly accepted fails at once and not after eight
        // seconds.
        ASSERT_TRUE(w.until([&] { return r.last<ErrorReply>() || r.last<Welcome>(); })) << k.what;
        EXPECT_EQ(r.last<Welcome>(), nullptr) << k.what;
        EXPECT_EQ(r.last<ErrorReply>()->code, ErrorCode::NotAuthorized) << k.what;
        EXPECT_TRUE(w.until([&] { return r.status() == LinkStatus::Idle; })) << k.what << ": closed";
    }

    // The ticket is for one room: the first request for another is refused.
    RawUdp& stray = w.raw(b.port());
    // The third ticket is good at B, so the greeting is accepted and the refusal comes only with
    // the request that names another room.
    stray.send(Hello{kProtocolVersion, "V2.0", 0, "", third});
    ASSERT_TRUE(w.until([&] { return stray.last<Welcome>(); }));
    stray.send(JoinRoom{"Other", "", false, "Raw", {}});
    ASSERT_TRUE(w.until([&] { return stray.last<JoinFailed>(); }));
    EXPECT_EQ(stray.last<JoinFailed>()->code, ErrorCode::NotAuthorized);
}

// The creation id, together with the user, tells a repeated create from a rival one. The test
// repeats a create before and after the room exists, then tries the name as somebody else.
TEST(SharedLobby, ARepeatedCreateMakesOneRoomWhereverItIsAsked) {
    BRIX_NEED_REDIS();
    Cluster w(3);
    ASSERT_TRUE(w.ready);
    Node& a = *w.nodes[0];
    RawUdp& asker = w.raw(a.port());
    asker.send(Hello{kProtocolVersion, "V2.0", 0, ""});
    ASSERT_TRUE(w.until([&] { return asker.last<Welcome>(); }));
    CreateRoom create;
    create.name = "Once";
    // Holds the creator's slot, so a repeat of the create can return to it.
    create.rejoinSeconds = 30;
    create.nickname = "Raw";
    create.creationId = "0123456789abcdef0123456789abcdef";
    // The same create three times, as a client that never heard back would send it: each time
    // the answer names the same server, for a room that does not exist yet.
    std::set<std::string> sentTo;
    for (int i = 0; i < 3; ++i) {
        size_t before = asker.count<Redirect>();
        asker.send(create);
        ASSERT_TRUE(w.until([&] { return asker.count<Redirect>() > before; })) << i;
        sentTo.insert(asker.last<Redirect>()->address);
    }
    ASSERT_EQ(sentTo.size(), 1u);
    EXPECT_NE(*sentTo.begin(), a.address()) << "A carries the asker's load";
    Node* target = nullptr;
    // Turns the address in the redirect back into the server object, whose rooms are inspected
    // later.
    for (auto& n : w.nodes)
        if (n->address() == *sentTo.begin()) target = n.get();
    ASSERT_NE(target, nullptr);

    // Spends a ticket at the target, repeats the same create there and returns the connection with
    // whichever answer came. The return type is written out so that a reference is returned; it
    // stays valid as more connections are added, since raws holds pointers.
    auto arrive = [&](const std::string& ticket) -> RawUdp& {
        RawUdp& r = w.raw(target->port());
        r.send(Hello{kProtocolVersion, "V2.0", 0, "", ticket});
        EXPECT_TRUE(w.until([&] { return r.last<Welcome>(); }));
        r.send(create);
        EXPECT_TRUE(w.until([&] { return r.last<RoomJoined>() || r.last<JoinFailed>(); }));
        return r;
    };
    // Uses the newest of the three tickets; the two before it are left unspent.
    RawUdp& first = arrive(asker.last<Redirect>()->ticket);
    ASSERT_NE(first.last<RoomJoined>(), nullptr) << (first.last<JoinFailed>() ? first.last<JoinFailed>()->reason : "");
    EXPECT_TRUE(first.last<RoomJoined>()->created);

    // A second player makes a mistake visible: if the repeated create opened a new slot, the room
    // would count three and not two.
    UdpClient& companion = w.add("Companion", *target);
    ASSERT_TRUE(w.online(companion));
    ASSERT_TRUE(companion->joinRoom("Once"));
    ASSERT_TRUE(w.until([&] { return companion->inRoom(); }));

    // Asked again after it was made (its answer lost with the link): the same room, the same slot.
    size_t before = asker.count<Redirect>();
    asker.send(create);
    ASSERT_TRUE(w.until([&] { return asker.count<Redirect>() > before; }));
    EXPECT_EQ(asker.last<Redirect>()->address, target->address());
    // The test has not closed the first connection, so the repeat claims a slot whose earlier link
    // is still there.
    RawUdp& again = arrive(asker.last<Redirect>()->ticket);
    ASSERT_NE(again.last<RoomJoined>(), nullptr);
    // Both flags are set: the room is the one this create made, and the player returned to a slot
    // in it.
    EXPECT_TRUE(again.last<RoomJoined>()->created);
    EXPECT_TRUE(again.last<RoomJoined>()->rejoined);
    EXPECT_EQ(again.last<RoomJoined>()->localActor, 1);
    // Looks at every server, because a duplicate could as well have been made on another one.
    int rooms = 0;
    for (auto& n : w.nodes)
        rooms += n->room("Once") != nullptr;
    EXPECT_EQ(rooms, 1);
    EXPECT_EQ(target->room("Once")->slotCount(), 2);
    EXPECT_EQ(companion->room()->playerCount(), 2);

    // Another create of the name is refused, another id or another user alike, at any server.
    struct Case {
        const char* what;
        Node* at;
        std::string creationId;
    };
    // The first case keeps the creation id but arrives as a new user, since its Hello carries no
    // ticket. The second changes the id too.
    for (const Case& k : {Case{"another user", &a, create.creationId}, Case{"another id", w.nodes[2].get(), "ff"}}) {
        RawUdp& r = w.raw(k.at->port());
        r.send(Hello{kProtocolVersion, "V2.0", 0, ""});
        CreateRoom other = create;
        other.creationId = k.creationId;
        r.send(other);
        // A redirect or a join would be the wrong answer; waiting for them as well makes such a
        // failure show at once.
        ASSERT_TRUE(w.until([&] { return r.last<JoinFailed>() || r.last<Redirect>() || r.last<RoomJoined>(); }))
            << k.what;
        ASSERT_NE(r.last<JoinFailed>(), nullptr) << k.what;
        EXPECT_EQ(r.last<JoinFailed>()->code, ErrorCode::RoomNameTaken) << k.what;
    }
}

// Two players on different servers race for one place on a third, so the decision has to be made
// by the server that holds the room.
TEST(SharedLobby, TwoJoinsForTheLastPlaceAdmitOneAndTheOtherIsBackInALobby) {
    BRIX_NEED_REDIS();
    Cluster w(3);
    ASSERT_TRUE(w.ready);
    Node &a = *w.nodes[0], &b = *w.nodes[1], &c = *w.nodes[2];
    UdpClient& host = w.add("Host", b);
    UdpClient& x = w.add("X", a);
    UdpClient& y = w.add("Y", c);
    for (UdpClient* p : {&host, &x, &y})
        ASSERT_TRUE(w.online(*p));
    ASSERT_TRUE(w.settle());
    RoomOptions o;
    // The host takes one of the two places, which leaves exactly one.
    o.maxPlayers = 2;
    ASSERT_TRUE(w.create(host, "Duel", o));
    ASSERT_EQ(w.holder("Duel"), &b);
    ASSERT_TRUE(w.until([&] { return !x->roomList().empty() && !y->roomList().empty(); }));

    // Nothing is pumped between the two calls, so neither player can have learned of the other's
    // join.
    ASSERT_TRUE(x->joinRoom("Duel"));
    ASSERT_TRUE(y->joinRoom("Duel"));
    ASSERT_TRUE(w.until([&] {
        return (x->inRoom() || x.last(NetEventKind::JoinRoomFailed)) &&
               (y->inRoom() || y.last(NetEventKind::JoinRoomFailed));
    }));
    // On two bools, unequal means that one is in and the other is not.
    EXPECT_NE(x->inRoom(), y->inRoom()) << "exactly one gets the place";
    UdpClient& loser = x->inRoom() ? y : x;
    EXPECT_EQ(loser.last(NetEventKind::JoinRoomFailed)->code, ErrorCode::RoomFull);
    EXPECT_EQ(b.room("Duel")->slotCount(), 2);
    EXPECT_EQ(host->room()->playerCount(), 2);
    // The loser was refused after being sent towards B, and must still end in a lobby without a
    // Disconnected event.
    ASSERT_TRUE(w.until([&] { return loser->inLobby(); }));
    EXPECT_EQ(loser.last(NetEventKind::Disconnected), nullptr);
}

// Goes through a whole outage: one room on each server, Redis killed, play and a create without
// it, then an empty Redis that the servers have to fill again.
TEST(SharedLobby, WithRedisGoneServersPlayOnAloneAndTheListsComeBackWhole) {
    BRIX_NEED_REDIS();
    Cluster w(3);
    ASSERT_TRUE(w.ready);
    Node &a = *w.nodes[0], &b = *w.nodes[1], &c = *w.nodes[2];
    UdpClient& watcher = w.add("Watcher", c);
    UdpClient& guest = w.add("Guest", b);
    // The makers stand in the order of w.nodes, and each nickname is also the name of the room its
    // owner makes, so room i must be on server i.
    std::vector<UdpClient*> makers{&w.add("Alpha", a), &w.add("Bravo", b), &w.add("Charlie", c)};
    for (UdpClient* p : {&watcher, &guest, makers[0], makers[1], makers[2]})
        ASSERT_TRUE(w.online(*p));
    for (size_t i = 0; i < makers.size(); ++i) {
        const std::string name = (*makers[i])->nickname();
        ASSERT_TRUE(w.settle());
        ASSERT_TRUE(w.create(*makers[i], name));
        ASSERT_EQ(w.holder(name), w.nodes[i].get());
    }
    ASSERT_TRUE(w.until([&] { return Cluster::listed(watcher) == Names{"Alpha", "Bravo", "Charlie"}; }));
    // The guest and Bravo are both on B, so this room depends on no other server during the
    // outage.
    ASSERT_TRUE(guest->joinRoom("Bravo"));
    ASSERT_TRUE(w.until([&] { return guest->inRoom(); }));

    // Nothing was kept on disk, so the rooms, claims and leases are gone for good and not merely
    // out of reach.
    w.redis->kill();
    // Each server says so and runs on alone: the others' rooms leave its lists as their leases end.
    ASSERT_TRUE(w.until([&] { return Cluster::listed(watcher) == Names{"Charlie"}; }, 6.0));
    for (auto& n : w.nodes)
        EXPECT_TRUE(n->logged("unreachable")) << n->registry->serverId();
    // Calls may have arrived earlier, so only a growing count proves that this one passed.
    size_t before = makers[1]->host.rpcs.size();
    ASSERT_TRUE(guest->rpc(7, "Hello", RpcTarget::Others, {}));
    ASSERT_TRUE(w.until([&] { return makers[1]->host.rpcs.size() > before; })) << "the room plays on";
    UdpClient& late = w.add("Late", a);
    ASSERT_TRUE(w.online(late));
    ASSERT_TRUE(w.create(late, "Delta")) << "rooms are still made, where asked";
    EXPECT_EQ(w.holder("Delta"), &a);

    // The new Redis is empty and on the same port, so whatever the lists show of other servers
    // from here on was written again by those servers.
    ASSERT_TRUE(w.redis->start());
    // Whole, though maybe not in creation order: a room made alone is placed after the rooms its
    // server knew of.
    EXPECT_TRUE(w.until([&] {
        // The watcher is on C, so three of these four names have to come from the other servers.
        Names now = Cluster::listed(watcher);
        std::sort(now.begin(), now.end());
        return now == Names{"Alpha", "Bravo", "Charlie", "Delta"};
    })) << ::testing::PrintToString(Cluster::listed(watcher));
    for (auto& n : w.nodes)
        EXPECT_TRUE(n->logged("reachable again")) << n->registry->serverId();
    // And the names are held again: a create of one of them is refused everywhere.
    UdpClient& copier = w.add("Copier", b);
    ASSERT_TRUE(w.online(copier));
    ASSERT_TRUE(copier->createRoom("Delta", {}));
    ASSERT_TRUE(w.until([&] { return copier.last(NetEventKind::CreateRoomFailed) != nullptr; }));
    EXPECT_EQ(copier.last(NetEventKind::CreateRoomFailed)->code, ErrorCode::RoomNameTaken);
}

// Uses one awkward string as room name and property value, checks that it arrives byte for byte,
// then checks that no key in Redis was built from it.
TEST(SharedLobby, PlayerTextTravelsWholeAndNeverShapesTheKeySpace) {
    BRIX_NEED_REDIS();
    Cluster w(2);
    ASSERT_TRUE(w.ready);
    Node &a = *w.nodes[0], &b = *w.nodes[1];
    UdpClient& maker = w.add("Maker", a);
    UdpClient& watcher = w.add("Watcher", b);
    ASSERT_TRUE(w.online(maker) && w.online(watcher));
    ASSERT_TRUE(w.settle());
    // What a command text, a key pattern or a script would read as something of its own.
    const std::string hostile = std::string("x\r\n*1\r\n$8\r\nFLUSHALL\r\n {brixmoor:servers} ' -- ") + '\0' + "*?";
    RoomOptions o;
    // The property's name carries a line break too, since names travel in the entry just as values
    // do.
    o.lobbyKeys = {"Map\r\nDEL"};
    o.properties = props({{"Map\r\nDEL", Value(hostile)}});
    ASSERT_TRUE(w.create(maker, hostile, o));
    ASSERT_EQ(w.holder(hostile), &a);
    ASSERT_TRUE(w.until([&] { return watcher->roomList().size() == 1; }));
    // A reference into the client's own list, read before anything is pumped again and could
    // change it.
    const RoomInfo& seen = watcher->roomList()[0];
    EXPECT_EQ(seen.name, hostile);
    EXPECT_EQ(seen.lobbyProperties.at(0).first, "Map\r\nDEL");
    EXPECT_EQ(seen.lobbyProperties.at(0).second, Value(hostile));

    RedisProbe redis(w.redis->address());
    // Lists the whole database, so a key made by accident would be seen too.
    std::optional<RedisReply> keys = redis.ask({"KEYS", "*"});
    ASSERT_TRUE(keys && keys->isArray());
    std::set<std::string> kinds;
    for (const RedisReply& k : keys->elements) {
        std::string_view key = k.str;
        // Must stop on failure: for a key shorter than nine characters the substr(9) below would
        // throw.
        ASSERT_EQ(key.substr(0, 9), "brixmoor:") << key;
        std::string_view rest = key.substr(9);
        size_t colon = rest.find(':');
        // For example, "brixmoor:rooms:" followed by an id splits into kind "rooms" and that id,
        // while "brixmoor:servers" has no second colon and is all kind, with an empty id.
        std::string_view kind = rest.substr(0, colon), id = colon == rest.npos ? "" : rest.substr(colon + 1);
        kinds.insert(std::string(kind));
        // The awkward name holds spaces, braces and line breaks, so a key built from it could not
        // pass as hex digits.
        bool hexId = !id.empty() && id.find_first_not_of("0123456789abcdef") == std::string_view::npos;
        EXPECT_TRUE((colon == rest.npos && (kind == "servers" || kind == "order")) || hexId) << key;
    }
    // An exact match, so a kind that is missing fails as well as one too many. The parentheses
    // keep the commas from splitting the macro's arguments.
    EXPECT_EQ(kinds, (std::set<std::string>{"claim", "log", "order", "rooms", "server", "servers"}));
}

// One server runs here; the others exist only as keys the test writes, in the form a server would
// leave them, with one thing wrong at a time.
TEST(SharedLobby, WhatRedisHoldsIsCheckedBeforeAnythingOfItIsListed) {
    BRIX_NEED_REDIS();
    Cluster w(1);
    ASSERT_TRUE(w.ready);
    UdpClient& watcher = w.add("Watcher", *w.nodes[0]);
    ASSERT_TRUE(w.online(watcher));
    RedisProbe redis(w.redis->address());
    // Encodes an entry under whatever name and player count it is given, so that the name or count
    // can be made wrong on purpose.
    auto entry = [](const std::string& name, int32_t players) {
        RoomInfo info;
        info.name = name;
        info.order = 5;
        info.playerCount = players;
        return encodeRoomEntry(info);
    };
    auto key = [](const std::string& name) { return encodeRoomName(RoomName{"V2.0", 0, name}); };
    // Two servers that look alive: one reachable at an address, one not.
    const std::string good(32, 'e'), unreachable(32, 'd');
    for (auto [id, address] : {std::pair{good, "127.0.0.1:9"}, std::pair{unreachable, "no where:9"}}) {
        ASSERT_TRUE(redis.ask({"HSET", "brixmoor:server:" + id, "address", address, "load", "0", "seq", "0"}));
        // Twenty seconds outlast both eight-second waits below, so the lease does not run out
        // before the test deletes it.
        ASSERT_TRUE(redis.ask({"PEXPIRE", "brixmoor:server:" + id, "20000"}));
        // The second member is no server id and has to be passed over. Adding it in both rounds
        // changes nothing, as this is a set.
        ASSERT_TRUE(redis.ask({"SADD", "brixmoor:servers", id, "../not-an-id"}));
    }
    // The entry itself is well formed, so only the address of its server keeps it out of the list.
    ASSERT_TRUE(redis.ask({"HSET", "brixmoor:rooms:" + unreachable, key("Hidden"), entry("Hidden", 1)}));
    std::string broken = entry("Broken", 1);
    // One byte short is the smallest cut, and the hardest to notice without checking lengths.
    broken.resize(broken.size() - 1);
    // One HSET writes all six fields together, so no read can find Fine without the bad entries
    // beside it.
    ASSERT_TRUE(redis.ask({"HSET", "brixmoor:rooms:" + good,                       //
                           key("Fine"), entry("Fine", 1),                          // listed
                           key("Broken"), broken,                                  // cut short
                           key("Liar"), entry("Other", 1),                         // names another room
                           key("Negative"), entry("Negative", -3),                 // impossible count
                           "\x01\x02garbage", entry("Garbage", 1),                 // not a room's name
                           encodeRoomName(RoomName{"V2.0", 4, "Nowhere"}), entry("Nowhere", 1)})); // no region 4
    // All of it comes in one read of the server's rooms: what is listed then is all there is.
    ASSERT_TRUE(w.until([&] { return Cluster::listed(watcher) == Names{"Fine"}; }));
    // Of the ids written by hand only the one with a usable address counts.
    EXPECT_EQ(w.nodes[0]->registry->stats().servers, 1u);
    EXPECT_TRUE(w.nodes[0]->server.server().checkInvariants().empty());
    // Its lease gone, the server's rooms go.
    ASSERT_TRUE(redis.ask({"DEL", "brixmoor:server:" + good}));
    EXPECT_TRUE(w.until([&] { return watcher->roomList().empty(); }));
}

} // namespace
} // namespace brix::registry::test
