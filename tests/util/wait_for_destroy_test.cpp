/*
 * Checks who removes an effect when its lifeTime runs out. Outside a room the local copy goes by
 * itself; in a room the owner's removal takes the other client's copy along, and that copy must
 * not go earlier. The escape flag is expected true in the first case and false in the second.
 */
#include "platform/net/NetworkView.h"
#include "support/Harness.h"
#include "util/WaitForDestroy.h"

#include <gtest/gtest.h>

namespace brix::test {
namespace {

const char* kEffect =
    R"({"name": "Effect", "components": [{"type": "NetworkView"}, {"type": "WaitForDestroy", "lifeTime": 0.5}]})";

TEST(WaitForDestroy, OutsideARoomEveryCopyGoesLocally) {
    Harness h;
    std::string err;
    ASSERT_TRUE(h.client(0).content().addTemplateText("Test/Effect", kEffect, err)) << err;
    ObjectRef fx = h.engine(0).instantiate("Test/Effect")->ref();
    EXPECT_TRUE(fx->getComponent<WaitForDestroy>()->escape);
    // Counted from the first frame at 0.02 s, the 0.5 s end at 0.52 s, so the effect is still
    // there at 0.46 s.
    h.stepSeconds(0.46);
    EXPECT_TRUE(fx);
    h.stepSeconds(0.06);
    EXPECT_FALSE(fx);
}

TEST(WaitForDestroy, InARoomTheOwnerDestroysForAllAndOthersWait) {
    Harness::Options o;
    o.clients = 2;
    Harness h(o);
    std::string err;
    for (int i = 0; i < 2; ++i) {
        // Both clients need the template, as each builds its own copy of the spawned effect.
        ASSERT_TRUE(h.client(i).content().addTemplateText("Test/Effect", kEffect, err)) << err;
        h.room(i).connect("v");
    }
    ASSERT_TRUE(h.stepUntil([&] { return h.room(0).inLobby() && h.room(1).inLobby(); }, 30));
    h.room(0).createRoom("R", {});
    ASSERT_TRUE(h.stepUntil([&] { return h.room(0).inRoom(); }, 30));
    h.room(1).joinRoom("R");
    ASSERT_TRUE(h.stepUntil([&] { return h.room(1).inRoom(); }, 30));

    // Client 2's copy is not its own: it must not remove it by itself.
    GameObject* mine = h.net(0).spawn("Test/Effect", {}, Quat::identity());
    ASSERT_NE(mine, nullptr);
    // The id is saved now because mine dangles once the owner destroys the object.
    int id = mine->getComponent<NetworkView>()->viewId;
    EXPECT_FALSE(mine->getComponent<WaitForDestroy>()->escape);
    h.step(2);
    ASSERT_NE(NetworkView::find(h.engine(1), id), nullptr);
    // With only client 2 running, its copy outlives lifeTime: it waits for the owner.
    for (int i = 0; i < 50; ++i)
        h.engine(1).tick(h.dt());
    ASSERT_NE(NetworkView::find(h.engine(1), id), nullptr);
    // Client 0 has run just two frames since the spawn, so its own count still needs this time to
    // pass 0.5 s.
    h.stepSeconds(0.6);
    EXPECT_EQ(NetworkView::find(h.engine(0), id), nullptr) << "the owner destroyed it";
    EXPECT_EQ(NetworkView::find(h.engine(1), id), nullptr) << "and the other copy went with it";
}

} // namespace
} // namespace brix::test
