#include "match/RoomMultiplayerMenu.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"
#include "support/MatchWorld.h"

#include <gtest/gtest.h>

namespace brix::test {
namespace {

TEST(SceneFog, TheModeTurnsTheMapsFogOnOrOff) {
    struct Case {
        const char* mode;
        const char* map;
        bool fog;
    };
    const Case cases[] = {
        {"TDM", "Warehouse", false},      {"DM", "Docks", false},
        {"GunGame", "Foundry", false},    {"Zombies", "Royale", true},
        {"Wave Survival", "Docks", true}, {"YouVsBots", "Warehouse", false}, // left as the map has it
    };
    for (const Case& c : cases) {
        MatchWorld w(1);
        ASSERT_TRUE(w.connectAll());
        Engine& e = w.h().engine(0);
        RenderSettings::of(e).fog = !c.fog; // what the front end left behind
        RoomSpec setup;
        setup.mode = c.mode;
        setup.map = c.map;
        ASSERT_TRUE(w.create(0, setup)) << c.mode;
        const RenderSettings& s = RenderSettings::of(e);
        EXPECT_EQ(s.fog, c.fog) << c.mode;
        EXPECT_EQ(s.fogMode, FogMode::Linear) << c.map << ": the map's own fog";
        // Until a body spawns the room camera is the view.
        ASSERT_NE(Camera::main(e), nullptr) << c.map;
        EXPECT_EQ(Camera::main(e)->gameObject().name(), "RoomCamera");
    }
}

} // namespace
} // namespace brix::test
