// The wave managers' pure rules: whole seconds with halves to even, the HUD texts as players read
// them, and the bounds a received wave state must keep.
#include "bots/WaveRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace brix::test {
namespace {

using namespace bots;

TEST(WaveRules, HalvesRoundToTheEvenNeighbour) {
    // Exact halves go to the even side: 2.5 falls to 2 while 3.5 rises to 4, so rounding halves up
    // would fail on 0.5 and 2.5. Anything off the half goes to the nearest number, as 2.4999 and
    // 2.5001 show. The last value is exact in a double, but a float would lose its half.
    const std::pair<double, int64_t> cases[] = {{0.5, 0},
                                                {1.5, 2},
                                                {2.5, 2},
                                                {3.5, 4},
                                                {2.4999, 2},
                                                {2.5001, 3},
                                                {-0.5, 0},
                                                {-1.5, -2},
                                                {-2.6, -3},
                                                {9.0, 9},
                                                {1.7e9 + 0.5, 1700000000}};
    for (const auto& [v, want] : cases)
        EXPECT_EQ(roundHalfEven(v), want) << v;
}

TEST(WaveRules, TheTextsReadAsTheHudShowsThem) {
    EXPECT_EQ(survivorsText(3), "Survivors alive: 3");
    EXPECT_EQ(survivalKillsText("4"), "Kills: 4");
    EXPECT_EQ(nextWaveText(7), "The next wave begins in 7 seconds.");
    EXPECT_EQ(waveCounterText(2, 5), "Wave#: 2/5");
    EXPECT_EQ(aiRemainingText(5), "Ai remaining: 5");
    // The same rounding is seen in the texts: 4.5 reads as 4, but 5.5 as 6 and 9.5 as 10.
    EXPECT_EQ(restartingText(4.5f), "Restarting In (4)");
    EXPECT_EQ(restartingText(5.5f), "Restarting In (6)");
    EXPECT_EQ(startingWaveText(9.5f), "Starting Wave In : 10");
    EXPECT_EQ(startingWaveText(0.04f), "Starting Wave In : 0");
}

TEST(WaveRules, AReceivedStateKeepsToTheMapsWavesAndToCountsAndTimesInBounds) {
    struct Case {
        const char* what;
        void (*spoil)(WaveState&);
        bool refused;
    };
    // Each case spoils one field of a good state, so a refusal can only come from that field. NaN
    // and infinity have cases of their own because neither is less than zero, and a check for
    // negative values alone would let them through.
    const Case cases[] = {
        {"as sent", [](WaveState&) {}, false},
        {"the last wave", [](WaveState& s) { s.currentWave = 4; }, false},
        {"past the last wave", [](WaveState& s) { s.currentWave = 5; }, true},
        {"a negative wave", [](WaveState& s) { s.currentWave = -1; }, true},
        {"a negative count", [](WaveState& s) { s.killedAmount = -1; }, true},
        {"a count beyond any wave", [](WaveState& s) { s.amountToSpawn = kMaxWaveCount + 1; }, true},
        {"negative bots alive", [](WaveState& s) { s.aliveZombies = -2; }, true},
        {"a timer that is no number",
         [](WaveState& s) { s.restartTimer = std::numeric_limits<float>::quiet_NaN(); }, true},
        {"an endless countdown",
         [](WaveState& s) { s.timeBetweenWaves = std::numeric_limits<float>::infinity(); }, true},
        {"a negative countdown", [](WaveState& s) { s.timeBetweenWaves = -1.0f; }, true},
    };
    for (const Case& c : cases) {
        // The values are given by position, so moving or adding a field in WaveState changes what
        // they mean here.
        WaveState s{1, 6, 3, 2, true, false, 1, 10.0f, false, false, 10.0f, 5, 2, false};
        c.spoil(s);
        // The 5 is the number of waves. A state counts them from 0, so 4 is the last and 5 is
        // refused.
        EXPECT_EQ(waveStateProblem(s, 5).has_value(), c.refused) << c.what;
    }
}

} // namespace
} // namespace brix::test
