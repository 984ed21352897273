// What the SQLite store does with a database it cannot trust: it keeps the file (and its companions)
// aside unchanged under a name that never replaces an earlier kept one, says so naming both paths,
// and starts empty. A file of a newer schema is left alone instead.

#include "PrefsTestFiles.h"
#include "platform/prefs/SqlitePrefsStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <random>

namespace brix::test {
namespace {

namespace fs = std::filesystem;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Runs SQL on a database file with a plain connection (as another program would).
void rawSql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    ASSERT_EQ(sqlite3_close(db), SQLITE_OK);
}

std::string randomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(rng() & 0xff);
    return s;
}

class PrefsDamage : public ::testing::Test {
public: // the case table below works on the fixture
    fs::path db() const { return tmp_.path() / "prefs.sqlite"; }
    fs::path kept(int n) const { return tmp_.path() / ("prefs.sqlite.damaged-" + std::to_string(n)); }

    // A real settings database of several pages, closed cleanly (no companions).
    void makeRealDatabase() {
        Errors errors;
        auto store = SqlitePrefsStore::open(tmp_.path(), errors.sink());
        for (int i = 0; i < 200; ++i)
            store->setString("key" + std::to_string(i), std::string(100, 'a' + i % 26));
        store.reset();
        ASSERT_EQ(errors.texts, std::vector<std::string>{});
        ASSERT_EQ(listDir(tmp_.path()), std::vector<std::string>{"prefs.sqlite"});
    }

    // Opens the profile expecting one "damaged" report that names the file and where it was kept.
    std::unique_ptr<SqlitePrefsStore> openExpectingDamage(int keptNumber) {
        Errors errors;
        auto store = SqlitePrefsStore::open(tmp_.path(), errors.sink());
        EXPECT_EQ(errors.texts.size(), 1u);
        std::string e = errors.texts.empty() ? "" : errors.texts[0];
        EXPECT_TRUE(contains(e, db().string() + " is damaged (")) << e;
        EXPECT_TRUE(
            contains(e, "kept it as " + kept(keptNumber).string() + " and started with empty settings"))
            << e;
        EXPECT_TRUE(store->isPersistent());
        EXPECT_EQ(store->keys(), std::vector<std::string>{});
        return store;
    }

    // The fresh store is a working one: what it writes survives a reopen, with no further reports.
    void expectFreshStoreWorks(std::unique_ptr<SqlitePrefsStore> store) {
        store->setInt("Level", 4);
        store.reset();
        Errors errors;
        store = SqlitePrefsStore::open(tmp_.path(), errors.sink());
        EXPECT_EQ(errors.texts, std::vector<std::string>{});
        EXPECT_EQ(store->keys(), std::vector<std::string>{"Level"});
        EXPECT_EQ(store->getInt("Level"), 4);
    }

    TempDir tmp_;
};

TEST_F(PrefsDamage, DamagedFileIsKeptUnchangedAndTheStoreStartsEmpty) {
    struct Case {
        const char* name;
        std::function<void(PrefsDamage&)> damage; // leaves a bad prefs.sqlite
        const char* reason;                       // part of the report's reason
    };
    auto truncateTo = [](PrefsDamage& t, std::function<size_t(size_t)> size) {
        t.makeRealDatabase();
        std::string bytes = readBytes(t.db());
        writeBytes(t.db(), bytes.substr(0, size(bytes.size())));
    };
    const std::vector<Case> cases = {
        {"garbage",
         [](PrefsDamage& t) { writeBytes(t.db(), "this is not a database\n" + randomBytes(3000, 1)); },
         "not an SQLite database"},
        {"zero-filled", [](PrefsDamage& t) { writeBytes(t.db(), std::string(4096, '\0')); },
         "not an SQLite database"},
        {"a few bytes of the header",
         [](PrefsDamage& t) {
             t.makeRealDatabase();
             writeBytes(t.db(), readBytes(t.db()).substr(0, 10));
         },
         "not an SQLite database"},
        {"truncated header", [&](PrefsDamage& t) { truncateTo(t, [](size_t) { return 50; }); }, ""},
        {"truncated to half", [&](PrefsDamage& t) { truncateTo(t, [](size_t n) { return n / 2; }); }, ""},
        {"truncated mid-page", [&](PrefsDamage& t) { truncateTo(t, [](size_t n) { return n / 2 + 1000; }); },
         ""},
        {"garbage inside a page",
         [](PrefsDamage& t) {
             t.makeRealDatabase();
             std::string bytes = readBytes(t.db());
             bytes.replace(2 * 4096 + 16, 600, randomBytes(600, 2));
             writeBytes(t.db(), bytes);
         },
         ""},
        {"another program's database",
         [](PrefsDamage& t) {
             rawSql(t.db(),
                    "CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores VALUES ('a', 1);");
         },
         "not a settings database"},
        {"an extra table added",
         [](PrefsDamage& t) {
             t.makeRealDatabase();
             rawSql(t.db(), "CREATE TABLE extra (x);");
         },
         "not the settings schema"},
        {"our id on a foreign table",
         [](PrefsDamage& t) {
             rawSql(
                 t.db(),
                 "CREATE TABLE prefs (k, v); PRAGMA application_id = 1112692816; PRAGMA user_version = 1;");
         },
         "not the settings schema"},
        {"an int beyond 32 bits",
         [](PrefsDamage& t) {
             t.makeRealDatabase();
             rawSql(t.db(), "INSERT INTO prefs VALUES ('big', 4294967296);");
         },
         "\"big\" holds a value this game never writes"},
        {"a real that is no float",
         [](PrefsDamage& t) {
             t.makeRealDatabase();
             rawSql(t.db(), "INSERT INTO prefs VALUES ('tenth', 0.1);");
         },
         "\"tenth\" holds a value this game never writes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(tmp_.path());
        fs::create_directories(tmp_.path());
        c.damage(*this);
        const std::string original = readBytes(db());
        std::vector<std::string> files = listDir(tmp_.path());
        ASSERT_EQ(files, std::vector<std::string>{"prefs.sqlite"});
        Errors errors;
        auto store = SqlitePrefsStore::open(tmp_.path(), errors.sink());
        ASSERT_EQ(errors.texts.size(), 1u);
        EXPECT_TRUE(contains(errors.texts[0], c.reason)) << errors.texts[0];
        EXPECT_TRUE(contains(errors.texts[0], db().string() + " is damaged (")) << errors.texts[0];
        EXPECT_TRUE(contains(errors.texts[0], "kept it as " + kept(1).string())) << errors.texts[0];
        EXPECT_TRUE(store->isPersistent());
        EXPECT_EQ(store->keys(), std::vector<std::string>{});
        EXPECT_EQ(readBytes(kept(1)), original);
        expectFreshStoreWorks(std::move(store));
        EXPECT_EQ(listDir(tmp_.path()), (std::vector<std::string>{"prefs.sqlite", "prefs.sqlite.damaged-1"}));
    }
}

// The companions travel with the database, under the same number, so the kept set stays whole.
TEST_F(PrefsDamage, CompanionFilesAreKeptWithTheDatabase) {
    writeBytes(db(), "garbage main file");
    writeBytes(db().string() + "-wal", "garbage log");
    writeBytes(db().string() + "-journal", "garbage journal");
    expectFreshStoreWorks(openExpectingDamage(1));
    EXPECT_EQ(readBytes(kept(1)), "garbage main file");
    EXPECT_EQ(readBytes(kept(1).string() + "-wal"), "garbage log");
    EXPECT_EQ(readBytes(kept(1).string() + "-journal"), "garbage journal");
    EXPECT_EQ(listDir(tmp_.path()),
              (std::vector<std::string>{"prefs.sqlite", "prefs.sqlite.damaged-1",
                                        "prefs.sqlite.damaged-1-journal", "prefs.sqlite.damaged-1-wal"}));
}

// A valid database in write-ahead mode that is not ours is opened (which reads its log) but must
// not be checkpointed on close: the kept pair is byte for byte what was found.
TEST_F(PrefsDamage, ForeignDatabaseWithALogIsKeptWithoutCheckpoint) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(db().c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw,
                           "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; CREATE TABLE t (x);"
                           "INSERT INTO t VALUES (1), (2), (3);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    const std::string mainBytes = readBytes(db()), logBytes = readBytes(db().string() + "-wal");
    ASSERT_FALSE(logBytes.empty());
    ASSERT_EQ(sqlite3_close(raw), SQLITE_OK); // checkpoints and removes the log
    writeBytes(db(), mainBytes);
    writeBytes(db().string() + "-wal", logBytes);
    fs::remove(db().string() + "-shm");

    auto store = openExpectingDamage(1);
    EXPECT_EQ(readBytes(kept(1)), mainBytes);
    EXPECT_EQ(readBytes(kept(1).string() + "-wal"), logBytes);
    expectFreshStoreWorks(std::move(store));
}

TEST_F(PrefsDamage, KeptFilesAreNeverReplaced) {
    writeBytes(kept(1), "first kept");
    writeBytes(kept(2).string() + "-wal", "log of the second"); // a partly kept set still takes its number
    writeBytes(db(), "damage three");
    openExpectingDamage(3).reset();
    writeBytes(db(), "damage four");
    openExpectingDamage(4).reset();
    EXPECT_EQ(readBytes(kept(1)), "first kept");
    EXPECT_EQ(readBytes(kept(2).string() + "-wal"), "log of the second");
    EXPECT_EQ(readBytes(kept(3)), "damage three");
    EXPECT_EQ(readBytes(kept(4)), "damage four");
}

// A write-ahead log whose database is gone holds commits SQLite would silently delete on open.
TEST_F(PrefsDamage, LogWithoutItsDatabaseIsKept) {
    Errors errors;
    auto store = SqlitePrefsStore::open(tmp_.path(), errors.sink());
    store->setInt("XP", 1200);
    const std::string log = readBytes(db().string() + "-wal");
    ASSERT_FALSE(log.empty());
    store.reset();
    fs::remove(db());
    writeBytes(db().string() + "-wal", log);

    store = SqlitePrefsStore::open(tmp_.path(), errors.sink());
    ASSERT_EQ(errors.texts.size(), 1u);
    EXPECT_TRUE(contains(errors.texts[0], "found " + db().string() +
                                              "-wal without its database; kept it as " + kept(1).string() +
                                              "-wal"))
        << errors.texts[0];
    EXPECT_EQ(readBytes(kept(1).string() + "-wal"), log);
    EXPECT_TRUE(store->isPersistent());
    EXPECT_EQ(store->keys(), std::vector<std::string>{});
    expectFreshStoreWorks(std::move(store));
}

// A later version's database is not damaged: it is left exactly as it is, for that version.
TEST_F(PrefsDamage, NewerSchemaIsLeftUntouched) {
    makeRealDatabase();
    rawSql(db(), "PRAGMA user_version = 2;");
    const std::string original = readBytes(db());
    Errors errors;
    auto store = SqlitePrefsStore::open(tmp_.path(), errors.sink());
    ASSERT_EQ(errors.texts.size(), 1u);
    EXPECT_TRUE(contains(errors.texts[0], db().string() + " was written by a newer version"))
        << errors.texts[0];
    EXPECT_TRUE(contains(errors.texts[0], "left untouched")) << errors.texts[0];
    EXPECT_FALSE(store->isPersistent());
    store->setInt("Kills", 1);
    store.reset();
    EXPECT_EQ(readBytes(db()), original);
    EXPECT_EQ(listDir(tmp_.path()), std::vector<std::string>{"prefs.sqlite"});
}

} // namespace
} // namespace brix::test
