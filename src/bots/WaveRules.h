// The wave managers' pure rules, kept apart from the scene so they are tested on their own: the
// rounding of times to whole seconds, the HUD texts of both managers, the bounds every wave value
// that arrives from another client must keep, and the tally of one wave. m_WaveManager and
// MultiplayerWaveManager call these; nothing here touches the engine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace brix::bots {

// The nearest whole number, a half going to the even neighbour (2.5 -> 2, 3.5 -> 4, -0.5 -> 0).
int64_t roundHalfEven(double v);

// ---- timed waves ("Survival") ----
std::string survivorsText(int alive);                // "Survivors alive: 3"
std::string survivalKillsText(std::string kills);    // "Kills: 4"
std::string nextWaveText(int64_t seconds);           // "The next wave begins in 7 seconds."
std::string waveCounterText(int current, int total); // "Wave#: 2/5"
std::string aiRemainingText(int remaining);          // "Ai remaining: 5"

// ---- configured waves ("Wave Survival") ----
std::string restartingText(float restartTimer); // "Restarting In (4)"
inline constexpr const char* kCompletedText = "CONGRATS, COMPLETED!!!";
std::string startingWaveText(float timeBetweenWaves); // "Starting Wave In : 9"

// Bounds of the values a wave call may carry. A count above these is no count a map's waves can
// reach; a time must be a finite number of seconds in range.
inline constexpr int32_t kMaxWaveCount = 1'000'000;
inline constexpr double kMaxWaveSeconds = 1e9;
// Why a count is refused (negative or too large); nothing when it is fine.
std::optional<std::string> countProblem(const char* what, int64_t value);
// Why a time is refused (not finite, negative or too large); nothing when it is fine.
std::optional<std::string> timeProblem(const char* what, double value);

// The whole state of the configured waves as "SyncActualDataRPC" carries it, in its order.
struct WaveState {
    int32_t currentWave = 0, amountToSpawn = 0, currentSpawned = 0, currentAlive = 0;
    bool waveInProgress = false, loadingWave = false;
    int32_t killedAmount = 0;
    float restartTimer = 0.0f;
    bool isRestarting = false, startTimer = false;
    float timeBetweenWaves = 0.0f;
    int32_t maxPerPlayer = 0, aliveZombies = 0;
    bool completed = false;
    bool operator==(const WaveState&) const = default;
};
// Why a received state is refused (a wave this map does not have, a count or time out of
// bounds); nothing when every value is fine. `waveCount` is the number of this map's waves.
std::optional<std::string> waveStateProblem(const WaveState& s, int waveCount);

// What one wave saw: bots spawned and bots killed.
struct WaveTally {
    int spawned = 0;
    int killed = 0;
    bool operator==(const WaveTally&) const = default;
};

} // namespace brix::bots
