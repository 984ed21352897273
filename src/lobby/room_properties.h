// The shared vocabulary of rooms: every room and player property key, the game-mode and team names,
// the weapon-code lists, the bot-folder list, the creator's nickname and the names of every remote
// call and local message. The front end writes these when it creates a room; the match, player,
// weapon and bot code read them. Pure functions only: nothing here touches the engine or the service.
#pragma once

#include "platform/core/Value.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brix::lobby {

// ---- room property keys ----
namespace RoomProps {
inline constexpr const char* MapName = "MapName";       // string: scene of the map
inline constexpr const char* RoundKills = "RoundKills"; // int32: kill limit
inline constexpr const char* GameMode = "GameMode";     // string: a game-mode name
// Offline rooms carry it (empty). Online the password travels with the create request and is kept by
// the service; it is never written into the room table nor published to the lobby.
inline constexpr const char* Password = "Password";
inline constexpr const char* Version = "Version";               // int32: content version
inline constexpr const char* MaxZombies = "MaxZombies";         // byte: bots in an online room
inline constexpr const char* WeaponsAllowed = "WeaponsAllowed"; // string: weapon-code list
inline constexpr const char* Map = "Map";                       // string: offline mission scene
inline constexpr const char* AIAllowed = "AIAllowed";           // string: bot-folder list
inline constexpr const char* MaxBots = "MaxBots";               // byte: bots in an offline room
inline constexpr const char* MapUID = "MapUID";                 // string: mission id
inline constexpr const char* NextMapUID = "NextMapUID";         // string: mission a win unlocks
inline constexpr const char* Team1Score = "Team1Score";         // int32
inline constexpr const char* Team2Score = "Team2Score";         // int32
inline constexpr const char* Team3Score = "Team3Score";         // int32
} // namespace RoomProps

// ---- player property keys (each written by its own client only) ----
namespace PlayerProps {
inline constexpr const char* TeamName = "TeamName"; // string: a team name
inline constexpr const char* Kills = "Kills";       // int32
inline constexpr const char* Deaths = "Deaths";     // int32
inline constexpr const char* Ping = "Ping";         // int32: round-trip time in milliseconds
} // namespace PlayerProps

// The lobby-visible keys of an online room, in their published order. "Password" is not among
// them: the room list carries only whether a room is locked.
std::vector<std::string> onlineLobbyKeys();
// The lobby-visible keys of an offline mission room, in their published order.
std::vector<std::string> offlineLobbyKeys();

// "RoundKills" of a "Wave Survival" room.
inline constexpr int32_t kWaveSurvivalRoundKills = 9999999;
// "MaxZombies" and "MaxBots" travel as bytes: the count clamped to 0..255.
Value botCountValue(int count);

// ---- game modes ----
namespace GameModes {
inline constexpr const char* DM = "DM";
inline constexpr const char* TDM = "TDM";
inline constexpr const char* WaveSurvival = "Wave Survival";
inline constexpr const char* Zombies = "Zombies";
inline constexpr const char* GunGame = "GunGame";
inline constexpr const char* YouVsBots = "YouVsBots"; // recognised, never offered by a menu
inline constexpr const char* Survival = "Survival";   // recognised, never offered by a menu
} // namespace GameModes

// The modes the create-room menu offers.
enum class ModeOptions : int { DM = 0, TDM = 1, Wave_Survival = 2, Zombies = 3, GunGame = 4 };
inline constexpr int kModeOptionCount = 5;
// The enumeration member's own name, e.g. "Wave_Survival".
std::string_view modeMemberName(ModeOptions m);
// The member name with every "_" replaced by a space: the value written to "GameMode".
std::string modeString(ModeOptions m);
std::string underscoresToSpaces(std::string_view s);
// The menu mode whose string this is, if any.
std::optional<ModeOptions> modeFromString(std::string_view s);

// ---- teams ----
namespace TeamNames {
inline constexpr const char* Team1 = "Team_1";
inline constexpr const char* Team2 = "Team_2";
inline constexpr const char* Zombie = "Zombie";
inline constexpr const char* Spectators = "Spectators";
} // namespace TeamNames

enum class TeamTitles : int { Team1 = 0, Team2 = 1, TeamZombies = 2, Spectators = 3 };
std::string_view teamName(TeamTitles t);
std::optional<TeamTitles> teamFromName(std::string_view name);
// "Characters/Team1/" and so on; empty for spectators, who have no body.
std::string_view teamBodyFolder(TeamTitles t);
// The body template of a character in a team, or empty for spectators.
std::string teamBodyResource(TeamTitles t, std::string_view characterName);

// ---- weapon codes: "[WEP01]" .. "[WEP25]"; a list is their plain concatenation ----
inline constexpr int kFirstWeapon = 1;
inline constexpr int kLastWeapon = 25;
inline constexpr size_t kWeaponCodeLength = 7;
// "[WEP05]" for 5; empty outside 1..25.
std::string weaponCode(int number);
// 5 for "[WEP05]"; nothing for anything that is not exactly a valid code.
std::optional<int> weaponNumber(std::string_view code);
// The weapon holder's slot of a code (number - 1), or -1 for an invalid code.
int weaponSlot(std::string_view code);
// Membership: the list contains the full seven-character code.
bool weaponListContains(std::string_view list, std::string_view code);
bool weaponListContains(std::string_view list, int number);
// The codes of a list in order; characters that do not form a code are skipped.
std::vector<std::string> weaponCodes(std::string_view list);
// The first code of a list (the starting weapon), or empty.
std::string firstWeaponCode(std::string_view list);
// The list of the given weapon numbers, in the given order (invalid numbers left out).
std::string weaponList(std::span<const int> numbers);
// The list of every code from `first` to `last`, ascending; "[WEP01]".."[WEP24]" for the room menu.
std::string weaponRange(int first, int last);

// ---- bot folders ("AIAllowed"): names separated by commas, empty items skipped ----
inline constexpr const char* kDefaultBotFolders = "Normal";
std::vector<std::string> parseBotFolders(std::string_view list);
// The resource folder of one item: "WaveAI/" + item.
std::string botFolderResource(std::string_view item);

// ---- nickname ----
// The creator of an online room: player name + " [" + level + "]".
std::string creatorNickname(std::string_view playerName, int level);

// ---- remote calls (method names on the receiving components) ----
namespace RemoteCalls {
inline constexpr const char* DMWin = "DMWin";
inline constexpr const char* DisableWave = "DisableWave";
inline constexpr const char* AiSpawned = "AiSpawned";
inline constexpr const char* RPCClearAllowed = "RPCClearAllowed";
inline constexpr const char* RPCSetAllowedWeapons = "RPCSetAllowedWeapons";
inline constexpr const char* SendChatMessage = "SendChatMessage";
inline constexpr const char* DoDamage = "DoDamage";
inline constexpr const char* AiDoDamage = "AiDoDamage";
inline constexpr const char* DoSwapTeams = "DoSwapTeams";
inline constexpr const char* ISpawned = "ISpawned";
inline constexpr const char* SyncWeaponsRPC = "SyncWeaponsRPC";
inline constexpr const char* ApplyDamage = "ApplyDamage";
inline constexpr const char* ChangeGun = "ChangeGun";
inline constexpr const char* SetAttackSound = "SetAttackSound";
inline constexpr const char* SetAggroSound = "SetAggroSound";
inline constexpr const char* PlaySound = "PlaySound";
inline constexpr const char* GGO = "GGO";
inline constexpr const char* init = "init";
inline constexpr const char* SetMaxAi = "SetMaxAi";
inline constexpr const char* WaveStarted = "WaveStarted";
inline constexpr const char* SetCurrentWave = "SetCurrentWave";
inline constexpr const char* SetAiRemaining = "SetAiRemaining";
inline constexpr const char* Respawn = "Respawn";
inline constexpr const char* GameOver = "GameOver";
inline constexpr const char* SyncSpawns = "SyncSpawns";
inline constexpr const char* SyncWaveStart = "SyncWaveStart";
inline constexpr const char* RPCSyncCompleted = "RPCSyncCompleted";
inline constexpr const char* SyncRemoveAI = "SyncRemoveAI";
inline constexpr const char* RPCResetMode = "RPCResetMode";
inline constexpr const char* SyncActualDataRPC = "SyncActualDataRPC";
inline constexpr const char* RPCSkin = "RPCSkin";
inline constexpr const char* RPCName = "RPCName";
inline constexpr const char* applyNewTexture = "applyNewTexture";
inline constexpr const char* networkAddMessage = "networkAddMessage";
} // namespace RemoteCalls
// Every name above, in the order of the index.
std::span<const char* const> allRemoteCalls();
// The buffered calls whose receiver sets fields from the arguments and nothing else (or, for
// "WaveStarted" and "GameOver", only plays a sound), so the newest one tells a late joiner all the
// older ones did: the room keeps only the newest of each on a view.
std::span<const char* const> replacingRemoteCalls();

// The weapon-sync method named by the first argument of "SyncWeaponsRPC".
namespace WeaponSync {
inline constexpr const char* MachineGun = "syncMachineGun";
inline constexpr const char* ShotGun = "syncShotGun";
inline constexpr const char* GrenadeLauncher = "syncGrenadeLauncher";
inline constexpr const char* Knife = "syncKnife";
} // namespace WeaponSync

// The sound names of "PlaySound".
namespace BotSounds {
inline constexpr const char* Aggro = "Aggro";
inline constexpr const char* Attack = "Attack";
inline constexpr const char* React = "React";
} // namespace BotSounds

// Named messages to the match scene's network object and to a player body (no receiver required).
namespace LocalMessages {
inline constexpr const char* PlayerJoinedTeam = "PlayerJoinedTeam";
inline constexpr const char* PlayerFellDown = "PlayerFellDown";
inline constexpr const char* AddKillNotification = "AddKillNotification";
inline constexpr const char* SwapTeams = "SwapTeams";
// int32 bots at once, from a match scene's number picker (ListHandlerMaxAi) to the network
// object: the match manager takes it as its maxAi.
inline constexpr const char* SetMaxAi = "SetMaxAi";
} // namespace LocalMessages

} // namespace brix::lobby
