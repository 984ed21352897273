/*
 * Tests the life of networked objects: who may spawn and destroy them, who controls them after a
 * leave or a change of master, and which buffered calls a late joiner receives. Clients act on
 * their own copy first and the server decides afterwards, so the tests check once before running
 * frames and once after. Requests that the client API refuses are sent through a hand-made peer,
 * to show that the server refuses them too. The last test does the same for the view ids reserved
 * for scenes.
 */
#include "NetHarness.h"

namespace brix::net::test {
namespace {

class Objects : public ::testing::Test {
protected:
    // Ann creates the room and is therefore its master; Bob and Cid join after her, and this order
    // also fixes their actor numbers. The closing frame lets the earlier members hear of the later
    // ones.
    void SetUpRoom(bool cleanup) {
        RoomOptions o;
        o.cleanupOnLeave = cleanup;
        w.create(a, "Arena: DM", o);
        w.join(b, "Arena: DM");
        w.join(c, "Arena: DM");
        w.frames(1);
    }
    const ServerRoom& serverRoom() { return *w.net.server().findRoom("V2.0", Region::Eu, "Arena: DM"); }
    // The world has to be declared before the clients, because members are initialised in
    // declaration order and the three references below are obtained from it.
    NetWorld w;
    TestClient& a = w.online("Ann"); // master
    TestClient& b = w.online("Bob");
    TestClient& c = w.online("Cid");
};

TEST_F(Objects, SpawnCreatesTheLocalCopyAtOnceAndEveryOtherCopyOnReceipt) {
    SetUpRoom(true);
    // The last argument asks for two views on one object, so two ids come back. The first one
    // serves as the key of the object in host.live.
    std::vector<int32_t> ids = b->spawn("Characters/Team1/Swat", Vec3{1, 2, 3}, Quat::identity(),
                                        {Value("skin"), Value(int32_t(4))}, false, 2);
    ASSERT_EQ(ids.size(), 2u);
    // Ids come out of the block that belongs to the spawner's actor number, so clients can pick
    // ids at once, without asking the server, and still not collide.
    EXPECT_EQ(viewBlockOf(ids[0]), b.me().actor);
    EXPECT_NE(ids[0], ids[1]);
    ASSERT_EQ(b.host.live.count(ids[0]), 1u); // synchronous
    EXPECT_TRUE(b.host.live[ids[0]].isMine);
    EXPECT_TRUE(b->isMine(ids[1]));
    // No frame has run since the spawn, so nothing can have reached Ann yet.
    EXPECT_EQ(a.host.live.count(ids[0]), 0u);
    w.frames(2);
    for (TestClient* t : {&a, &c}) {
        ASSERT_EQ(t->host.live.count(ids[0]), 1u);
        const NetSpawnInfo& s = t->host.live[ids[0]];
        EXPECT_EQ(s.resource, "Characters/Team1/Swat");
        EXPECT_EQ(s.position, (Vec3{1, 2, 3}));
        EXPECT_EQ(s.viewIds, ids);
        EXPECT_EQ(s.owner, b.me());
        EXPECT_FALSE(s.isMine);
        EXPECT_EQ(s.data, (Value::Array{Value("skin"), Value(int32_t(4))}));
    }
    // A second spawn never reuses a live view id.
    std::vector<int32_t> more = b->spawn("Characters/Team1/Swat", {}, {});
    ASSERT_EQ(more.size(), 1u);
    EXPECT_NE(more[0], ids[0]);
    EXPECT_NE(more[0], ids[1]);

    ASSERT_TRUE(b->destroy(ids[1])); // any view names the object
    EXPECT_EQ(b.host.live.count(ids[0]), 0u);
    w.frames(2);
    EXPECT_EQ(a.host.live.count(ids[0]), 0u);
    // The object had two views but is reported destroyed once, under its first id, although the
    // request named the second.
    EXPECT_EQ(c.host.destroyed, std::vector<int32_t>{ids[0]});
    w.expectServerConsistent();
}

TEST_F(Objects, CleanupOnLeaveRemovesTheLeaversObjectsAndBufferedCalls) {
    SetUpRoom(true);
    std::vector<int32_t> body = b->spawn("Characters/Team1/Swat", {}, {});
    std::vector<int32_t> crate = b->spawn("Props/Crate", {}, {});
    std::vector<int32_t> annBody = a->spawn("Characters/Team2/Swat", {}, {});
    // Three buffered calls with different fates: Bob's call on Ann's body is dropped when he
    // leaves although the body stays, his call on scene view 5 is kept, and Ann's own call is
    // kept.
    ASSERT_TRUE(b->rpc(annBody[0], "RPCName", RpcTarget::AllBuffered, {Value("from Bob")}));
    ASSERT_TRUE(b->rpc(5, "SendChatMessage", RpcTarget::AllBuffered, {Value("scene call stays")}));
    ASSERT_TRUE(a->rpc(annBody[0], "RPCSkin", RpcTarget::AllBuffered, {Value(int32_t(1))}));
    w.frames(2);
    ASSERT_TRUE(b->leaveRoom());
    w.frames(3);
    EXPECT_FALSE(b->inRoom());
    EXPECT_EQ(b.host.live.size(), 0u); // the leaver's own copies go with the room
    for (TestClient* t : {&a, &c}) {
        EXPECT_EQ(t->host.live.count(body[0]), 0u);
        EXPECT_EQ(t->host.live.count(crate[0]), 0u);
        EXPECT_EQ(t->host.live.count(annBody[0]), 1u);
        EXPECT_EQ((*t)->room()->objectByView(body[0]), nullptr);
    }
    TestClient& d = w.online("Dee");
    w.join(d, "Arena: DM");
    // Somebody who joins afterwards shows what the server still stores: one object and two calls,
    // in the order in which they were sent.
    EXPECT_EQ(d.host.created, std::vector<int32_t>{annBody[0]});
    EXPECT_EQ(d.host.methods(), (std::vector<std::string>{"SendChatMessage", "RPCSkin"}));
    w.expectServerConsistent();
}

TEST_F(Objects, WithoutCleanupTheLeaversObjectsStayUnderTheMaster) {
    SetUpRoom(false);
    // The room was created without cleanup, so neither this object nor the call buffered on it
    // goes away with Bob.
    std::vector<int32_t> body = b->spawn("Characters/Team1/Swat", {}, {});
    ASSERT_TRUE(b->rpc(body[0], "RPCSkin", RpcTarget::AllBuffered, {Value(int32_t(2))}));
    w.frames(2);
    ASSERT_TRUE(b->leaveRoom());
    w.frames(3);
    EXPECT_EQ(a.host.live.count(body[0]), 1u);
    EXPECT_TRUE(a->isMine(body[0])); // the master controls what an absent owner left behind
    EXPECT_FALSE(c->isMine(body[0]));
    TestClient& d = w.online("Dee");
    w.join(d, "Arena: DM");
    EXPECT_EQ(d.host.created, std::vector<int32_t>{body[0]});
    EXPECT_EQ(d.host.methods(), std::vector<std::string>{"RPCSkin"});
    // Control includes the right to destroy: the server accepts this from Ann although Bob spawned
    // the object.
    EXPECT_TRUE(a->destroy(body[0]));
    w.frames(2);
    EXPECT_EQ(d.host.live.count(body[0]), 0u);
}

TEST_F(Objects, RoomOwnedObjectsSurviveTheirCreatorAndFollowTheMaster) {
    SetUpRoom(true);
    // The last argument asks for an object owned by the room. Only the master may do that, and an
    // empty id list is how spawn reports a refusal.
    EXPECT_TRUE(b->spawn("WaveAI/Normal/Bot", {}, {}, {}, true).empty()); // not master
    std::vector<int32_t> bot = a->spawn("WaveAI/Normal/Bot", {}, {}, {}, true);
    ASSERT_EQ(bot.size(), 1u);
    // Room objects take their ids from block 0, which belongs to no actor. That is why they do not
    // count as Ann's when she leaves, even in a room that cleans up.
    EXPECT_EQ(viewBlockOf(bot[0]), 0);
    EXPECT_FALSE(isSceneViewId(bot[0])) << "room spawns never take the ids of scene views";
    ASSERT_TRUE(a->rpc(bot[0], "SyncActualDataRPC", RpcTarget::AllBuffered, {Value(int32_t(1))}));
    w.frames(2);
    EXPECT_TRUE(c.host.live.at(bot[0]).roomOwned);
    ASSERT_TRUE(a->leaveRoom());
    w.frames(3);
    // Bob, who joined next after Ann, becomes master, and control of the room object moves to him
    // without a new spawn.
    EXPECT_EQ(b->masterClient(), b.me());
    EXPECT_EQ(c.host.live.count(bot[0]), 1u);
    EXPECT_TRUE(b->isMine(bot[0]));
    EXPECT_FALSE(c->isMine(bot[0]));
    // The new master's room spawns do not collide with the old master's.
    std::vector<int32_t> next = b->spawn("WaveAI/Normal/Bot", {}, {}, {}, true);
    ASSERT_EQ(next.size(), 1u);
    // Both masters draw from the same block 0, so Bob has to skip the id that Ann's bot still
    // occupies.
    EXPECT_NE(next[0], bot[0]);
    TestClient& d = w.online("Dee");
    w.join(d, "Arena: DM");
    EXPECT_EQ(d.host.created, (std::vector<int32_t>{bot[0], next[0]}));
    EXPECT_EQ(d.host.methods(), std::vector<std::string>{"SyncActualDataRPC"});
    ASSERT_TRUE(b->destroy(bot[0]));
    w.frames(2);
    EXPECT_EQ(c.host.live.count(bot[0]), 0u);
}

TEST_F(Objects, ClientRefusesWhatItDoesNotControl) {
    SetUpRoom(true);
    std::vector<int32_t> body = b->spawn("Characters/Team1/Swat", {}, {});
    w.frames(2);
    EXPECT_FALSE(c->destroy(body[0]));
    EXPECT_FALSE(a->destroy(body[0])); // the owner is active: not even the master
    // An id with no object behind it is refused like an object that belongs to someone else.
    EXPECT_FALSE(c->destroy(12345));
    // Three spawns with unusable arguments: no resource name, zero views, and data holding an
    // ObjectHandle. Each returns an empty list.
    EXPECT_TRUE(b->spawn("", {}, {}).empty());
    EXPECT_TRUE(b->spawn("X", {}, {}, {}, false, 0).empty());
    EXPECT_TRUE(b->spawn("X", {}, {}, {Value(ObjectHandle{})}).empty());
    w.frames(2);
    EXPECT_EQ(a.host.live.count(body[0]), 1u);
}

// A hand-made client in the room tries every forbidden object operation.
class ObjectAuthority : public Objects {
protected:
    // The peer joins as the fourth member, behind Ann, Bob and Cid, hence actor 4. Taking its
    // messages and clearing Cid's applied list at the end removes the traffic of the setup, so the
    // test sees only what its own requests cause.
    void SetUp() override {
        SetUpRoom(true);
        body = b->spawn("Characters/Team1/Swat", {}, {});
        bot = a->spawn("WaveAI/Normal/Bot", {}, {}, {}, true);
        evil.send(Hello{kProtocolVersion, "V2.0", 0, ""});
        evil.send(JoinRoom{"Arena: DM", "", false, "Eve", {}});
        w.frames(3);
        evilActor = 4;
        evil.take();
        c.host.applied.clear();
    }
    // Sends protocol messages as they are, without the checks a NetClient call makes first.
    RawPeer evil{w.net};
    std::vector<int32_t> body, bot;
    int32_t evilActor = 0;
};

TEST_F(ObjectAuthority, EveryForbiddenRequestIsRefusedAndChangesNothing) {
    struct Case {
        const char* what;
        ClientMessage msg;
        ErrorCode code;
    };
    // The first usable id in the peer's own block. With actor 4 that is 4 * kViewIdsPerActor + 1;
    // the multiple itself is refused below as the block boundary. No object exists under this id,
    // so it also serves for the unknown-object cases.
    int32_t own = evilActor * kViewIdsPerActor + 1;
    // The expected codes also fix which rule answers. The id body[0] + 1 is free, yet it lies in
    // Bob's block, so the answer is InvalidViewId and not ViewIdInUse. The id listed twice in one
    // spawn counts as in use although no object holds it.
    std::vector<Case> cases = {
        {"destroy another player's object", Destroy{body[0]}, ErrorCode::NotAuthorized},
        {"destroy a room object when not master", Destroy{bot[0]}, ErrorCode::NotAuthorized},
        {"destroy nothing", Destroy{own}, ErrorCode::UnknownObject},
        {"spawn a room object when not master", Spawn{{7}, "WaveAI/Normal/Bot", {}, {}, {}, true},
         ErrorCode::NotMaster},
        {"spawn with another player's view id", Spawn{{body[0] + 1}, "X", {}, {}, {}, false},
         ErrorCode::InvalidViewId},
        {"spawn with a room view id", Spawn{{9}, "X", {}, {}, {}, false}, ErrorCode::InvalidViewId},
        {"spawn with a view id of block boundary",
         Spawn{{evilActor * kViewIdsPerActor}, "X", {}, {}, {}, false}, ErrorCode::InvalidViewId},
        {"spawn with a repeated view id", Spawn{{own, own}, "X", {}, {}, {}, false}, ErrorCode::ViewIdInUse},
        {"spawn with no view id", Spawn{{}, "X", {}, {}, {}, false}, ErrorCode::InvalidArgument},
        {"stream another player's object", StateStream{1, {StateEntry{body[0], {Value(1)}}}},
         ErrorCode::NotAuthorized},
        {"stream a room object when not master", StateStream{2, {StateEntry{bot[0], {Value(1)}}}},
         ErrorCode::NotAuthorized},
        {"stream a scene view when not master", StateStream{3, {StateEntry{5, {Value(1)}}}},
         ErrorCode::NotAuthorized},
        {"stream a view that does not exist", StateStream{4, {StateEntry{own, {Value(1)}}}},
         ErrorCode::NotAuthorized},
        {"set the master when not master", SetMaster{evilActor}, ErrorCode::NotMaster},
    };
    for (auto& k : cases) {
        // The digest stands for the server's state. It must be equal after the refusal, which also
        // means that each case starts from the same state as the first.
        std::string before = w.net.server().digest();
        evil.send(k.msg,
                  std::holds_alternative<StateStream>(k.msg) ? Delivery::Unreliable : Delivery::Reliable);
        w.frames(2);
        std::vector<ServerMessage> replies = evil.take();
        ASSERT_FALSE(replies.empty()) << k.what;
        // A refused destroy of an object that exists first sends the object back.
        const Destroy* d = std::get_if<Destroy>(&k.msg);
        // Destroying body[0] or bot[0] is answered by Spawned and then ErrorReply, 1 + 1 = 2
        // messages. Destroying the unknown id gives only the error, 0 + 1 = 1, since there is
        // nothing to send back.
        size_t restored = d && k.code == ErrorCode::NotAuthorized ? 1 : 0;
        ASSERT_EQ(replies.size(), restored + 1) << k.what;
        if (restored) {
            const Spawned* s = std::get_if<Spawned>(&replies[0]);
            ASSERT_NE(s, nullptr) << k.what;
            EXPECT_EQ(s->viewIds.front(), d->viewId) << k.what;
        }
        const ErrorReply* e = std::get_if<ErrorReply>(&replies.back());
        ASSERT_NE(e, nullptr) << k.what;
        EXPECT_EQ(e->code, k.code) << k.what << ": " << e->reason;
        EXPECT_EQ(w.net.server().digest(), before) << k.what;
    }
    // Nothing reached the honest clients.
    EXPECT_EQ(c.host.live.count(body[0]), 1u);
    EXPECT_EQ(c.host.live.count(bot[0]), 1u);
    EXPECT_TRUE(c.host.applied.empty());
    // Cid still has exactly the body and the bot, so none of the refused spawns was passed on to
    // him.
    EXPECT_EQ(c.host.live.size(), 2u);
    w.expectServerConsistent();
}

TEST_F(Objects, ADestroyTheServerRefusesIsUndoneOnTheSender) {
    SetUpRoom(true);
    std::vector<int32_t> bot = a->spawn("WaveAI/Normal/Bot", {}, {}, {}, true);
    ASSERT_TRUE(a->rpc(bot[0], "applyNewTexture", RpcTarget::AllBuffered, {Value(int32_t(3))}));
    w.frames(2);
    // The buffered call already ran on Ann's side when she sent it. Clearing the list makes sure
    // that the call found further down is the one delivered with the restored object.
    a.host.rpcs.clear();
    // Ann hands over and destroys the bot in the same frame: the server sees the hand-over first
    // and refuses the destroy; Ann gets the bot back, with the calls a late joiner would get.
    ASSERT_TRUE(a->setMasterClient(b.me()));
    ASSERT_TRUE(a->destroy(bot[0]));
    EXPECT_EQ(a.host.live.count(bot[0]), 0u);
    // Meanwhile Ann spawns a crate: the view ids of the destroy in flight are not reused.
    std::vector<int32_t> crate = a->spawn("Props/Crate", {}, {});
    w.frames(3);
    ASSERT_EQ(a.host.live.count(bot[0]), 1u);
    // The object returns under its old id but no longer under Ann's control, because Bob is master
    // by then.
    EXPECT_FALSE(a.host.live.at(bot[0]).isMine);
    EXPECT_EQ(a.host.methods(), std::vector<std::string>{"applyNewTexture"});
    EXPECT_EQ(a.last(NetEventKind::RequestRefused)->code, ErrorCode::NotAuthorized);
    for (TestClient* t : {&b, &c}) {
        EXPECT_EQ(t->host.live.count(bot[0]), 1u);
        EXPECT_EQ(t->host.live.count(crate[0]), 1u);
    }
    EXPECT_TRUE(b->isMine(bot[0]));
    // The new master's destroy goes through everywhere, and Ann's room block is free again.
    ASSERT_TRUE(b->destroy(bot[0]));
    w.frames(3);
    for (TestClient* t : {&a, &b, &c})
        EXPECT_EQ(t->host.live.count(bot[0]), 0u);
    EXPECT_TRUE(a->room()->objectByView(bot[0]) == nullptr);
    w.expectServerConsistent();
}

TEST_F(Objects, ASpawnTheServerRefusesIsTakenBackOnTheSpawner) {
    SetUpRoom(true);
    // Bob hands the master role over while Ann spawns a room object: the server, which sees the
    // hand-over first, refuses the spawn and Ann's local copy goes away again.
    ASSERT_TRUE(a->setMasterClient(b.me()));
    // Accepted locally for the same reason as above: the change of master is still on its way, so
    // Ann gets an id and a copy at once.
    std::vector<int32_t> bot = a->spawn("WaveAI/Normal/Bot", {}, {}, {}, true);
    ASSERT_EQ(bot.size(), 1u);
    EXPECT_EQ(a.host.live.count(bot[0]), 1u);
    w.frames(3);
    EXPECT_EQ(a.host.live.count(bot[0]), 0u);
    // The host's copy and the client's own record both have to go; a record left behind would keep
    // the id occupied.
    EXPECT_EQ(a->object(bot[0]), nullptr);
    const NetEvent* e = a.last(NetEventKind::RequestRefused);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->code, ErrorCode::NotMaster);
    EXPECT_EQ(c.host.live.count(bot[0]), 0u);
}

} // namespace
} // namespace brix::net::test

namespace brix::net::test {
namespace {

// The reserved range includes kSceneViewIds itself, so the test uses the ids on either side of its
// end: the last reserved one and the one after it.
TEST(SceneViews, EvenTheMasterCannotSpawnOnAReservedSceneViewId) {
    NetWorld w;
    RawPeer master{w.net};
    master.send(Hello{kProtocolVersion, "V2.0", 0, ""});
    master.send(CreateRoom{"Scene", 0, true, true, true, 0, {}, {}, "", "Mo", {}});
    w.frames(3);
    TestClient& watcher = w.online("Wat");
    w.join(watcher, "Scene");
    // Drops the replies to creating the room and the news of the watcher's arrival, so that only
    // answers to the two spawns are counted.
    master.take();
    master.send(Spawn{{kSceneViewIds}, "X", {}, {}, {}, true});
    master.send(Spawn{{kSceneViewIds + 1}, "X", {}, {}, {}, true});
    w.frames(2);
    std::vector<ServerMessage> replies = master.take();
    // Two spawns give one reply: the refused one is answered with an error, and the accepted one
    // is not echoed to its sender.
    ASSERT_EQ(replies.size(), 1u);
    const ErrorReply* e = std::get_if<ErrorReply>(&replies[0]);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->code, ErrorCode::InvalidViewId);
    EXPECT_EQ(watcher.host.created, std::vector<int32_t>{kSceneViewIds + 1})
        << "the first id after the reserved ones is fine";
}

} // namespace
} // namespace brix::net::test
