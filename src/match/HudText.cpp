/*
 * Builds each HUD string from its arguments alone, with plainNumber as the shared helper for the
 * float values in the ammunition text.
 */
#include "match/HudText.h"

#include <charconv>

namespace brix::match {

std::string plainNumber(float value) {
    char buf[64];
    // Fixed format without a precision gives the shortest digits that read back as the same float,
    // never an exponent. to_chars writes no terminating zero, so the string is cut at r.ptr.
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (r.ec != std::errc()) return std::to_string(value);
    return std::string(buf, r.ptr);
}

std::string teamScoreText(std::string_view teamName, int currentScore, int maxScore) {
    return std::string(teamName) + ":  (" + std::to_string(currentScore) + "/" + std::to_string(maxScore) +
           ")";
}

std::string leadingPlayerText(std::string_view leadingPlayer) {
    return "Leading Player : " + std::string(leadingPlayer);
}

std::string ammoText(bool unlimited, int bulletsLeft, float clips) {
    if (unlimited) return "\u221e";
    // Only -1 drops the bullet count; an empty magazine still prints, as in "0 | 3".
    if (bulletsLeft == -1) return plainNumber(clips);
    return std::to_string(bulletsLeft) + " | " + plainNumber(clips);
}

std::string waveText(int current, int max) {
    return "Wave (" + std::to_string(current) + "/" + std::to_string(max) + ")";
}

std::string zombiesText(int current, int max) {
    return "Zombies (" + std::to_string(current) + "/" + std::to_string(max) + ")";
}

std::string killsTargetText(std::optional<int> kills, std::optional<int> roundKills) {
    std::string limit = roundKills ? std::to_string(*roundKills) : std::string();
    if (kills) return "Kills (" + std::to_string(*kills) + "/" + limit + ")";
    // Unknown kills read as zero but with blanks round the slash: for a limit of 25, "Kills (0 /
    // 25)" against "Kills (0/25)" for a known zero.
    return "Kills (0 / " + limit + ")";
}

std::string teamButtonLabel(std::string_view teamName, int count) {
    return std::string(teamName) + "(" + std::to_string(count) + ")";
}

std::string rowKillsText(int kills) {
    return "Kills : " + std::to_string(kills);
}
std::string rowDeathsText(int deaths) {
    return "Deaths : " + std::to_string(deaths);
}
std::string rowPingText(int ping) {
    return "Ping : " + std::to_string(ping);
}

} // namespace brix::match
