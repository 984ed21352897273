#include "lobby/ModeTable.h"

#include "lobby/room_properties.h"

#include <array>

namespace brix::lobby {

namespace {

using enum CountList;
using enum RoundKillsFrom;

constexpr std::array<ModeRules, kModeOptionCount> kModes = {{
    {GameModes::DM, Normal, false, true, Normal, KillLimit},
    {GameModes::TDM, Normal, true, true, Normal, KillLimit},
    {GameModes::WaveSurvival, Survival, false, false, Survival, WaveSurvival},
    // A zombies room is played against a horde, sized like the wave modes' hordes: its
    // "MaxZombies" is the survival list's entry. The menu still shows and steps the normal bot
    // list like the other shooting modes, so the room takes the survival entry at that index.
    {GameModes::Zombies, Normal, false, true, Survival, KillLimit},
    {GameModes::GunGame, Normal, false, false, Normal, KillLimit},
}};

} // namespace

std::span<const ModeRules> modeTable() {
    return kModes;
}

const ModeRules* modeRules(std::string_view mode) {
    for (const ModeRules& r : kModes)
        if (r.mode == mode) return &r;
    return nullptr;
}

ModeDefaults modeDefaults(const ModeRules* rules, const DefaultIndexes& d) {
    const bool wave = rules && rules->counts == Survival;
    const bool tdmKills = !rules || rules->tdmKillsDefault;
    return {wave ? d.playersWave : d.playersTDM, wave ? d.botsWave : d.botsTDM,
            tdmKills ? d.killsTDM : d.killsDM};
}

} // namespace brix::lobby
