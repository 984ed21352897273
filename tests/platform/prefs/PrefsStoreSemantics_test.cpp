// The store's semantics, run over both implementations. For the SQLite store every check runs twice:
// on the open store (its cache) and again after closing and reopening it (what reached the file).

#include "PrefsTestFiles.h"
#include "platform/prefs/MemoryPrefsStore.h"
#include "platform/prefs/SqlitePrefsStore.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace brix::test {
namespace {

// Runs one set of typed checks over a memory store and a SQLite store through their shared
// PrefsStore interface. A test writes through store(), then passes its expectations to check(),
// which runs them, calls the fixture's reopen() and runs them again, so for SQLite the second pass
// reads from a new object on the same folder. References taken before check() must not be used
// after it, because reopening destroys the SQLite store they name. Reports collect in the
// fixture's error list, which TearDown requires to be empty, so a test that provokes a report
// clears it first.
class MemoryFixture {
public:
    PrefsStore& store() { return *store_; }
    void reopen() {} // nothing outlives the object
    // Must stay declared before store_: the sink captures this object's address, and members are
    // built in declaration order and destroyed in reverse, so the sink is valid for the store's
    // whole life.
    Errors errors;

private:
    std::unique_ptr<MemoryPrefsStore> store_ = std::make_unique<MemoryPrefsStore>(errors.sink());
};

// Keeps one folder for the whole test and replaces only the store object on it, so a value can
// survive reopen() only through the file.
class SqliteFixture {
public:
    SqliteFixture() { reopen(); }
    PrefsStore& store() { return *store_; }
    void reopen() {
        // Close the old store before opening the next. Without this, open() would run while the
        // old store still held the file, and a second store on a profile in use falls back to
        // memory. On the constructor's call store_ is still null and this does nothing.
        store_.reset();
        store_ = SqlitePrefsStore::open(dir_.path() / "profile", errors.sink());
        EXPECT_TRUE(store_->isPersistent());
    }
    Errors errors;

private:
    // Declared before store_ so that it is destroyed after it: the database is closed before its
    // folder is removed.
    TempDir dir_;
    std::unique_ptr<SqlitePrefsStore> store_;
};

template <typename F> class PrefsSemantics : public ::testing::Test {
protected:
    PrefsStore& store() { return f_.store(); }
    // Runs the checks on the store, then (SQLite) again after a reopen.
    void check(const std::function<void()>& checks) {
        {
            // Each trace lives only as long as its block, so a failure message names the pass it
            // came from.
            SCOPED_TRACE("open store");
            checks();
        }
        f_.reopen();
        {
            SCOPED_TRACE("after reopen");
            checks();
        }
    }
    std::vector<std::string>& errors() { return f_.errors.texts; }
    // Makes an unexpected report fail the test even when every value read back was right.
    void TearDown() override { EXPECT_EQ(f_.errors.texts, std::vector<std::string>{}); }

    F f_;
};

using Fixtures = ::testing::Types<MemoryFixture, SqliteFixture>;
// GoogleTest calls GetName for the types in the list and puts the result in the suite's name, so a
// failure reads Memory or Sqlite instead of an index.
class FixtureNames {
public:
    template <typename T> static std::string GetName(int) {
        return std::is_same_v<T, MemoryFixture> ? "Memory" : "Sqlite";
    }
};
TYPED_TEST_SUITE(PrefsSemantics, Fixtures, FixtureNames);

// Lets a test tell apart floats that == calls equal: 0.0f has the bits 0x00000000 and -0.0f has
// 0x80000000.
uint32_t bits(float f) {
    return std::bit_cast<uint32_t>(f);
}

// A key reads back only through its own type; the other typed reads give the caller's default.
TYPED_TEST(PrefsSemantics, ValueReadsOnlyAsItsOwnType) {
    // The base class depends on the template parameter, so inherited members are found only when
    // written with this->.
    PrefsStore& s = this->store();
    s.setInt("i", 7);
    s.setFloat("f", 2.5f);
    s.setString("s", "text");
    this->check([&] {
        PrefsStore& t = this->store();
        EXPECT_EQ(t.typeOf("i"), PrefType::Int);
        EXPECT_EQ(t.typeOf("f"), PrefType::Float);
        EXPECT_EQ(t.typeOf("s"), PrefType::String);
        EXPECT_EQ(t.getInt("i", -1), 7);
        // The defaults differ from the stored values and from their conversions: a store that
        // turned the int 7 into 7.0f would fail here instead of passing by chance.
        EXPECT_EQ(t.getFloat("i", -1.5f), -1.5f);
        EXPECT_EQ(t.getString("i", "dflt"), "dflt");
        EXPECT_EQ(t.getFloat("f", -1.5f), 2.5f);
        EXPECT_EQ(t.getInt("f", -1), -1);
        EXPECT_EQ(t.getString("f", "dflt"), "dflt");
        EXPECT_EQ(t.getString("s", "dflt"), "text");
        EXPECT_EQ(t.getInt("s", -1), -1);
        EXPECT_EQ(t.getFloat("s", -1.5f), -1.5f);
        for (const char* k : {"i", "f", "s"})
            EXPECT_TRUE(t.hasKey(k)) << k;
        // Missing: no type, every read is the default, and plain reads give 0, 0.0, "".
        EXPECT_FALSE(t.hasKey("missing"));
        EXPECT_EQ(t.typeOf("missing"), std::nullopt);
        EXPECT_EQ(t.getInt("missing", 3), 3);
        EXPECT_EQ(t.getInt("missing"), 0);
        EXPECT_EQ(t.getFloat("missing"), 0.0f);
        EXPECT_EQ(t.getString("missing"), "");
        // Written as i, f, s but expected as f, i, s, since keys() is sorted. The reads of
        // "missing" must not have added it.
        EXPECT_EQ(t.keys(), (std::vector<std::string>{"f", "i", "s"}));
    });
}

// Setting a key with another type replaces the value and its type; nothing of the old one remains.
TYPED_TEST(PrefsSemantics, SetWithAnotherTypeReplacesTheType) {
    PrefsStore& s = this->store();
    s.setInt("k", 5);
    s.setString("k", "five");
    s.setFloat("g", 1.0f);
    // 1.0f and 1 are numerically equal, so a store that compared only the numbers would take this
    // for an unchanged value and keep the old type.
    s.setInt("g", 1);
    this->check([&] {
        PrefsStore& t = this->store();
        EXPECT_EQ(t.typeOf("k"), PrefType::String);
        EXPECT_EQ(t.getString("k"), "five");
        EXPECT_EQ(t.getInt("k", -9), -9);
        EXPECT_EQ(t.typeOf("g"), PrefType::Int);
        EXPECT_EQ(t.getInt("g"), 1);
        EXPECT_EQ(t.getFloat("g", -9.0f), -9.0f);
        EXPECT_EQ(t.keys().size(), 2u);
    });
}

// Boundary values come back exactly, bit for bit for floats (the database keeps doubles).
TYPED_TEST(PrefsSemantics, BoundaryValuesRoundTripExactly) {
    const std::vector<std::pair<std::string, int>> ints = {
        {"min", INT_MIN}, {"max", INT_MAX}, {"zero", 0}, {"neg", -1}};
    // Every finite float and infinity widens to a double exactly and narrows back to the same
    // bits, so even 0.1f, which is not exactly one tenth, has to return unchanged.
    const std::vector<std::pair<std::string, float>> floats = {
        {"negzero", -0.0f},
        {"inf", std::numeric_limits<float>::infinity()},
        {"-inf", -std::numeric_limits<float>::infinity()},
        {"denorm", std::numeric_limits<float>::denorm_min()},
        {"fmax", FLT_MAX},
        {"lowest", std::numeric_limits<float>::lowest()},
        {"tenth", 0.1f},
        {"sens", 0.8f}};
    // The long value is 10 * 1024 + 3 = 10243 bytes and ends in different letters, so a cut tail
    // would show.
    const std::vector<std::pair<std::string, std::string>> strings = {
        {"empty", ""},
        {"unicode", "Spieler \xc3\xbc \xe9\x8d\xb5 \xf0\x9f\x94\x91"},
        {"quotes", "it's \"quoted\" '); DROP TABLE prefs;--"},
        {"long", std::string(10 * 1024, 'x') + "end"},
        {"controls", "a\tb\nc\rd"}};
    PrefsStore& s = this->store();
    for (const auto& [k, v] : ints)
        s.setInt("i." + k, v);
    for (const auto& [k, v] : floats)
        s.setFloat("f." + k, v);
    for (const auto& [k, v] : strings)
        s.setString("s." + k, v);
    this->check([&] {
        PrefsStore& t = this->store();
        for (const auto& [k, v] : ints)
            EXPECT_EQ(t.getInt("i." + k, 12345), v) << k;
        for (const auto& [k, v] : floats)
            EXPECT_EQ(bits(t.getFloat("f." + k, 12345.0f)), bits(v)) << k;
        for (const auto& [k, v] : strings) {
            EXPECT_EQ(t.typeOf("s." + k), PrefType::String) << k;
            // The default "dflt" separates a stored empty string from an absent key, which a plain
            // read would also give as "".
            EXPECT_EQ(t.getString("s." + k, "dflt"), v) << k;
        }
    });
}

// NaN has no stored form: the write is refused with an error and the key keeps its value.
TYPED_TEST(PrefsSemantics, NanIsRefusedAndReported) {
    PrefsStore& s = this->store();
    s.setFloat("sens", 0.5f);
    s.setFloat("sens", std::numeric_limits<float>::quiet_NaN());
    // The refusal must also hold for a key that does not exist yet: no entry may appear for it.
    s.setFloat("fresh", std::nanf(""));
    // ASSERT rather than EXPECT, because the next lines index the list and must not run if it is
    // empty.
    ASSERT_EQ(this->errors().size(), 2u);
    EXPECT_NE(this->errors()[0].find("\"sens\""), std::string::npos) << this->errors()[0];
    EXPECT_NE(this->errors()[0].find("not a number"), std::string::npos) << this->errors()[0];
    this->errors().clear();
    this->check([&] {
        EXPECT_EQ(this->store().getFloat("sens"), 0.5f);
        EXPECT_FALSE(this->store().hasKey("fresh"));
    });
}

// Keys are data, whatever they contain: SQL fragments, quotes, unicode, empty, 10 kB.
TYPED_TEST(PrefsSemantics, OddKeysAreOrdinaryKeys) {
    // The last two keys share their first 10240 bytes and differ only by a final "2", so cutting
    // long keys short would merge them. "%", "_" and "*" would match other keys if taken as
    // patterns.
    const std::vector<std::string> keys = {
        "'",
        "\"",
        "'); DROP TABLE prefs;--",
        "x'); DROP TABLE x;--",
        "Robert\"; DELETE FROM prefs WHERE 1=1; --",
        "%",
        "_",
        "*",
        "?1",
        ":name",
        "",
        " spaced ",
        "\xd0\xba\xd0\xbb\xd1\x8e\xd1\x87 \xe9\x8d\xb5 \xf0\x9f\x94\x91",
        "line\nbreak\ttab",
        "BRIXMOOR v2XP",
        std::string(10 * 1024, 'k'),
        std::string(10 * 1024, 'k') + "2",
    };
    PrefsStore& s = this->store();
    // The index picks the type and is part of the value, so mixed-up keys show: key 0 holds the
    // int 0, key 1 the float 1.25, key 2 the string "v2".
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i % 3 == 0) s.setInt(keys[i], static_cast<int>(i));
        if (i % 3 == 1) s.setFloat(keys[i], static_cast<float>(i) + 0.25f);
        if (i % 3 == 2) s.setString(keys[i], "v" + std::to_string(i));
    }
    s.deleteKey("'); DROP TABLE prefs;--");
    std::vector<std::string> expected;
    for (const auto& k : keys)
        if (k != "'); DROP TABLE prefs;--") expected.push_back(k);
    // std::string compares bytes as unsigned, so the empty key sorts first and the key starting
    // with 0xd0 last. keys() has to give this same order.
    std::sort(expected.begin(), expected.end());
    this->check([&] {
        PrefsStore& t = this->store();
        EXPECT_EQ(t.keys(), expected);
        for (size_t i = 0; i < keys.size(); ++i) {
            SCOPED_TRACE("key #" + std::to_string(i));
            if (keys[i] == "'); DROP TABLE prefs;--") {
                EXPECT_FALSE(t.hasKey(keys[i]));
                continue;
            }
            if (i % 3 == 0) {
                EXPECT_EQ(t.getInt(keys[i], -1), static_cast<int>(i));
            } else if (i % 3 == 1) {
                EXPECT_EQ(t.getFloat(keys[i], -1.0f), static_cast<float>(i) + 0.25f);
            } else {
                EXPECT_EQ(t.getString(keys[i]), "v" + std::to_string(i));
            }
        }
    });
}

// "a" is also the start of "ab", so a delete that matched by prefix would remove too much.
// Deleting a key that was never set must pass without a report.
TYPED_TEST(PrefsSemantics, DeleteKeyRemovesOnlyThatKey) {
    PrefsStore& s = this->store();
    s.setInt("a", 1);
    s.setString("ab", "2");
    s.setFloat("b", 3.0f);
    s.deleteKey("a");
    s.deleteKey("never-there");
    this->check([&] {
        PrefsStore& t = this->store();
        EXPECT_FALSE(t.hasKey("a"));
        EXPECT_EQ(t.getInt("a", -1), -1);
        EXPECT_EQ(t.keys(), (std::vector<std::string>{"ab", "b"}));
    });
    // A deleted key can be set again, with any type.
    this->store().setString("a", "back");
    this->check([&] { EXPECT_EQ(this->store().getString("a"), "back"); });
}

TYPED_TEST(PrefsSemantics, DeleteAllErasesEverythingAndTheStoreGoesOn) {
    PrefsStore& s = this->store();
    for (int i = 0; i < 50; ++i)
        s.setInt("k" + std::to_string(i), i);
    s.setString("name", "Player (123)");
    s.deleteAll();
    this->check([&] {
        EXPECT_EQ(this->store().keys(), std::vector<std::string>{});
        EXPECT_FALSE(this->store().hasKey("name"));
    });
    this->store().setInt("k1", 11);
    this->store().deleteAll();
    // This call finds the store already empty; it must report nothing and leave the store
    // writable.
    this->store().deleteAll();
    this->store().setFloat("after", 1.5f);
    this->check([&] { EXPECT_EQ(this->store().keys(), std::vector<std::string>{"after"}); });
}

// The last write wins, including writing back an earlier value (the store skips only writes that
// change nothing, so it must still tell a changed value from an unchanged one).
TYPED_TEST(PrefsSemantics, OverwritesKeepOnlyTheLastValue) {
    PrefsStore& s = this->store();
    s.setInt("n", 1);
    s.setInt("n", 2);
    // Back to the first value: a store that compared with anything but the current value 2 could
    // skip this write and keep 2.
    s.setInt("n", 1);
    s.setFloat("z", 0.0f);
    // 0.0f == -0.0f is true, so a skip decided by == would lose this write. The bit comparison
    // below catches that.
    s.setFloat("z", -0.0f);
    s.setString("s", "abc");
    s.setString("s", "abd");
    this->check([&] {
        EXPECT_EQ(this->store().getInt("n"), 1);
        EXPECT_EQ(bits(this->store().getFloat("z", 1.0f)), bits(-0.0f));
        EXPECT_EQ(this->store().getString("s"), "abd");
    });
}

// Writes in a batch end as the same writes made one by one would.
TYPED_TEST(PrefsSemantics, ABatchEndsAsItsWritesOneByOne) {
    PrefsStore& s = this->store();
    s.setInt("kept", 1);
    s.setInt("dropped", 2);
    {
        // The batch ends when b leaves this block. check() must come later, since it reopens the
        // store that b refers to.
        PrefsStore::Batch b(s);
        s.setInt("n", 1);
        s.setFloat("n", 2.5f); // a new type
        s.deleteKey("dropped");
        s.setString("s", "abc");
        s.setFloat("nan", std::numeric_limits<float>::quiet_NaN()); // refused, as always
        // Reads inside the open batch already see its writes and deletes, before anything is
        // committed.
        EXPECT_EQ(s.getFloat("n"), 2.5f);
        EXPECT_FALSE(s.hasKey("dropped"));
    }
    // The one report is for the refused NaN, which does not stop the rest of the batch from being
    // kept.
    ASSERT_EQ(this->errors().size(), 1u);
    this->errors().clear();
    this->check([&] {
        EXPECT_EQ(this->store().keys(), (std::vector<std::string>{"kept", "n", "s"}));
        EXPECT_EQ(this->store().typeOf("n"), PrefType::Float);
        EXPECT_EQ(this->store().getInt("n", -1), -1);
        EXPECT_EQ(this->store().getFloat("n"), 2.5f);
        EXPECT_EQ(this->store().getString("s"), "abc");
    });
}

} // namespace
} // namespace brix::test
