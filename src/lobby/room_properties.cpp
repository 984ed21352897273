/*
 * Builds and parses the strings and values that rooms carry, without keeping any state. Mode and
 * team names convert both ways, with the reverse lookup running the forward one over each
 * candidate, so the two directions cannot drift apart. Weapon lists all rest on weaponCode and
 * weaponNumber, which share one range check: bad numbers become empty strings and bad codes become
 * no value, and the list functions skip both.
 */
#include "lobby/room_properties.h"

#include <algorithm>
#include <array>

namespace brix::lobby {

std::vector<std::string> onlineLobbyKeys() {
    return {RoomProps::MapName, RoomProps::RoundKills, RoomProps::GameMode,
            RoomProps::Version, RoomProps::MaxZombies, RoomProps::WeaponsAllowed};
}

// Offline rooms use Map and MaxBots where online ones use MapName and MaxZombies, so a reader must
// know which kind of room it has. MapUID, NextMapUID and Password are left out and so are not
// visible in the lobby.
std::vector<std::string> offlineLobbyKeys() {
    return {RoomProps::GameMode, RoomProps::Map, RoomProps::AIAllowed, RoomProps::MaxBots,
            RoomProps::WeaponsAllowed};
}

Value botCountValue(int count) {
    // The clamp must come before the cast: a plain cast would turn 300 into 44 and 256 into 0.
    return Value(static_cast<uint8_t>(std::clamp(count, 0, 255)));
}

namespace {
// Indexed by the value of ModeOptions, so the order must match the enumeration and a new mode
// needs an entry here.
constexpr std::array<std::string_view, kModeOptionCount> kModeMembers = {"DM", "TDM", "Wave_Survival",
                                                                         "Zombies", "GunGame"};
} // namespace

std::string_view modeMemberName(ModeOptions m) {
    int i = static_cast<int>(m);
    // A number cast to ModeOptions may lie outside the table; it gives an empty name instead of a
    // read past the end.
    return i >= 0 && i < kModeOptionCount ? kModeMembers[size_t(i)] : std::string_view();
}

std::string underscoresToSpaces(std::string_view s) {
    std::string out(s);
    std::replace(out.begin(), out.end(), '_', ' ');
    return out;
}

std::string modeString(ModeOptions m) {
    return underscoresToSpaces(modeMemberName(m));
}

// Compares with the spaced form, exactly and with case: "Wave Survival" gives Wave_Survival, while
// "Wave_Survival" gives nothing. "YouVsBots" and "Survival" give nothing either, as they have no
// menu mode.
std::optional<ModeOptions> modeFromString(std::string_view s) {
    for (int i = 0; i < kModeOptionCount; ++i)
        if (modeString(ModeOptions(i)) == s) return ModeOptions(i);
    return std::nullopt;
}

std::string_view teamName(TeamTitles t) {
    switch (t) {
    case TeamTitles::Team1:
        return TeamNames::Team1;
    case TeamTitles::Team2:
        return TeamNames::Team2;
    case TeamTitles::TeamZombies:
        return TeamNames::Zombie;
    case TeamTitles::Spectators:
        return TeamNames::Spectators;
    }
    // Reached only by a value outside the enumeration. teamFromName tries just the four real
    // teams, so an empty name never matches one.
    return {};
}

std::optional<TeamTitles> teamFromName(std::string_view name) {
    for (TeamTitles t :
         {TeamTitles::Team1, TeamTitles::Team2, TeamTitles::TeamZombies, TeamTitles::Spectators})
        if (teamName(t) == name) return t;
    return std::nullopt;
}

std::string_view teamBodyFolder(TeamTitles t) {
    switch (t) {
    case TeamTitles::Team1:
        return "Characters/Team1/";
    case TeamTitles::Team2:
        return "Characters/Team2/";
    case TeamTitles::TeamZombies:
        // The folder is numbered although the team's name is "Zombie", so a folder cannot be
        // derived from teamName.
        return "Characters/Team3/";
    case TeamTitles::Spectators:
        return {};
    }
    return {};
}

std::string teamBodyResource(TeamTitles t, std::string_view characterName) {
    std::string_view folder = teamBodyFolder(t);
    // Without this check a spectator would get the bare character name as a resource path.
    if (folder.empty()) return {};
    return std::string(folder) + std::string(characterName);
}

std::string weaponCode(int number) {
    if (number < kFirstWeapon || number > kLastWeapon) return {};
    std::string code = "[WEP00]";
    // Positions 4 and 5 are the two zeros of the template: 12 writes '1' and '2' for "[WEP12]",
    // and 5 keeps its leading zero.
    code[4] = char('0' + number / 10);
    code[5] = char('0' + number % 10);
    return code;
}

std::optional<int> weaponNumber(std::string_view code) {
    // The length is tested first, so the fixed positions read here and below exist.
    if (code.size() != kWeaponCodeLength || code.substr(0, 4) != "[WEP" || code[6] != ']')
        return std::nullopt;
    if (code[4] < '0' || code[4] > '9' || code[5] < '0' || code[5] > '9') return std::nullopt;
    int n = (code[4] - '0') * 10 + (code[5] - '0');
    // Well-formed codes such as "[WEP00]" and "[WEP26]" are refused here, which keeps weaponSlot
    // within 0..24.
    if (n < kFirstWeapon || n > kLastWeapon) return std::nullopt;
    return n;
}

int weaponSlot(std::string_view code) {
    std::optional<int> n = weaponNumber(code);
    return n ? *n - 1 : -1;
}

bool weaponListContains(std::string_view list, std::string_view code) {
    // The code is validated first because find would also succeed for an empty string or a
    // fragment such as "[WEP". A full code has '[' only at its start, so a match cannot straddle
    // two neighbouring codes.
    return weaponNumber(code).has_value() && list.find(code) != std::string_view::npos;
}

bool weaponListContains(std::string_view list, int number) {
    std::string code = weaponCode(number);
    // An out-of-range number yields an empty code, which find would report as present in every
    // list.
    return !code.empty() && list.find(code) != std::string_view::npos;
}

std::vector<std::string> weaponCodes(std::string_view list) {
    std::vector<std::string> codes;
    // Stops once fewer than seven characters remain, so a code cut off at the end is ignored.
    for (size_t i = 0; i + kWeaponCodeLength <= list.size();) {
        std::string_view candidate = list.substr(i, kWeaponCodeLength);
        if (weaponNumber(candidate)) {
            codes.emplace_back(candidate);
            i += kWeaponCodeLength;
        } else {
            // Moves one character at a time to find the next code after stray text:
            // "x[WEP03][WEP10]" fails at 0, then matches at 1 and 8.
            ++i;
        }
    }
    return codes;
}

std::string firstWeaponCode(std::string_view list) {
    std::vector<std::string> codes = weaponCodes(list);
    return codes.empty() ? std::string() : codes.front();
}

std::string weaponList(std::span<const int> numbers) {
    std::string list;
    for (int n : numbers)
        list += weaponCode(n);
    return list;
}

std::string weaponRange(int first, int last) {
    std::string list;
    // Limits the range to valid numbers: 20 to 30 gives codes 20 to 25. The list is empty when
    // first is above last.
    for (int n = std::max(first, kFirstWeapon); n <= std::min(last, kLastWeapon); ++n)
        list += weaponCode(n);
    return list;
}

std::vector<std::string> parseBotFolders(std::string_view list) {
    std::vector<std::string> items;
    size_t start = 0;
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        // The last item has no comma after it, so the end of the list closes it.
        if (comma == std::string_view::npos) comma = list.size();
        // Skips empty items: "Normal,,Fast" gives "Normal" and "Fast". Spaces around a name are
        // kept as part of it.
        if (comma > start) items.emplace_back(list.substr(start, comma - start));
        // After the last item this goes one past the list's size, which ends the loop.
        start = comma + 1;
    }
    return items;
}

std::string botFolderResource(std::string_view item) {
    return "WaveAI/" + std::string(item);
}

std::string creatorNickname(std::string_view playerName, int level) {
    // "Ann" at level 7 becomes "Ann [7]". Nothing is cut here, so the length limit relies on the
    // name having passed through cleanPlayerName.
    return std::string(playerName) + " [" + std::to_string(level) + "]";
}

std::span<const char* const> allRemoteCalls() {
    using namespace RemoteCalls;
    // Static storage keeps the returned span valid after the call. A new remote call must be added
    // here as well as in the header, since nothing ties the two lists together.
    static constexpr const char* kAll[] = {DMWin,
                                           DisableWave,
                                           AiSpawned,
                                           RPCClearAllowed,
                                           RPCSetAllowedWeapons,
                                           SendChatMessage,
                                           DoDamage,
                                           AiDoDamage,
                                           DoSwapTeams,
                                           ISpawned,
                                           SyncWeaponsRPC,
                                           ApplyDamage,
                                           ChangeGun,
                                           SetAttackSound,
                                           SetAggroSound,
                                           PlaySound,
                                           GGO,
                                           init,
                                           SetMaxAi,
                                           WaveStarted,
                                           SetCurrentWave,
                                           SetAiRemaining,
                                           Respawn,
                                           GameOver,
                                           SyncSpawns,
                                           SyncWaveStart,
                                           RPCSyncCompleted,
                                           SyncRemoveAI,
                                           RPCResetMode,
                                           SyncActualDataRPC,
                                           RPCSkin,
                                           RPCName,
                                           applyNewTexture,
                                           networkAddMessage};
    return kAll;
}

std::span<const char* const> replacingRemoteCalls() {
    using namespace RemoteCalls;
    // Not "AiSpawned" (one per bot), "ApplyDamage" (damage adds up) or the configured wave
    // manager's event calls ("SyncSpawns", "SyncRemoveAI", ...), whose effects accumulate.
    static constexpr const char* kReplacing[] = {
        DisableWave, RPCClearAllowed, RPCSetAllowedWeapons, init,     SetMaxAi,
        WaveStarted, SetCurrentWave,  SetAiRemaining,       GameOver, SyncActualDataRPC,
        RPCSkin,     RPCName,         applyNewTexture};
    return kReplacing;
}

} // namespace brix::lobby
