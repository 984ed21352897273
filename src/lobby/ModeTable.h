// The create-room menu's rules per game mode, in one table: the default option indexes a mode
// starts from, whether the kill-limit row shows, which of the menu's player and bot lists its
// steppers walk, which bot list the room's "MaxZombies" is taken from, and what "RoundKills" the
// room carries. The menu controller reads it for its options, room creation (onlineRoomOptions)
// for the room's table, and the match runner for what it may ask of the menu.
#pragma once

#include <span>
#include <string_view>

namespace brix::lobby {

// One of the menu's two lists of a kind: MaxPlayersNormal / MaxBotsNormal, or the Survival ones.
enum class CountList { Normal, Survival };
// What an online room of the mode carries as "RoundKills".
enum class RoundKillsFrom { KillLimit, WaveSurvival };

struct ModeRules {
    std::string_view mode;     // the "GameMode" string
    CountList counts;          // the player and bot lists the menu shows and steps through
    bool tdmKillsDefault;      // the kill limit starts at m_DefaultKillsTDM (else m_DefaultKillsDM)
    bool killRow;              // the kill-limit row shows
    CountList botsCreated;     // the bot list "MaxZombies" comes from, at the menu's bot index
    RoundKillsFrom roundKills; // the chosen kill limit, or the wave modes' fixed 9999999
};

// The five menu modes, in the drop-down's order.
std::span<const ModeRules> modeTable();
// The rules of a mode string; nullptr for a mode the menu does not offer ("YouVsBots", "").
const ModeRules* modeRules(std::string_view mode);

// The scene's default indexes into the option lists (the menu's m_Default... fields).
struct DefaultIndexes {
    int playersTDM = 0, playersWave = 0, botsTDM = 0, botsWave = 0, killsTDM = 0, killsDM = 0;
};
struct ModeDefaults {
    int players = 0, bots = 0, kills = 0;
};
// The option indexes a mode starts from: the WAVE player and bot defaults for the survival
// lists, the TDM ones for the normal lists. No mode (none chosen yet) starts like "TDM".
ModeDefaults modeDefaults(const ModeRules* rules, const DefaultIndexes& d);

} // namespace brix::lobby
