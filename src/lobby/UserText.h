// Caps and clean-up for what players type into the front end: player names, room names, room
// passwords and the server-list search, and the case folding of that search. A field may hold any
// length and any bytes (broken UTF-8, control characters); what reaches the settings store, the
// nickname, the room service and the server list goes through here first, so no text can crash
// the menu, break a room-list line or be refused by the service for its length. Used by the menu
// controller and the lobby.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace brix::lobby {

// Characters a field keeps (the input fields' character limits).
inline constexpr int kMaxPlayerNameChars = 24;
inline constexpr int kMaxRoomNameChars = 32;
inline constexpr int kMaxPasswordChars = 32;
inline constexpr int kMaxSearchChars = 32;
// Bytes of a player name, so that name + " [level]" always fits the service's nickname limit.
inline constexpr size_t kMaxPlayerNameBytes = 48;

// At most maxBytes bytes of UTF-8, never cutting inside a character.
std::string cutToBytes(std::string_view text, size_t maxBytes);
// Drops control characters (C0, DEL) and bytes that are not well-formed UTF-8.
std::string printableText(std::string_view text);
// A player name as it is stored and used as the nickname: printable, capped in characters and bytes.
std::string cleanPlayerName(std::string_view name);
// A room name as typed, cleaned the same way and capped at kMaxRoomNameChars.
std::string cleanRoomName(std::string_view name);
// A room password as sent with a create or join request: capped in characters and in the
// service's password bytes; otherwise unchanged (any character may be part of a password).
std::string cleanPassword(std::string_view password);
// The name an online room is requested under: room name + ": " + mode, within the service's
// room-name limit (the room name gives way first).
std::string roomRequestName(std::string_view roomName, std::string_view mode);
// The text with case and compatibility forms folded (Unicode NFKC case folding): "ÄRENA" and
// "a\u0308rena" both become "ärena", "Straße" "strasse". Bytes that are not well-formed UTF-8
// are dropped first. Every case-blind comparison of player text goes through this.
std::string foldCase(std::string_view text);
// Whether `text` contains `search`, ignoring case (both folded).
bool containsFolded(std::string_view text, std::string_view search);

} // namespace brix::lobby
