/*
 * Checks how calls by name reach components: messages sent to one object, up its parents or down
 * its subtree, and remote calls made through the type's handler table. Components register their
 * methods under a name in describe, and the handlers write what they received to a log. Arguments
 * travel as Value and must match the parameter types exactly. A refused call leaves the log
 * untouched and reports an error.
 */
#include "platform/core/Engine.h"

#include <gtest/gtest.h>

namespace brix::test {
namespace {

// Each handler logs its arguments, and the message handlers the object's name too, so one list
// shows who was called and with what.
class Listener : public Component {
public:
    std::vector<std::string> got;
    void Ping() { got.push_back(gameObject().name() + ":Ping"); }
    void Damage(float d) { got.push_back(gameObject().name() + ":Damage " + std::to_string(int(d))); }
    void Named(const std::string& s) { got.push_back(gameObject().name() + ":Named " + s); }
    void Hit(float damage, PlayerRef attacker, const RpcInfo& info) {
        got.push_back("Hit " + std::to_string(int(damage)) + " by " + std::to_string(attacker.actor) +
                      " from " + std::to_string(info.sender.actor));
    }
    // Takes no RpcInfo, unlike Hit: the sender is an optional last parameter and does not count as
    // an argument.
    void Pair(int32_t a, uint8_t b) {
        got.push_back("Pair " + std::to_string(a) + "," + std::to_string(int(b)));
    }

    // Only names registered here can be called by name. The parameter types are taken from the
    // method pointers, which is what the argument checks rest on.
    static void describe(ComponentType<Listener>& t) {
        t.message("Ping", &Listener::Ping)
            .message("Damage", &Listener::Damage)
            .message("Named", &Listener::Named)
            .rpc("Hit", &Listener::Hit)
            .rpc("Pair", &Listener::Pair);
    }
};

// Shares the log of the listener on the same object.
class Other : public Component {
public:
    // Needs a Listener on the same object, as the result of the lookup is used unchecked.
    void Ping() { getComponent<Listener>()->got.push_back(gameObject().name() + ":Other.Ping"); }
    static void describe(ComponentType<Other>& t) { t.message("Ping", &Other::Ping); }
};

struct MessageTest : ::testing::Test {
    // Members are initialized in the order of declaration: the engine first, then each parent
    // before its child, then the listeners.
    Engine e;
    GameObject* root = e.createObject("root");
    GameObject* mid = e.createObject("mid", root);
    GameObject* leaf = e.createObject("leaf", mid);
    Listener* lr = root->addComponent<Listener>();
    Listener* lm = mid->addComponent<Listener>();
    Listener* ll = leaf->addComponent<Listener>();
    // Joins the logs from root to leaf, not in the order of delivery, so a test can see the order
    // within one object but not between objects.
    std::vector<std::string> all() {
        std::vector<std::string> out;
        for (Listener* l : {lr, lm, ll})
            out.insert(out.end(), l->got.begin(), l->got.end());
        return out;
    }
};

TEST_F(MessageTest, ToObjectUpwardsAndSubtree) {
    // Added after the Listener, and so called after it.
    mid->addComponent<Other>();
    EXPECT_TRUE(mid->sendMessage("Ping"));
    EXPECT_EQ(all(), (std::vector<std::string>{"mid:Ping", "mid:Other.Ping"}));
    lm->got.clear();

    leaf->sendMessageUpwards("Damage", Value(5.0f));
    // The message climbs from the leaf; root comes first here only because of the way the logs are
    // joined.
    EXPECT_EQ(all(), (std::vector<std::string>{"root:Damage 5", "mid:Damage 5", "leaf:Damage 5"}));
    for (Listener* l : {lr, lm, ll})
        l->got.clear();

    root->broadcastMessage("Named", Value("x"));
    EXPECT_EQ(all(), (std::vector<std::string>{"root:Named x", "mid:Named x", "leaf:Named x"}));
}

TEST_F(MessageTest, InactiveObjectsDoNotReceive) {
    mid->setActive(false);
    root->broadcastMessage("Ping");
    EXPECT_EQ(all(), (std::vector<std::string>{"root:Ping"}));
    // The leaf's own switch is on, but its parent is off, so it counts as inactive and its
    // listener is passed over.
    EXPECT_FALSE(leaf->sendMessage("Ping"));
}

TEST_F(MessageTest, MissingReceiverIsDroppedOrAnErrorWhenRequired) {
    EXPECT_FALSE(root->sendMessage("Nobody"));
    EXPECT_TRUE(e.log().errors().empty());
    // The return value is the same as without the option; the logged error is the only difference.
    EXPECT_FALSE(root->sendMessage("Nobody", {}, MessageOptions::RequireReceiver));
    ASSERT_EQ(e.log().errors().size(), 1u);
    EXPECT_NE(e.log().errors()[0].find("Nobody"), std::string::npos);
}

TEST_F(MessageTest, ArgumentOfTheWrongTypeIsRefusedWithAnError) {
    root->sendMessage("Damage", Value(5.0)); // a double is not a float
    root->sendMessage("Damage");             // nor is nothing
    EXPECT_TRUE(lr->got.empty());
    EXPECT_EQ(e.log().errors().size(), 2u);
}

TEST_F(MessageTest, RemoteCallHandlersCheckExactTypesAndPassTheSender) {
    const TypeInfo& t = lr->type();
    std::string err;
    RpcInfo info{PlayerRef{3}, 1.5};
    ASSERT_NE(t.rpc("Hit"), nullptr);
    // The lookup gives a pointer to a handler that takes the component, the arguments, the
    // sender's data and a place for the error. The 2 in the log comes from the arguments, the 3
    // from the sender's data.
    EXPECT_TRUE((*t.rpc("Hit"))(*lr, {Value(10.0f), Value(PlayerRef{2})}, info, err)) << err;
    EXPECT_EQ(lr->got.back(), "Hit 10 by 2 from 3");

    struct Case {
        std::vector<Value> args;
        const char* why;
    };
    const Case bad[] = {
        {{Value(int32_t(10)), Value(PlayerRef{2})}, "int for float"},
        {{Value(10.0f)}, "too few"},
        {{Value(10.0f), Value(PlayerRef{2}), Value(true)}, "too many"},
        {{Value(10.0f), Value(int32_t(2))}, "int for player"},
    };
    for (const Case& c : bad) {
        // Emptied each time, so that a text left by an earlier case cannot pass for this one's.
        err.clear();
        EXPECT_FALSE((*t.rpc("Hit"))(*lr, c.args, info, err)) << c.why;
        EXPECT_FALSE(err.empty()) << c.why;
    }
    EXPECT_TRUE((*t.rpc("Pair"))(*lr, {Value(int32_t(7)), Value(uint8_t(200))}, info, err)) << err;
    EXPECT_FALSE((*t.rpc("Pair"))(*lr, {Value(int32_t(7)), Value(int32_t(200))}, info, err))
        << "an int written as int32 is not a byte";
    // The last entry is still that of the accepted call, so the refused one never reached the
    // method.
    EXPECT_EQ(lr->got.back(), "Pair 7,200");
}

} // namespace
} // namespace brix::test
