// One wave of the timed waves ("Survival"), as a map configures it: its announcement, the bot
// kinds with how many of each it still has to spawn, the spawn points it has not used yet and
// the sound of its start. Plain records; MultiplayerWaveManager consumes them.
#pragma once

#include "platform/core/Fields.h"

#include <string>
#include <vector>

namespace brix {

struct WaveAi {
    TemplateRef prefab;    // a bot template; spawned by its resource path
    int numberToSpawn = 0; // how many of this kind the wave still has to spawn

    static void describe(StructType<WaveAi>& t) {
        t.field("prefab", &WaveAi::prefab).field("numberToSpawn", &WaveAi::numberToSpawn);
    }
};

struct Wave {
    std::string msg;
    std::vector<WaveAi> Ai;
    std::vector<ObjectRef> spawnPoints; // not yet used in this wave
    AudioClipRef sound;

    Wave() = default;
    // A copy with its own kind entries (the same templates by path, the same counts) and the given
    // spawn points.
    Wave(std::string message, const std::vector<WaveAi>& ai, AudioClipRef startSound,
         std::vector<ObjectRef> points)
        : msg(std::move(message)), Ai(ai), spawnPoints(std::move(points)), sound(std::move(startSound)) {}

    // Bots the wave still has to spawn, over all its kinds.
    int toSpawn() const {
        int n = 0;
        for (const WaveAi& a : Ai)
            n += a.numberToSpawn > 0 ? a.numberToSpawn : 0;
        return n;
    }

    static void describe(StructType<Wave>& t) {
        t.field("msg", &Wave::msg)
            .field("Ai", &Wave::Ai)
            .field("spawnPoints", &Wave::spawnPoints)
            .field("sound", &Wave::sound);
    }
};

} // namespace brix
