// The texts of the in-match HUD, as the player reads them: score lines, the leading player, the
// ammunition and health readouts, the wave lines, the kills readout, the join-button labels and
// the scoreboard row fields. Pure functions used by r_GameUIController, r_InGameUI and
// r_PlayerListItem.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brix::match {

// A number in plain decimal form, as short as it can be: 100 prints as "100", 2.5 as "2.5".
std::string plainNumber(float value);

// "Team_1:  (7/20)": the label, a colon, two blanks and (score/limit).
std::string teamScoreText(std::string_view teamName, int currentScore, int maxScore);
std::string leadingPlayerText(std::string_view leadingPlayer);
// "∞" when unlimited; the clips alone when bulletsLeft is -1; else "12 | 3".
std::string ammoText(bool unlimited, int bulletsLeft, float clips);
std::string waveText(int current, int max);
std::string zombiesText(int current, int max);
// The local player's kills against the round's limit; a missing limit prints as nothing.
std::string killsTargetText(std::optional<int> kills, std::optional<int> roundKills);
// "Team_1(3)".
std::string teamButtonLabel(std::string_view teamName, int count);

// Scoreboard row fields.
inline constexpr const char* kMissingName = "CANT FIND NAME";
std::string rowKillsText(int kills);
std::string rowDeathsText(int deaths);
std::string rowPingText(int ping);

} // namespace brix::match
