/*
 * Checks the rule that works out a player's rank from the stored "Level" and "Kills" and a table
 * of ranks, and the range that limits a stored rank to that table. The tests seed an in-memory
 * store, call applyLevelRule with the rank the caller held so far, and compare what it returns
 * and, in several cases, what it leaves stored. Feeding one call's result into the next imitates a
 * caller that runs once per frame.
 */
#include "platform/prefs/MemoryPrefsStore.h"
#include "progression/Levels.h"
#include "progression/RankRange.h"
#include "progression/m_PrefsHandler.h"

#include <gtest/gtest.h>

namespace brix {
namespace {

// Rank 1 needs 0 kills, rank 2 needs 100 and rank 9 needs 800, but rank 10 needs 5000 instead of
// the 900 the formula would give.
std::vector<Levels> tenRanks() {
    std::vector<Levels> t;
    for (int i = 1; i <= 10; ++i)
        t.push_back({i, i == 10 ? 5000 : (i - 1) * 100});
    return t;
}

TEST(LevelRule, FreshStoreGetsRankOne) {
    MemoryPrefsStore s;
    EXPECT_EQ(applyLevelRule(s, tenRanks(), 0), 1);
    EXPECT_EQ(m_PrefsHandler::GetInt(s, "Level"), 1);
}

TEST(LevelRule, OnlyAnExactKillCountGrantsTheTopRank) {
    struct Case {
        int kills, storedLevel, expected;
    };
    const Case cases[] = {
        {5000, 3, 10}, // exactly the last entry's requirement
        {5001, 3, 3},  // at-least does not count
        {4999, 3, 3},
        {100, 1, 1}, // only the last entry is examined in a 1..10 table: entry 2 needs 100 but is skipped
        {5000, 10, 10},
    };
    for (const Case& c : cases) {
        MemoryPrefsStore s;
        m_PrefsHandler::SetInt(s, "Kills", c.kills);
        m_PrefsHandler::SetInt(s, "Level", c.storedLevel);
        EXPECT_EQ(applyLevelRule(s, tenRanks(), c.storedLevel), c.expected) << c.kills;
        // The store has to agree with the returned rank, so a grant is persisted and a refusal
        // leaves the old value.
        EXPECT_EQ(m_PrefsHandler::GetInt(s, "Level"), c.expected);
    }
}

TEST(LevelRule, RankUpsFromElsewhereShowOnTheNextFrameAndTheTopIsKept) {
    MemoryPrefsStore s;
    // Zero stands for a caller that holds no rank yet; on this fresh store my becomes 1.
    int my = applyLevelRule(s, tenRanks(), 0);
    m_PrefsHandler::SetInt(s, "Level", 6); // a rank-up video
    EXPECT_EQ(applyLevelRule(s, tenRanks(), my), 6);
    m_PrefsHandler::SetInt(s, "Level", 10);
    my = applyLevelRule(s, tenRanks(), 6);
    EXPECT_EQ(my, 10);
    m_PrefsHandler::SetInt(s, "Level", 11); // beyond the table
    EXPECT_EQ(applyLevelRule(s, tenRanks(), my), 10) << "at the maximum the stored rank is reset to it";
    EXPECT_EQ(maxLevel({}), 0);
}

TEST(LevelRule, AStoredRankOutsideTheTableIsReadAsTheNearestRankOfIt) {
    struct Case {
        int stored, rank;
    };
    for (const Case& c : {Case{12, 10}, Case{11, 10}, Case{0, 1}, Case{-5, 1}, Case{7, 7}}) {
        MemoryPrefsStore s;
        m_PrefsHandler::SetInt(s, "Level", c.stored);
        EXPECT_EQ(applyLevelRule(s, tenRanks(), 0), c.rank) << "stored " << c.stored;
    }
    RankRange r = RankRange::of(tenRanks());
    EXPECT_EQ(r.clamp(99), 10);
    EXPECT_EQ(r.clamp(-1), 1);
    EXPECT_EQ(RankRange().clamp(99), 99) << "no table known: nothing to clamp to";
    EXPECT_FALSE(RankRange::of({}).known());
}

} // namespace
} // namespace brix
