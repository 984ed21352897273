// SqlitePrefsStore: the settings store of one profile, kept in one SQLite database file
// (<profileDir>/prefs.sqlite). The engine opens one per client program at start and hands it to the
// game (through m_PrefsHandler and the direct users of the store). Reads come from an in-memory
// cache, because the game reads some keys every frame; every set/delete is one transaction, durable
// when it returns, and the cache takes the new value only after the commit. Inside a batch the
// cache takes each change at once and the file all of them in one transaction when the batch
// ends; if that fails, the cache goes back to what the file holds. Failures never pass
// silently: they go to the error sink, and the cache keeps what the database holds. A damaged
// database is moved aside (kept, never overwritten) and the store starts empty; when the profile
// cannot be written at all, the store runs from memory for the session so the game still starts.
#pragma once

#include "platform/prefs/PrefsDatabase.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/prefs/PrefsTable.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace brix {

class SqlitePrefsStore final : public PrefsStore {
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    using ErrorSink = PrefsErrorSink;

    struct Options {
        // The SQLite VFS to open the file with; empty for the default. Tests use one that injects
        // I/O faults.
        std::string vfs;
    };

    static constexpr const char* kFileName = "prefs.sqlite";

    // Opens (creating as needed) the store of `profileDir`. Never fails: problems are reported to
    // `sink` (stderr when it is empty) and the result then runs from memory (isPersistent() false).
    static std::unique_ptr<SqlitePrefsStore> open(const std::filesystem::path& profileDir, ErrorSink sink);
    static std::unique_ptr<SqlitePrefsStore> open(const std::filesystem::path& profileDir, ErrorSink sink,
                                                  const Options& options);

    SqlitePrefsStore(Passkey, std::filesystem::path file, ErrorSink sink);
    ~SqlitePrefsStore() override;
    SqlitePrefsStore(const SqlitePrefsStore&) = delete;
    SqlitePrefsStore& operator=(const SqlitePrefsStore&) = delete;

    // False when the session runs from memory (the reason was reported at open).
    bool isPersistent() const { return db_ != nullptr; }
    const std::filesystem::path& databasePath() const { return file_; }

    bool hasKey(std::string_view key) const override { return cache_.contains(key); }
    std::optional<PrefType> typeOf(std::string_view key) const override { return cache_.typeOf(key); }
    int getInt(std::string_view key, int defaultValue = 0) const override {
        return cache_.getInt(key, defaultValue);
    }
    float getFloat(std::string_view key, float defaultValue = 0.0f) const override {
        return cache_.getFloat(key, defaultValue);
    }
    std::string getString(std::string_view key, std::string_view defaultValue = {}) const override {
        return cache_.getString(key, defaultValue);
    }

    void setInt(std::string_view key, int value) override { store(key, value); }
    void setFloat(std::string_view key, float value) override { store(key, value); }
    void setString(std::string_view key, std::string_view value) override { store(key, std::string(value)); }
    void deleteKey(std::string_view key) override;
    void deleteAll() override;

    std::vector<std::string> keys() const override { return cache_.keys(); }

    void beginBatch() override { ++batchDepth_; }
    void endBatch() override;

private:
    void openFile(const std::filesystem::path& profileDir, const Options& options);
    bool keepOrphanedLog();
    void store(std::string_view key, PrefValue value);
    // Whether a change of `key` (none: of every key) goes into the open batch; notes what the cache
    // held before.
    bool batching(const std::string_view* key);
    void commitBatch();
    // After a failed write: take from the database what it holds now.
    void resync(std::string_view key);
    void resyncAll();
    void report(const std::string& text) const;

    std::filesystem::path file_;
    ErrorSink sink_;
    std::unique_ptr<PrefsDatabase> db_;
    PrefsTable cache_;
    int batchDepth_ = 0;
    PrefsDatabase::Changes pending_; // the open batch's changes, not yet in the file
    // What the cache held before the open batch, should its commit fail and the file be unreadable:
    // the keys it changed (up to a delete-all), and the whole table at a delete-all.
    std::map<std::string, std::optional<PrefValue>, std::less<>> undo_;
    std::optional<PrefsTable> undoAll_;
};

} // namespace brix
