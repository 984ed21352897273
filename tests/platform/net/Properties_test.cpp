/*
 * Tests the property tables of rooms and players as seen by the writer, the other members and the
 * server. A plain write shows in the writer's copy at once and reaches the others through the
 * server, whose order decides between competing writes. A write with expected values waits for the
 * server and is applied as a whole or not at all. When the server refuses a write, the writer's
 * copy is brought back to the server's values. A raw peer checks that the rule of ownership also
 * holds without the client's own check.
 */
#include "NetHarness.h"

namespace brix::net::test {
namespace {

// Two members in one room, both in sync.
class Properties : public ::testing::Test {
protected:
    // The members below are initialised before this body runs, so both clients are already online
    // here. The last frame lets Ann learn of Bob.
    Properties() {
        RoomOptions o;
        o.properties = props({{"Team1Score", Value(int32_t(0))}, {"MaxZombies", Value(uint8_t(6))}});
        w.create(a, "Arena: TDM", o);
        w.join(b, "Arena: TDM");
        w.frames(1);
    }
    // Gives -1 when the key is missing or holds another type than int32_t, so a lost key shows up
    // as a wrong number and not as a null access.
    int32_t score(TestClient& c, const char* key = "Team1Score") {
        const int32_t* v = propertyAs<int32_t>(c->room()->properties(), key);
        return v ? *v : -1;
    }
    // Declared first because both clients are created from it.
    NetWorld w;
    TestClient& a = w.online("Ann");
    TestClient& b = w.online("Bob");
};

TEST_F(Properties, UpdatesMergeKeyByKeyAndTheWriterSeesItsWriteAtOnce) {
    // One write changes an existing key and adds a new one. MaxZombies is not mentioned and must
    // still be 6 at the end.
    ASSERT_TRUE(a->setRoomProperties(props({{"Team1Score", Value(int32_t(3))}, {"Added", Value("x")}})));
    EXPECT_EQ(score(a), 3); // local copy at once
    EXPECT_EQ(score(b), 0); // others once it arrives
    w.frames(2);
    EXPECT_EQ(score(b), 3);
    // Other keys are untouched; a Null removes a key.
    ASSERT_TRUE(b->setRoomProperties(props({{"Added", Value()}})));
    w.frames(2);
    for (TestClient* c : {&a, &b}) {
        EXPECT_EQ(findProperty((*c)->room()->properties(), "Added"), nullptr);
        EXPECT_EQ(*propertyAs<uint8_t>((*c)->room()->properties(), "MaxZombies"), 6);
        EXPECT_EQ(score(*c), 3);
    }
    const NetEvent* e = b.last(NetEventKind::RoomPropertiesChanged);
    ASSERT_NE(e, nullptr);
    // The event lists the keys of this write alone, and a removed key counts as changed.
    EXPECT_EQ(e->keys, std::vector<std::string>{"Added"});
}

TEST_F(Properties, TheLocalTableIsReadInPlaceAndGoesWithTheNextJoin) {
    ASSERT_TRUE(b->setLocalPlayerProperties(props({{"TeamName", Value("Team_2")}})));
    w.frames(2);
    // In a room it is the member's own table, not a copy kept beside it.
    EXPECT_EQ(&b->localPlayerProperties(), &b->player(b.me())->properties);
    EXPECT_EQ(*propertyAs<std::string>(a->player(b.me())->properties, "TeamName"), "Team_2");
    ASSERT_TRUE(b->leaveRoom());
    w.frames(3);
    // The member entry is gone with the room, but its values are kept for the client and sent
    // again with the next join.
    EXPECT_EQ(*propertyAs<std::string>(b->localPlayerProperties(), "TeamName"), "Team_2");
    w.join(b, "Arena: TDM");
    w.frames(1);
    EXPECT_EQ(*propertyAs<std::string>(a->player(b.me())->properties, "TeamName"), "Team_2");
}

TEST_F(Properties, ReadsDemandTheWritersType) {
    ASSERT_TRUE(
        a->setRoomProperties(props({{"MaxBots", Value(uint8_t(3))}, {"RoundKills", Value(int32_t(3))}})));
    w.frames(2);
    const PropertyTable& t = b->room()->properties();
    // The same number 3 is written in two widths, and neither can be read as the other: there is
    // no conversion, only a null result.
    EXPECT_NE(propertyAs<uint8_t>(t, "MaxBots"), nullptr);
    EXPECT_EQ(propertyAs<int32_t>(t, "MaxBots"), nullptr);
    EXPECT_EQ(propertyAs<uint8_t>(t, "RoundKills"), nullptr);
    EXPECT_EQ(*propertyAs<int32_t>(t, "RoundKills"), 3);
}

TEST_F(Properties, ConcurrentWritesEndEqualEverywhereLastWriteWins) {
    // Until the frames run the copies disagree, "A" at Ann and "B" at Bob, because each shows its
    // own write at once.
    ASSERT_TRUE(a->setRoomProperties(props({{"Map", Value("A")}})));
    ASSERT_TRUE(b->setRoomProperties(props({{"Map", Value("B")}})));
    w.frames(3);
    // The server saw Ann's write first (it was sent first): Bob's wins, on both copies.
    EXPECT_EQ(*propertyAs<std::string>(a->room()->properties(), "Map"), "B");
    EXPECT_EQ(*propertyAs<std::string>(b->room()->properties(), "Map"), "B");
}

TEST_F(Properties, UnconditionalIncrementsCanLoseOne) {
    // Both read 0 and write 0 + 1 in the same frame.
    for (TestClient* c : {&a, &b})
        ASSERT_TRUE((*c)->setRoomProperties(props({{"Team1Score", Value(score(*c) + 1)}})));
    w.frames(3);
    EXPECT_EQ(score(a), 1);
    EXPECT_EQ(score(b), 1);
}

TEST_F(Properties, ConditionalIncrementsBothLandAfterRetry) {
    // The value that was read is also sent as the expected one, so the server applies the sum only
    // if nobody has written in between.
    auto increment = [&](TestClient& c) {
        int32_t seen = score(c);
        return c->setRoomProperties(props({{"Team1Score", Value(seen + 1)}}),
                                    props({{"Team1Score", Value(seen)}}));
    };
    ASSERT_TRUE(increment(a));
    ASSERT_TRUE(increment(b));
    EXPECT_EQ(score(a), 0); // a conditional write waits for the server
    w.frames(3);
    // Bob's condition failed; his copy already holds the server's value, so a retry is exact.
    const NetEvent* failed = b.last(NetEventKind::PropertyChangeFailed);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->code, ErrorCode::ConditionFailed);
    EXPECT_EQ(failed->keys, std::vector<std::string>{"Team1Score"});
    EXPECT_EQ(a.last(NetEventKind::PropertyChangeFailed), nullptr);
    EXPECT_EQ(score(b), 1);
    // Traced through: Ann expects 0 and writes 1; Bob also expects 0, finds 1 and is refused. His
    // retry reads 1, expects 1 and writes 2.
    ASSERT_TRUE(increment(b));
    w.frames(3);
    EXPECT_EQ(score(a), 2);
    EXPECT_EQ(score(b), 2);
}

TEST_F(Properties, AFailedConditionChangesNoKeyAndRestoresTheWritersCopy) {
    ASSERT_TRUE(a->setRoomProperties(props({{"Team1Score", Value(int32_t(5))}})));
    w.frames(2);
    // Bob expects a stale 0 for one key; neither key may change.
    ASSERT_TRUE(b->setRoomProperties(props({{"Team1Score", Value(int32_t(1))}, {"Other", Value(true)}}),
                                     props({{"Team1Score", Value(int32_t(0))}})));
    w.frames(3);
    EXPECT_EQ(score(a), 5);
    EXPECT_EQ(findProperty(a->room()->properties(), "Other"), nullptr);
    EXPECT_EQ(score(b), 5);
    EXPECT_EQ(findProperty(b->room()->properties(), "Other"), nullptr);
    // A condition on absence: a Null expected value means "not set yet".
    ASSERT_TRUE(b->setRoomProperties(props({{"Other", Value(true)}}), props({{"Other", Value()}})));
    w.frames(3);
    EXPECT_EQ(*propertyAs<bool>(a->room()->properties(), "Other"), true);
}

TEST_F(Properties, PlayerTablesAreWrittenByTheirOwnerOnly) {
    ASSERT_TRUE(
        b->setLocalPlayerProperties(props({{"Kills", Value(int32_t(2))}, {"TeamName", Value("Team_1")}})));
    EXPECT_EQ(*propertyAs<int32_t>(b->localPlayerProperties(), "Kills"), 2);
    w.frames(2);
    const RoomMember* bobAtAnn = a->player(b.me());
    ASSERT_NE(bobAtAnn, nullptr);
    EXPECT_EQ(*propertyAs<std::string>(bobAtAnn->properties, "TeamName"), "Team_1");
    const NetEvent* e = a.last(NetEventKind::PlayerPropertiesChanged);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->player, b.me());
    // Ann may not write Bob's table: the client refuses at once.
    EXPECT_FALSE(a->setPlayerProperties(b.me(), props({{"Kills", Value(int32_t(0))}})));
    EXPECT_EQ(*propertyAs<int32_t>(a->player(b.me())->properties, "Kills"), 2);
}

TEST_F(Properties, ServerRefusesWritesToAnotherPlayersTable) {
    // A hand-made client tries what the API does not allow.
    RawPeer evil(w.net);
    evil.send(Hello{kProtocolVersion, "V2.0", 0, ""});
    evil.send(JoinRoom{"Arena: TDM", "", false, "Eve", {}});
    w.frames(2);
    std::string before = w.net.server().digest();
    // Names Bob's actor as the owner of the table, which the client call above does not let
    // through.
    evil.send(SetProperties{1, b.me().actor, props({{"Kills", Value(int32_t(-100))}}), false, {}});
    w.frames(2);
    // The outer parentheses are needed: without them the comma would separate two declarations.
    // The messages are taken first and then filtered by type.
    auto refusals = (evil.take(), evil.all<PropertiesRefused>());
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0].code, ErrorCode::NotAuthorized);
    EXPECT_EQ(w.net.server().digest(), before);
    // The other members must not have seen the value either, not even for a moment before the
    // refusal.
    EXPECT_EQ(findProperty(a->player(b.me())->properties, "Kills"), nullptr);
}

TEST_F(Properties, TablesSetBeforeJoiningTravelWithTheJoin) {
    TestClient& c = w.online("Cid");
    // Cid is online but in no room yet, so the table is held by his client until he joins.
    ASSERT_TRUE(c->setLocalPlayerProperties(props({{"TeamName", Value("Spectators")}})));
    w.join(c, "Arena: TDM");
    w.frames(1);
    const RoomMember* cid = a->player(c.me());
    ASSERT_NE(cid, nullptr);
    EXPECT_EQ(cid->nickname, "Cid");
    EXPECT_EQ(*propertyAs<std::string>(cid->properties, "TeamName"), "Spectators");
}

TEST_F(Properties, OversizedTablesAreRefusedAndTheCopyRestored) {
    PropertyTable big;
    // One key more than a player table may hold, the smallest size that must be refused.
    for (size_t i = 0; i < kMaxPlayerPropertyKeys + 1; ++i)
        big["k" + std::to_string(i)] = Value(int32_t(i));
    // The client accepts the write, and the limit is applied by the server. The refusal therefore
    // arrives later as an event, and the keys already shown locally have to be removed again.
    ASSERT_TRUE(a->setLocalPlayerProperties(big));
    w.frames(3);
    const NetEvent* e = a.last(NetEventKind::PropertyChangeFailed);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->code, ErrorCode::LimitExceeded);
    EXPECT_EQ(findProperty(a->localPlayerProperties(), "k0"), nullptr);
    EXPECT_EQ(findProperty(b->player(a.me())->properties, "k0"), nullptr);
}

TEST_F(Properties, NicknameChangesReachTheOthers) {
    a->setNickname("Ann [7]");
    // As with properties, the writer sees the new name before any frame runs, and Bob sees it
    // afterwards.
    EXPECT_EQ(a->player(a.me())->nickname, "Ann [7]");
    w.frames(2);
    EXPECT_EQ(b->player(a.me())->nickname, "Ann [7]");
    ASSERT_NE(b.last(NetEventKind::PlayerNicknameChanged), nullptr);
}

} // namespace
} // namespace brix::net::test
