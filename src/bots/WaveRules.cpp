/*
 * Builds the wave labels' texts and checks wave numbers against their limits, without keeping any
 * state. The labels that show a time given as a float round it with roundHalfEven first. Each
 * check returns nullopt for an acceptable value and otherwise a text naming the problem;
 * waveStateProblem runs the two simpler checks over a whole state.
 */
#include "bots/WaveRules.h"

#include <cmath>

namespace brix::bots {

// Floor makes the fraction non-negative for negative input too, so one tie rule serves both signs:
// 2.5 gives 2, 3.5 gives 4 and -1.5 gives -2. The value must be finite and fit int64_t, or the
// cast is undefined.
int64_t roundHalfEven(double v) {
    double down = std::floor(v);
    double diff = v - down;
    if (diff > 0.5) return int64_t(down) + 1;
    if (diff < 0.5) return int64_t(down);
    int64_t d = int64_t(down);
    return d % 2 == 0 ? d : d + 1;
}

std::string survivorsText(int alive) {
    return "Survivors alive: " + std::to_string(alive);
}

std::string survivalKillsText(std::string kills) {
    return "Kills: " + std::move(kills);
}

std::string nextWaveText(int64_t seconds) {
    return "The next wave begins in " + std::to_string(seconds) + " seconds.";
}

std::string waveCounterText(int current, int total) {
    return "Wave#: " + std::to_string(current) + "/" + std::to_string(total);
}

std::string aiRemainingText(int remaining) {
    return "Ai remaining: " + std::to_string(remaining);
}

std::string restartingText(float restartTimer) {
    return "Restarting In (" + std::to_string(roundHalfEven(restartTimer)) + ")";
}

std::string startingWaveText(float timeBetweenWaves) {
    return "Starting Wave In : " + std::to_string(roundHalfEven(timeBetweenWaves));
}

// Both ends are allowed: 0 and kMaxWaveCount itself pass.
std::optional<std::string> countProblem(const char* what, int64_t value) {
    if (value < 0) return std::string(what) + " " + std::to_string(value) + " is negative";
    if (value > kMaxWaveCount)
        return std::string(what) + " " + std::to_string(value) + " is above " + std::to_string(kMaxWaveCount);
    return std::nullopt;
}

std::optional<std::string> timeProblem(const char* what, double value) {
    // Must come before the range test: NaN compares false with both bounds and would pass it.
    if (!std::isfinite(value)) return std::string(what) + " is not a finite number of seconds";
    if (value < 0.0 || value > kMaxWaveSeconds)
        return std::string(what) + " " + std::to_string(value) + " is out of range";
    return std::nullopt;
}

std::optional<std::string> waveStateProblem(const WaveState& s, int waveCount) {
    // The index counts from 0, so with 5 waves 0 to 4 pass; with no waves every index is refused.
    if (s.currentWave < 0 || s.currentWave >= waveCount)
        return "wave index " + std::to_string(s.currentWave) + " is not one of this map's " +
               std::to_string(waveCount) + " waves";
    const std::pair<const char*, int32_t> counts[] = {{"amount to spawn", s.amountToSpawn},
                                                      {"spawned", s.currentSpawned},
                                                      {"alive", s.currentAlive},
                                                      {"killed", s.killedAmount},
                                                      {"most per scene", s.maxPerPlayer},
                                                      {"alive bots", s.aliveZombies}};
    // The first bad count ends the check, so a state with several problems reports just one.
    for (const auto& [what, v] : counts)
        if (auto p = countProblem(what, v)) return p;
    if (auto p = timeProblem("restart timer", s.restartTimer)) return p;
    if (auto p = timeProblem("time between waves", s.timeBetweenWaves)) return p;
    return std::nullopt;
}

} // namespace brix::bots
