// Each mode runs only its own wave manager: the configured waves only in "Wave Survival", the
// timed waves only in "Survival"; outside "Survival" the timed waves' manager is off but stays
// the scene's wave manager, whose alive list the match manager's bots use.
#include "bots/WaveWorld.h"

#include <gtest/gtest.h>

namespace brix::test {
namespace {

TEST(WaveModes, EachModeRunsOnlyItsOwnWaveManager) {
    using namespace lobby::GameModes;
    for (const char* mode : {DM, TDM, Zombies, GunGame, WaveSurvival, Survival, YouVsBots}) {
        SCOPED_TRACE(mode);
        WaveWorld w(2, waveRoom(mode, 1));
        w.h().step(20);
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE("client " + std::to_string(i));
            m_WaveManager* configured = w.wavesOn(i);
            ASSERT_NE(configured, nullptr);
            EXPECT_EQ(configured->enabled(), mode == std::string(WaveSurvival));
            MultiplayerWaveManager* timed = w.timed(i);
            ASSERT_NE(timed, nullptr) << "registered in every mode";
            EXPECT_EQ(timed->enabled(), mode == std::string(Survival));
            EXPECT_EQ(&w.b.rmm(i)->aliveList(), &timed->aiAlive);
        }
        // The match manager's bots (the modes with a population) are in that list.
        const bool population = mode != std::string(WaveSurvival) && mode != std::string(Survival);
        EXPECT_EQ(w.timed(0)->aiAlive.empty(), !population);
    }
}

} // namespace
} // namespace brix::test
