// The caps and clean-up of what players type: names, room names, passwords.
#include "lobby/UserText.h"
#include "platform/net/NetLimits.h"
#include "platform/ui/Utf8.h"

#include <gtest/gtest.h>

namespace brix::lobby {
namespace {

TEST(UserText, NamesArePrintableAndCappedInCharactersAndBytes) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"Ada", "Ada"},
        {"  spaced  ", "  spaced  "},
        {"line\nbreak\ttab\x7f", "linebreaktab"},
        {"bad\xff\xc3utf8", "badutf8"},
        {"Ωmega", "Ωmega"},
        {std::string(100, 'a'), std::string(kMaxPlayerNameChars, 'a')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cleanPlayerName(c.in), c.out) << c.in;
    // Four-byte characters: the byte cap wins, never inside a character.
    std::string emoji;
    for (int i = 0; i < 30; ++i)
        emoji += "\xF0\x9F\x98\x80";
    std::string name = cleanPlayerName(emoji);
    EXPECT_EQ(name.size(), kMaxPlayerNameBytes);
    EXPECT_EQ(utf8::length(name), kMaxPlayerNameBytes / 4);
    EXPECT_EQ(printableText(name), name);
}

TEST(UserText, TheRequestedRoomNameFitsTheServiceAndKeepsTheMode) {
    std::string big;
    for (int i = 0; i < 200; ++i)
        big += "\xE2\x82\xAC"; // three bytes each
    std::string name = roomRequestName(big, "Wave Survival");
    EXPECT_LE(name.size(), net::kMaxRoomNameBytes);
    EXPECT_TRUE(name.ends_with(": Wave Survival"));
    EXPECT_EQ(utf8::length(name), (net::kMaxRoomNameBytes - 15) / 3 + 15) << "whole characters only";
    EXPECT_EQ(roomRequestName("Den", "TDM"), "Den: TDM");
    EXPECT_LE(roomRequestName(big, std::string(500, 'm')).size(), net::kMaxRoomNameBytes)
        << "a mode set from code cannot push it over either";
}

TEST(UserText, PasswordsKeepEveryCharacterWithinTheServiceLimit) {
    EXPECT_EQ(cleanPassword(" a\tb "), " a\tb ");
    std::string big;
    for (int i = 0; i < 40; ++i)
        big += "\xC3\xA9";
    std::string p = cleanPassword(big);
    EXPECT_EQ(utf8::length(p), size_t(kMaxPasswordChars));
    EXPECT_LE(p.size(), net::kMaxPasswordBytes);
    std::string wide;
    for (int i = 0; i < 40; ++i)
        wide += "\xF0\x9F\x98\x80";
    EXPECT_EQ(cleanPassword(wide).size(), net::kMaxPasswordBytes);
}

TEST(UserText, CaseBlindMatchingFoldsEveryScriptAndForm) {
    struct Case {
        std::string text, search;
        bool found;
    };
    const Case cases[] = {
        {"ÄRENA: TDM", "ärena", true},
        {"ÄRENA: TDM", "a\xCC\x88rena", true}, // the search typed with a combining diaeresis
        {"Große Halle", "GROSSE", true},
        {"ΣΊΣΥΦΟΣ", "σίσυφος", true}, // final sigma folds with the others
        {"Ｆｕｌｌ ｗｉｄｔｈ", "full", true},
        {"Room ÄB 9", "room äb", true},
        {"ÄRENA", "arena", false}, // folding keeps the accents
        {"Dock", "docks", false},
        {"anything", "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(containsFolded(c.text, c.search), c.found) << c.text << " / " << c.search;
    EXPECT_EQ(foldCase("ÄRENA"), "ärena");
    // Text from the service may be malformed: its broken bytes are dropped, the rest still folds.
    EXPECT_EQ(foldCase(std::string("\xff\x80Z\xc3", 4)), "z");
    EXPECT_TRUE(containsFolded(std::string("BAD\xffNAME", 8), "badname"));
}

} // namespace
} // namespace brix::lobby
