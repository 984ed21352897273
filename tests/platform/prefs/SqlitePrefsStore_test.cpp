// The SQLite store's own behaviour: where it puts its file, what it does when the profile cannot be
// used, and what a failed write leaves behind (through a VFS that injects I/O faults).

#include "PrefsTestFiles.h"
#include "helpers/FaultVfs.h"
#include "platform/prefs/SqlitePrefsStore.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace brix::test {
namespace {

namespace fs = std::filesystem;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(SqlitePrefsStore, CreatesTheProfileFolderAndOneDatabaseFile) {
    TempDir tmp;
    fs::path dir = tmp.path() / "a" / "b" / "profile";
    Errors errors;
    auto store = SqlitePrefsStore::open(dir, errors.sink());
    store->setInt("Kills", 3);
    EXPECT_TRUE(store->isPersistent());
    EXPECT_EQ(store->databasePath(), dir / "prefs.sqlite");
    EXPECT_TRUE(fs::is_regular_file(dir / "prefs.sqlite"));
    store.reset();
    // A clean close folds the write-ahead log back into the database: one file remains.
    EXPECT_EQ(listDir(dir), std::vector<std::string>{"prefs.sqlite"});
    EXPECT_EQ(SqlitePrefsStore::open(dir, errors.sink())->getInt("Kills"), 3);
    EXPECT_EQ(errors.texts, std::vector<std::string>{});
}

// The cache is only right while nobody else writes the file, so a second store on the same profile
// (another copy of the game) must not share it: it runs from memory, and the first keeps working.
TEST(SqlitePrefsStore, SecondStoreOnTheSameProfileRunsFromMemory) {
    TempDir tmp;
    Errors first, second;
    auto a = SqlitePrefsStore::open(tmp.path(), first.sink());
    a->setInt("x", 1);
    auto b = SqlitePrefsStore::open(tmp.path(), second.sink());
    ASSERT_EQ(second.texts.size(), 1u);
    EXPECT_TRUE(contains(second.texts[0], "in use by another program")) << second.texts[0];
    EXPECT_TRUE(contains(second.texts[0], (tmp.path() / "prefs.sqlite").string())) << second.texts[0];
    EXPECT_FALSE(b->isPersistent());
    EXPECT_FALSE(b->hasKey("x"));
    b->setInt("x", 99);
    EXPECT_EQ(b->getInt("x"), 99);
    a->setInt("x", 2);
    b.reset();
    a.reset();
    EXPECT_EQ(first.texts, std::vector<std::string>{});
    EXPECT_EQ(listDir(tmp.path()), std::vector<std::string>{"prefs.sqlite"}); // nothing moved aside
    EXPECT_EQ(SqlitePrefsStore::open(tmp.path(), first.sink())->getInt("x"), 2);
}

// When the profile cannot hold a database, the session runs from memory, says why, and leaves
// whatever is in the way alone.
TEST(SqlitePrefsStore, UnusableProfileFallsBackToMemory) {
    struct Case {
        const char* name;
        std::function<fs::path(const fs::path&)> arrange; // returns the profile folder
        const char* why;
        bool needsNonRoot;
    };
    const std::vector<Case> cases = {
        {"profile path runs through a file",
         [](const fs::path& t) {
             writeBytes(t / "file", "not a folder");
             return t / "file" / "profile";
         },
         "cannot create the profile folder", false},
        {"database path is a folder",
         [](const fs::path& t) {
             fs::create_directories(t / "p" / "prefs.sqlite" / "inside");
             return t / "p";
         },
         "cannot open", false},
        {"profile folder not writable",
         [](const fs::path& t) {
             fs::create_directories(t / "p");
             fs::permissions(t / "p", fs::perms::owner_read | fs::perms::owner_exec);
             return t / "p";
         },
         "cannot open", true},
        {"database file read-only",
         [](const fs::path& t) {
             SqlitePrefsStore::open(t / "p", {})->setInt("Level", 3);
             fs::permissions(t / "p" / "prefs.sqlite", fs::perms::owner_read);
             return t / "p";
         },
         "the file is read-only", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsNonRoot && ::geteuid() == 0) {
            std::cout << "[ SKIPPED  ] case '" << c.name << "' (permissions do not bind root)\n";
            continue;
        }
        TempDir tmp;
        fs::path dir = c.arrange(tmp.path());
        Errors errors;
        auto store = SqlitePrefsStore::open(dir, errors.sink());
        ASSERT_EQ(errors.texts.size(), 1u);
        EXPECT_TRUE(contains(errors.texts[0], c.why)) << errors.texts[0];
        EXPECT_TRUE(contains(errors.texts[0], "will not be saved")) << errors.texts[0];
        EXPECT_FALSE(store->isPersistent());
        store->setString("PlayerName", "Player (4321)");
        store->setInt("Level", 2);
        EXPECT_EQ(store->getString("PlayerName"), "Player (4321)");
        EXPECT_EQ(store->keys().size(), 2u);
        EXPECT_EQ(errors.texts.size(), 1u); // a memory session does not complain per write
    }
    // What was in the way is untouched.
    TempDir tmp;
    fs::create_directories(tmp.path() / "prefs.sqlite" / "inside");
    Errors errors;
    SqlitePrefsStore::open(tmp.path(), errors.sink());
    EXPECT_TRUE(fs::is_directory(tmp.path() / "prefs.sqlite" / "inside"));
    EXPECT_EQ(listDir(tmp.path()), std::vector<std::string>{"prefs.sqlite"});
}

class SqlitePrefsFaults : public ::testing::Test {
protected:
    void SetUp() override {
        store_ = SqlitePrefsStore::open(tmp_.path(), errors_.sink(), {vfs_.name()});
        ASSERT_TRUE(store_->isPersistent());
        store_->setInt("a", 1);
        store_->setString("b", "x");
        ASSERT_EQ(errors_.texts, std::vector<std::string>{});
    }
    void reopenPlain() {
        store_.reset();
        store_ = SqlitePrefsStore::open(tmp_.path(), errors_.sink());
    }
    void expectOriginal() {
        EXPECT_EQ(store_->keys(), (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(store_->getInt("a"), 1);
        EXPECT_EQ(store_->getString("b"), "x");
    }

    TempDir tmp_;
    FaultVfs vfs_{"brix-fault-vfs"};
    Errors errors_;
    std::unique_ptr<SqlitePrefsStore> store_; // declared last: closed before the VFS goes
};

// A write that does not reach the disk is reported, and neither the cache nor (after a restart) the
// file claims it; the store takes further writes once the disk recovers.
TEST_F(SqlitePrefsFaults, FailedWriteIsReportedAndNotClaimed) {
    struct Op {
        const char* name;
        std::function<void(PrefsStore&)> run;
        std::string mentions;
    };
    const std::vector<Op> ops = {
        {"overwrite", [](PrefsStore& s) { s.setInt("a", 2); }, "\"a\""},
        {"new key", [](PrefsStore& s) { s.setString("c", "new"); }, "\"c\""},
        {"type change", [](PrefsStore& s) { s.setFloat("b", 1.0f); }, "\"b\""},
        {"delete", [](PrefsStore& s) { s.deleteKey("a"); }, "\"a\""},
        {"delete all", [](PrefsStore& s) { s.deleteAll(); }, "delete the settings"},
    };
    struct Fault {
        const char* name;
        void (FaultVfs::*arm)(int);
        int code;
        const char* text;
    };
    const std::vector<Fault> faults = {
        {"disk full", &FaultVfs::failWrites, SQLITE_FULL, "full"},
        {"fsync fails", &FaultVfs::failSyncs, SQLITE_IOERR_FSYNC, "I/O error"}};
    int round = 0;
    for (const Fault& f : faults) {
        for (const Op& op : ops) {
            SCOPED_TRACE(std::string(f.name) + " / " + op.name);
            (vfs_.*f.arm)(f.code);
            op.run(*store_);
            vfs_.heal();
            ASSERT_EQ(errors_.texts.size(), 1u);
            const std::string& e = errors_.texts[0];
            EXPECT_TRUE(contains(e, op.mentions)) << e;
            EXPECT_TRUE(contains(e, store_->databasePath().string())) << e;
            EXPECT_TRUE(contains(e, f.text)) << e;
            errors_.texts.clear();
            expectOriginal();
            // The disk is back: writes work again and are kept.
            store_->setInt("probe", ++round);
            store_->deleteKey("probe");
            EXPECT_EQ(errors_.texts, std::vector<std::string>{});
        }
    }
    reopenPlain();
    expectOriginal();
    EXPECT_EQ(errors_.texts, std::vector<std::string>{});
}

// Durable on return: every write that changes something has synced to the disk before the call
// returns; a write that changes nothing touches nothing.
TEST_F(SqlitePrefsFaults, EveryChangeSyncsBeforeItReturnsAndNoOpsDoNotWrite) {
    const std::vector<std::pair<const char*, std::function<void(PrefsStore&)>>> changes = {
        {"set int", [](PrefsStore& s) { s.setInt("a", 5); }},
        {"set float", [](PrefsStore& s) { s.setFloat("f", 0.5f); }},
        {"set string", [](PrefsStore& s) { s.setString("b", "y"); }},
        {"-0.0 after 0.0", [](PrefsStore& s) { s.setFloat("f", -0.0f); }},
        {"delete", [](PrefsStore& s) { s.deleteKey("a"); }},
        {"delete all", [](PrefsStore& s) { s.deleteAll(); }},
    };
    store_->setFloat("f", 0.0f);
    for (const auto& [name, run] : changes) {
        SCOPED_TRACE(name);
        int before = vfs_.syncs();
        run(*store_);
        EXPECT_GT(vfs_.syncs(), before);
    }
    store_->setInt("a", 7);
    store_->setString("s", "same");
    const std::vector<std::pair<const char*, std::function<void(PrefsStore&)>>> noOps = {
        {"same int", [](PrefsStore& s) { s.setInt("a", 7); }},
        {"same string", [](PrefsStore& s) { s.setString("s", "same"); }},
        {"delete missing", [](PrefsStore& s) { s.deleteKey("missing"); }},
    };
    for (const auto& [name, run] : noOps) {
        SCOPED_TRACE(name);
        int writes = vfs_.writes(), syncs = vfs_.syncs();
        run(*store_);
        EXPECT_EQ(vfs_.writes(), writes);
        EXPECT_EQ(vfs_.syncs(), syncs);
    }
    EXPECT_EQ(errors_.texts, std::vector<std::string>{});
}

// A batch: each change reads back at once, nothing reaches the file until the outermost batch
// ends, and then everything does in one commit (one sync of the log), kept across a restart.
TEST_F(SqlitePrefsFaults, ABatchIsReadAtOnceAndCommittedOnceWhenItEnds) {
    const int writes = vfs_.writes(), syncs = vfs_.syncs();
    {
        PrefsStore::Batch outer(*store_);
        store_->setInt("a", 2);
        store_->setInt("a", 3);
        store_->deleteKey("b");
        {
            PrefsStore::Batch inner(*store_);
            store_->setString("c", "new");
            store_->setFloat("f", 0.5f);
        }
        store_->setString("d", "gone soon");
        store_->deleteKey("d");
        EXPECT_EQ(store_->getInt("a"), 3);
        EXPECT_FALSE(store_->hasKey("b"));
        EXPECT_EQ(store_->getString("c"), "new");
        EXPECT_EQ(vfs_.writes(), writes) << "an inner batch's end commits nothing";
        EXPECT_EQ(vfs_.syncs(), syncs);
    }
    EXPECT_EQ(vfs_.syncs(), syncs + 1) << "one commit, one sync of the log";
    {
        PrefsStore::Batch unchanged(*store_);
        store_->setInt("a", 3);
    }
    EXPECT_EQ(vfs_.syncs(), syncs + 1) << "a batch that changes nothing commits nothing";
    // A delete-all inside a batch, then new keys.
    {
        PrefsStore::Batch b(*store_);
        store_->setInt("x", 1);
        store_->deleteAll();
        store_->setInt("y", 2);
    }
    store_->setInt("z", 3); // outside a batch: its own commit again
    reopenPlain();
    EXPECT_EQ(store_->keys(), (std::vector<std::string>{"y", "z"}));
    EXPECT_EQ(store_->getInt("y"), 2);
    EXPECT_EQ(errors_.texts, std::vector<std::string>{});
}

// A batch whose commit fails is reported once, and neither the cache nor the file claims any of
// it, whether the file can still be read back or not.
TEST_F(SqlitePrefsFaults, AFailedBatchIsReportedAndNothingOfItClaimed) {
    struct Fault {
        const char* name;
        void (FaultVfs::*arm)(int);
        int code;
        const char* text;
        bool unreadable; // reads fail too, so the store cannot read back what the file holds
    };
    const Fault faults[] = {
        {"disk full", &FaultVfs::failWrites, SQLITE_FULL, "full", false},
        {"fsync fails", &FaultVfs::failSyncs, SQLITE_IOERR_FSYNC, "I/O error", false},
        {"disk full, unreadable", &FaultVfs::failWrites, SQLITE_FULL, "full", true},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        {
            PrefsStore::Batch b(*store_);
            store_->setInt("a", 2);
            store_->setString("new", "x");
            store_->deleteAll();
            store_->setString("b", "y");
            store_->setInt("after", 1);
            store_->deleteKey("after");
            (vfs_.*f.arm)(f.code);
            if (f.unreadable) vfs_.failReads(SQLITE_IOERR_READ);
        }
        vfs_.heal();
        ASSERT_EQ(errors_.texts.size(), 1u);
        const std::string& e = errors_.texts[0];
        EXPECT_TRUE(contains(e, "could not save")) << e;
        EXPECT_TRUE(contains(e, store_->databasePath().string())) << e;
        EXPECT_TRUE(contains(e, f.text)) << e;
        errors_.texts.clear();
        expectOriginal();
        store_->setInt("probe", 1);
        store_->deleteKey("probe");
        EXPECT_EQ(errors_.texts, std::vector<std::string>{});
    }
    reopenPlain();
    expectOriginal();
    EXPECT_EQ(errors_.texts, std::vector<std::string>{});
}

} // namespace
} // namespace brix::test
