/*
 * Runs three clients in one harness and checks how room traffic becomes calls on components:
 * spawned views, remote calls, state streams and service callbacks. SetUp puts client 0 in room
 * "R" as actor 1 and master and client 1 as actor 2, and keeps client 2 outside for the late and
 * failed joins. Probe and Callbacks store what reaches them, and the tests act on one client, step
 * the harness and compare the records on another. Client indexes start at 0 and actor numbers at
 * 1, so "from 2" means client 1.
 */
#include "game/GameRegistry.h"
#include "platform/net/NetCallbacks.h"
#include "platform/net/NetworkView.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

namespace brix::test {
namespace {

// A replicated test body: takes a remote call, streams its position, records callbacks.
class Probe : public Component {
public:
    std::vector<std::string> got;
    // Stays -1 if awake has not run or found no view, which keeps both cases apart from a spawned
    // view's id.
    int awokenWithView = -1;

    void awake() override {
        NetworkView* v = getComponent<NetworkView>();
        awokenWithView = v ? v->viewId : -1;
    }
    // The caller passes only the amount; info is supplied by the call's delivery. The int32_t
    // parameter is also the type an incoming argument is checked against.
    void Hit(int32_t amount, const RpcInfo& info) {
        got.push_back("Hit " + std::to_string(amount) + " from " + std::to_string(info.sender.actor));
    }
    // One method serves both directions, so the reading branch must take the same values in the
    // same order as the writing branch sends them. If receive fails, the position stays as it was.
    void Stream(StateStream& s) {
        if (s.isWriting()) {
            s.sendNext(Value(transform().position()));
        } else {
            Vec3 p;
            if (s.receive(p)) transform().setPosition(p);
        }
    }
    static void describe(ComponentType<Probe>& t) { t.rpc("Hit", &Probe::Hit).stream(&Probe::Stream); }
};

// Records the service callbacks that reach the scene.
class Callbacks : public Component {
public:
    std::vector<std::string> got;
    void joined() { got.push_back("joined"); }
    void entered(PlayerRef p) { got.push_back("entered " + std::to_string(p.actor)); }
    void left(PlayerRef p) { got.push_back("left " + std::to_string(p.actor)); }
    void master(PlayerRef p) { got.push_back("master " + std::to_string(p.actor)); }
    // Player and room updates share this list because both messages lead to updated(); an invalid
    // player in the record marks the room's table.
    std::vector<net::PropertiesUpdate> updates;
    std::vector<net::PropertyChangeFailure> refusedWrites;
    std::vector<net::RequestFailure> failedJoins;
    void updated(const net::PropertiesUpdate& u) { updates.push_back(u); }
    void refusedWrite(const net::PropertyChangeFailure& f) { refusedWrites.push_back(f); }
    void failedJoin(const net::RequestFailure& f) { failedJoins.push_back(f); }
    // Each handler's parameter type decides what its message accepts. A payload that does not
    // convert to that record is logged as an error and the handler is not run.
    static void describe(ComponentType<Callbacks>& t) {
        t.message("OnJoinedRoom", &Callbacks::joined)
            .message("OnPlayerEnteredRoom", &Callbacks::entered)
            .message("OnPlayerLeftRoom", &Callbacks::left)
            .message("OnMasterClientSwitched", &Callbacks::master)
            .message("OnPlayerPropertiesUpdate", &Callbacks::updated)
            .message("OnRoomPropertiesUpdate", &Callbacks::updated)
            .message("OnPropertyChangeFailed", &Callbacks::refusedWrite)
            .message("OnJoinRoomFailed", &Callbacks::failedJoin);
    }
};

// A copy of the game's registry with the two test components added, so the clients know both sets
// of types. It is static because the harness options hold a pointer to it.
const ComponentRegistry& registry() {
    static const ComponentRegistry r = [] {
        ComponentRegistry x = gameRegistry();
        x.add<Probe>().add<Callbacks>();
        return x;
    }();
    return r;
}

struct BindingTest : ::testing::Test {
    Harness h{[] {
        Harness::Options o;
        o.clients = 3;
        o.registry = &registry();
        return o;
    }()};
    // Indexed by client, in the order SetUp adds them.
    std::vector<Callbacks*> cb;

    void SetUp() override {
        for (int i = 0; i < h.size(); ++i) {
            std::string err;
            // Every client needs the template under the same name, since a spawn on one has the
            // others build their own copy from it.
            ASSERT_TRUE(h.client(i).content().addTemplateText(
                "Test/Probe",
                R"({"name": "Probe", "components": [{"type": "NetworkView"}, {"type": "Probe"}]})", err))
                << err;
            // The recorder exists before the client connects, so no callback from joining is
            // missed, and it survives scene loads.
            GameObject* o = h.engine(i).createObject("Callbacks");
            o->dontDestroyOnLoad = true;
            cb.push_back(o->addComponent<Callbacks>());
            ASSERT_TRUE(h.room(i).connect("test")) << h.room(i).lastError();
        }
        // Only clients 0 and 1 are waited for; client 2 has been told to connect but its lobby is
        // not checked here.
        ASSERT_TRUE(h.stepUntil([&] { return h.room(0).inLobby() && h.room(1).inLobby(); }, 50))
            << net::clientStateName(h.room(0).state()) << " " << h.room(0).lastError() << " "
            << h.log(0).entries().size();
        net::RoomOptions opts;
        opts.maxPlayers = 4;
        ASSERT_TRUE(h.room(0).createRoom("R", opts));
        ASSERT_TRUE(h.stepUntil([&] { return h.room(0).inRoom(); }, 20));
        // Client 1 joins only once client 0 is in the room. That order fixes the actor numbers and
        // the master that the tests expect.
        ASSERT_TRUE(h.room(1).joinRoom("R"));
        ASSERT_TRUE(h.stepUntil([&] { return h.room(1).inRoom(); }, 20));
    }

    // Gives null if the client has no view with this id, which is how the tests see that an object
    // is gone. Look the probe up again after a destroy rather than keeping the pointer.
    Probe* probeOn(int client, int viewId) {
        NetworkView* v = NetworkView::find(h.engine(client), viewId);
        return v ? v->getComponent<Probe>() : nullptr;
    }
};

TEST_F(BindingTest, SpawnedObjectsExistOnEveryClientWithTheirViewsSetBeforeAwake) {
    GameObject* mine = h.net(0).spawn("Test/Probe", {1, 2, 3}, Quat::identity());
    ASSERT_NE(mine, nullptr) << (h.log(0).entries().empty() ? "" : h.log(0).entries().back().text);
    NetworkView* v = mine->getComponent<NetworkView>();
    int id = v->viewId;
    EXPECT_NE(id, 0);
    EXPECT_TRUE(v->isMine());
    // Awake saw the final id, so the view was numbered before the components woke.
    EXPECT_EQ(mine->getComponent<Probe>()->awokenWithView, id);
    h.step(2);
    Probe* copy = probeOn(1, id);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->getComponent<NetworkView>()->isMine());
    EXPECT_EQ(copy->awokenWithView, id);
    EXPECT_EQ(copy->transform().position(), (Vec3{1, 2, 3}));

    // A late joiner gets the object too.
    ASSERT_TRUE(h.room(2).joinRoom("R"));
    ASSERT_TRUE(h.stepUntil([&] { return probeOn(2, id) != nullptr; }, 20));

    // From here mine must not be used; the checks go by the saved id.
    ASSERT_TRUE(h.net(0).destroy(mine));
    h.step(3);
    EXPECT_EQ(probeOn(0, id), nullptr);
    EXPECT_EQ(probeOn(1, id), nullptr);
    EXPECT_EQ(probeOn(2, id), nullptr);
}

TEST_F(BindingTest, RemoteCallsReachTheNamedMethodWithTheRealSenderAndCheckedTypes) {
    GameObject* mine = h.net(0).spawn("Test/Probe", {}, Quat::identity());
    int id = mine->getComponent<NetworkView>()->viewId;
    h.step(2);
    // The value is wrapped as int32_t on purpose, as the argument's exact type is checked on
    // arrival.
    ASSERT_TRUE(h.net(1).rpc(&probeOn(1, id)->gameObject(), "Hit", net::RpcTarget::All, {Value(int32_t(5))}));
    EXPECT_EQ(probeOn(1, id)->got, (std::vector<std::string>{"Hit 5 from 2"}))
        << "runs on the sender at once";
    h.step(2);
    EXPECT_EQ(probeOn(0, id)->got, (std::vector<std::string>{"Hit 5 from 2"}));

    // Others leaves the sender out, so both bad calls fail on client 0 alone and its log holds
    // exactly two errors, in the order sent.
    h.net(1).rpc(&probeOn(1, id)->gameObject(), "Hit", net::RpcTarget::Others, {Value(5.0f)});
    h.net(1).rpc(&probeOn(1, id)->gameObject(), "Nope", net::RpcTarget::Others, {});
    h.step(2);
    EXPECT_EQ(probeOn(0, id)->got.size(), 1u) << "a float for an int32 is refused";
    auto errors = h.log(0).errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("argument 0 must be int32"), std::string::npos);
    EXPECT_NE(errors[1].find("'Nope' not found"), std::string::npos);
}

TEST_F(BindingTest, StateStreamsGoFromTheOwnerToTheOthers) {
    GameObject* mine = h.net(0).spawn("Test/Probe", {}, Quat::identity());
    int id = mine->getComponent<NetworkView>()->viewId;
    h.step(2);
    mine->transform().setPosition({7, 0, 0});
    // If copies streamed too, the owner would be pulled to -1; instead the owner's 7 overwrites
    // this.
    probeOn(1, id)->transform().setPosition({-1, 0, 0}); // a copy's own changes are not streamed
    h.stepSeconds(0.3);
    EXPECT_EQ(probeOn(1, id)->transform().position(), (Vec3{7, 0, 0}));
    EXPECT_EQ(mine->transform().position(), (Vec3{7, 0, 0}));
}

TEST_F(BindingTest, CallbackArgumentsArriveAsTheirRecords) {
    ASSERT_TRUE(
        h.room(1).setLocalPlayerProperties({{"Kills", Value(int32_t(1))}, {"Deaths", Value(int32_t(0))}}));
    ASSERT_TRUE(h.room(0).setRoomProperties({{"Team1Score", Value(int32_t(1))}}));
    h.step(2);
    // One record comes from client 1's player table and one from the room's. Client 0 wrote the
    // latter itself, so a writer hears of its own change as well. The keys arrive in alphabetical
    // order, not as they were given.
    ASSERT_EQ(cb[0]->updates.size(), 2u);
    EXPECT_EQ(cb[0]->updates[0].player, PlayerRef{2});
    EXPECT_EQ(cb[0]->updates[0].keys, (std::vector<std::string>{"Deaths", "Kills"}));
    EXPECT_FALSE(cb[0]->updates[1].player.valid()) << "the room's table";
    EXPECT_TRUE(cb[0]->updates[1].has("Team1Score"));

    // A compare-and-set that finds another value: the record names the table, the code and the
    // keys; the writer deals with it, so the log takes it for information, not an error.
    const size_t errorsBefore = h.log(1).errors().size();
    // The write asks for 2 on condition that the score is still 0, but it was set to 1 above, so
    // it is refused. The call itself returns true, because the refusal only comes later as a
    // callback.
    ASSERT_TRUE(h.room(1).setRoomProperties({{"Team1Score", Value(int32_t(2))}},
                                            net::PropertyTable{{"Team1Score", Value(int32_t(0))}}));
    h.step(2);
    ASSERT_EQ(cb[1]->refusedWrites.size(), 1u);
    const net::PropertyChangeFailure& f = cb[1]->refusedWrites[0];
    EXPECT_FALSE(f.table.valid());
    EXPECT_EQ(f.code, net::ErrorCode::ConditionFailed);
    EXPECT_EQ(f.keys, std::vector<std::string>{"Team1Score"});
    EXPECT_EQ(h.log(1).errors().size(), errorsBefore);

    ASSERT_TRUE(h.room(2).joinRoom("Nowhere"));
    h.step(2);
    ASSERT_EQ(cb[2]->failedJoins.size(), 1u);
    EXPECT_EQ(cb[2]->failedJoins[0].code, net::ErrorCode::RoomNotFound);
    EXPECT_EQ(cb[2]->failedJoins[0].reason, "room 'Nowhere' not found");

    // A value of another shape never reaches a record handler: the message is refused.
    size_t errors = h.log(2).errors().size();
    // These go straight into client 2's engine without the service, so the payload can have a
    // shape that no record has. Each must add one error to the log and leave the handlers' lists
    // as they were.
    h.engine(2).broadcastAll("OnJoinRoomFailed", Value(Value::Array{Value("reason"), Value(int32_t(1))}));
    h.engine(2).broadcastAll("OnPropertyChangeFailed", Value(int32_t(3)));
    EXPECT_EQ(cb[2]->failedJoins.size(), 1u);
    EXPECT_TRUE(cb[2]->refusedWrites.empty());
    EXPECT_EQ(h.log(2).errors().size(), errors + 2);
}

TEST_F(BindingTest, ServiceCallbacksArriveAsMessages) {
    // Making a room counts as joining it, and a newcomer gets no "entered" for itself or for
    // players already there.
    EXPECT_EQ(cb[0]->got, (std::vector<std::string>{"joined", "entered 2"}));
    EXPECT_EQ(cb[1]->got, (std::vector<std::string>{"joined"}));
    h.room(0).leaveRoom();
    h.step(3);
    // The departure is reported before the change of master.
    EXPECT_EQ(cb[1]->got, (std::vector<std::string>{"joined", "left 1", "master 2"}));
}

} // namespace
} // namespace brix::test

namespace brix::test {
namespace {

TEST_F(BindingTest, ScenePlacedViewsCarryRemoteCallsAndBelongToTheMaster) {
    const char* scene =
        R"({"objects": [{"name": "Network", "components": [{"type": "NetworkView", "viewId": 7},
                                                                        {"type": "Probe"}]}]})";
    // Both clients load the same text, so view 7 exists on each without a spawn and the shared id
    // ties the two together.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(h.addSceneText(i, scene));
    Probe* p0 = probeOn(0, 7);
    Probe* p1 = probeOn(1, 7);
    ASSERT_TRUE(p0 && p1);
    EXPECT_TRUE(p0->getComponent<NetworkView>()->isMine()) << "client 1 is the master";
    EXPECT_FALSE(p1->getComponent<NetworkView>()->isMine());
    h.net(1).rpc(&p1->gameObject(), "Hit", net::RpcTarget::Others, {Value(int32_t(3))});
    h.step(2);
    EXPECT_EQ(p0->got, (std::vector<std::string>{"Hit 3 from 2"}));
    h.room(0).leaveRoom();
    h.step(3);
    EXPECT_TRUE(p1->getComponent<NetworkView>()->isMine()) << "the new master controls the scene view";
}

} // namespace
} // namespace brix::test
