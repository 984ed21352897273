// One configured wave of "Wave Survival", as a map sets it: how many bots it spawns, the pause
// before each spawn, the bot folders under "WaveAI/" they are drawn from (names separated by
// commas) and the weapons the players may carry while it runs. Plain records; m_WaveManager
// plays them in order.
#pragma once

#include "platform/core/Fields.h"

#include <string>

namespace brix {

struct WaveConfig {
    int SpawnAmount = 10;
    float TimeBetweenSpawns = 0.8f;
    // The bot folder every map ships ("WaveAI/Normal").
    std::string Folder = "Normal";
    std::string GunsAllowed = "[WEP02][WEP03][WEP04][WEP05][WEP06][WEP07][WEP08][WEP09]";

    static void describe(StructType<WaveConfig>& t) {
        t.field("SpawnAmount", &WaveConfig::SpawnAmount)
            .field("TimeBetweenSpawns", &WaveConfig::TimeBetweenSpawns)
            .field("Folder", &WaveConfig::Folder)
            .field("GunsAllowed", &WaveConfig::GunsAllowed);
    }
};

// One folder name of a wave's Folder list.
struct SplitAiFolders {
    std::string Folder;
};

} // namespace brix
