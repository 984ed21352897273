// The front-end scenes as shipped: they load without a content error, "Main" offers at least
// three maps and "MainSP" at least three missions chained in order, and every map they name is
// a scene that loads (whatever match content it holds).
#include "game/ClientProgram.h"
#include "lobby/CreateRoomOffline.h"
#include "menus/r_MenuUIController.h"
#include "support/FrontEndData.h"

#include <gtest/gtest.h>

#include <set>

namespace brix::test {
namespace {

bool loads(ClientProgram& c, const std::string& scene) {
    Engine& e = c.engine();
    if (!e.loadScene(scene)) return false;
    e.tick(0.02f);
    return e.sceneName() == scene;
}

std::string errorsOf(Engine& e) {
    std::string s;
    for (const std::string& x : e.log().errors())
        s += x + "\n";
    return s;
}

TEST(FrontEndScenes, LoadCleanlyAndOfferMapsAndChainedMissions) {
    ClientProgram c(ClientOptions{});
    ASSERT_TRUE(loads(c, "Main")) << errorsOf(c.engine());
    c.engine().tick(0.02f);
    EXPECT_EQ(c.engine().log().errors(), std::vector<std::string>{});
    r_MenuUIController* menu = r_MenuUIController::instance(c.engine());
    ASSERT_NE(menu, nullptr);
    EXPECT_GE(menu->MaxMaps.size(), 3u);
    EXPECT_EQ(menu->MaxMaps.size(), menuMaps().size());

    ASSERT_TRUE(loads(c, "MainSP")) << errorsOf(c.engine());
    EXPECT_EQ(c.engine().log().errors(), std::vector<std::string>{});
    std::vector<CreateRoomOffline*> missions = c.engine().findObjectsOfType<CreateRoomOffline>(true);
    ASSERT_GE(missions.size(), 3u);
    EXPECT_FALSE(missions[0]->isLocked) << "the first mission is open on a fresh install";
    std::set<std::string> ids;
    for (size_t i = 0; i < missions.size(); ++i) {
        EXPECT_TRUE(ids.insert(missions[i]->uniqueID).second) << "unique ids";
        if (i + 1 < missions.size()) {
            EXPECT_EQ(missions[i]->nextMissionID, missions[i + 1]->uniqueID);
        }
        if (i > 0) {
            EXPECT_TRUE(missions[i]->isLocked) << missions[i]->uniqueID;
        }
    }
}

TEST(FrontEndScenes, EveryNamedMapIsALoadableScene) {
    std::vector<std::string> maps = menuMaps();
    for (const std::string& m : missionMaps())
        maps.push_back(m);
    for (const std::string& map : maps) {
        ClientProgram c(ClientOptions{});
        EXPECT_TRUE(loads(c, map)) << map << ": " << errorsOf(c.engine());
    }
}

} // namespace
} // namespace brix::test
