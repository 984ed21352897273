// Character counting and cutting for user text (typed names, chat lines, option labels). Text
// may hold anything a player or a packet can put there, including broken UTF-8: a byte that does
// not start a well-formed sequence counts as one character, so no input makes a cut land inside
// a sequence or read past the end. Used by InputField's character limit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace brix::utf8 {

// Number of characters (code points; each malformed byte counts as one).
size_t length(std::string_view text);
// The first `maxChars` characters of `text`.
std::string truncate(std::string_view text, size_t maxChars);

} // namespace brix::utf8
