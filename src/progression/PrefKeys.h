// Every key the game keeps in the settings store, in one place. Keys marked "wrapper" go
// through m_PrefsHandler (stored behind the game's prefix); "direct" keys are stored as they
// stand. The functions build the keys whose middle part varies.
#pragma once

#include <string>
#include <string_view>

namespace brix::prefkeys {

// Progression and statistics (wrapper).
inline constexpr const char* Kills = "Kills";
inline constexpr const char* KillsBot = "KillsBot";
inline constexpr const char* Deaths = "Deaths";
inline constexpr const char* XP = "XP";
inline constexpr const char* Level = "Level";
inline constexpr const char* GamePlays = "GamePlays";
inline constexpr const char* Win = "Win";
inline constexpr const char* Lose = "Lose";

// Identity and characters (wrapper).
inline constexpr const char* PlayerName = "PlayerName";
inline constexpr const char* Player1 = "Player1";
inline constexpr const char* Player2 = "Player2";
inline constexpr const char* Player3 = "Player3";
// "Player1".."Player3" for team 1..3.
inline std::string playerCharacter(int team) {
    return "Player" + std::to_string(team);
}
// "Char1: " + character, marking a team's default character as owned.
inline std::string ownedCharacter(int team, std::string_view character) {
    return "Char" + std::to_string(team) + ": " + std::string(character);
}
// character + "Skin": the selected skin index.
inline std::string selectedSkin(std::string_view character) {
    return std::string(character) + "Skin";
}
// "Bought: " + character + "Skin" + index.
inline std::string boughtSkin(std::string_view character, int index) {
    return "Bought: " + std::string(character) + "Skin" + std::to_string(index);
}

// Weapons.
// code + "_Selected" (wrapper, int 0/1), e.g. "[WEP01]_Selected".
inline std::string weaponSelected(std::string_view code) {
    return std::string(code) + "_Selected";
}
// weapon + "_SelectedAttachment" (direct, string).
inline std::string selectedAttachment(std::string_view weapon) {
    return std::string(weapon) + "_SelectedAttachment";
}
// weapon + "_currentTexture" (direct, int).
inline std::string currentTexture(std::string_view weapon) {
    return std::string(weapon) + "_currentTexture";
}
inline constexpr const char* Autofire = "Autofire"; // direct, "True"/"False"
inline constexpr const char* Autorun = "Autorun";   // direct, "True"/"False"

// Settings menu (wrapper).
inline constexpr const char* Quality = "quality";
inline constexpr const char* Sens = "sens";
inline constexpr const char* Volume = "volume";
inline constexpr const char* Shadows = "shadows";
inline constexpr const char* Fog = "fog";
inline constexpr const char* VertScroll = "vertScroll";
inline constexpr const char* HoriScroll = "horiScroll";

// Pause menu (direct).
inline constexpr const char* SensX = "SensX";
inline constexpr const char* VolumenMaster = "VolumenMaster";
inline constexpr const char* QualitySettingsS = "QualitySettingsS";
inline constexpr const char* ShadowsS = "ShadowsS";
inline constexpr const char* Fogs = "fogs";
inline constexpr const char* ScaredExit = "ScaredExit";
// button + "X" / button + "Y" (direct, float): custom touch-control positions.
inline std::string controlX(std::string_view button) {
    return std::string(button) + "X";
}
inline std::string controlY(std::string_view button) {
    return std::string(button) + "Y";
}

// Consent, rating and other flags.
inline constexpr const char* Agree = "Agree";                       // wrapper
inline constexpr const char* UserConsent = "UserConsent";           // direct
inline constexpr const char* UserRating = "UserRating";             // direct
inline constexpr const char* RateTrue = "rateTrue";                 // direct
inline constexpr const char* ButtonStateTrue = "buttonStateTrue";   // direct
inline constexpr const char* ButtonStateFalse = "buttonStateFalse"; // direct
inline constexpr const char* LevelPassed = "LevelPassed";           // direct
// A mission's unique id is its own key (wrapper, bool): present = unlocked, 1 = completed.

} // namespace brix::prefkeys
