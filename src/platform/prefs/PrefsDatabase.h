// PrefsDatabase: one open settings database file, i.e. the SQLite connection and its prepared
// statements. SqlitePrefsStore opens it, decides what to do when the file turns out damaged or
// unusable, and calls it for every write. Nothing here keeps values: the store's cache does.
#pragma once

#include "platform/prefs/PrefsTable.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace brix {

class PrefsDatabase {
public:
    // Ok: open and loaded. Damaged: the file is not a settings database we can trust (not a
    // database, corrupt, foreign or altered schema, invalid rows); it was left as found and closed.
    // Unavailable: it could not be opened or written for another reason (in use, read-only, I/O);
    // left as found. Newer: a settings database of a later schema version; left as found.
    enum class OpenStatus { Ok, Damaged, Unavailable, Newer };

    struct Opened {
        OpenStatus status = OpenStatus::Unavailable;
        std::string reason;                // why, when not Ok
        std::unique_ptr<PrefsDatabase> db; // when Ok
        PrefsTable contents;               // when Ok: every stored key
        bool created = false;              // when Ok: the file was new (its folder entry wants a sync)
    };

    // `vfs` names an SQLite VFS; empty means the default one (tests inject faults through theirs).
    static Opened open(const std::filesystem::path& file, const std::string& vfs);

    struct ReadBack {
        bool ok = false;
        std::optional<PrefValue> value; // empty: the key is absent
    };

    // Each write is one transaction, committed durably or not at all; false with `error` set when
    // it did not commit.
    bool put(std::string_view key, const PrefValue& value, std::string& error);
    bool remove(std::string_view key, std::string& error);
    bool removeAll(std::string& error);

    // Several changes as one transaction: every key removed first when `clearFirst`, then each key
    // set to its value, or removed when it has none.
    struct Changes {
        bool clearFirst = false;
        std::map<std::string, std::optional<PrefValue>, std::less<>> keys;
        bool empty() const { return !clearFirst && keys.empty(); }
        size_t count() const { return keys.size() + (clearFirst ? 1 : 0); }
    };
    bool apply(const Changes& changes, std::string& error);

    // What the database holds now (after a failed write the store re-reads rather than guess).
    ReadBack read(std::string_view key);
    bool readAll(PrefsTable& out, std::string& error);

    // The one schema this code writes and accepts.
    static constexpr int kApplicationId = 0x42525850; // "BRXP"
    static constexpr int kSchemaVersion = 1;

    struct ConnectionCloser {
        void operator()(sqlite3* db) const;
    };
    struct StatementFinalizer {
        void operator()(sqlite3_stmt* stmt) const;
    };
    using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;
    using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

    explicit PrefsDatabase(Connection db) : db_(std::move(db)) {}

private:
    // loadAll's result for a row this code never writes (any other result is an SQLite code).
    static constexpr int kInvalidRow = -1;

    static Opened openChecked(const std::filesystem::path& file, const std::string& vfs);
    bool prepareStatements(std::string& error);
    int loadAll(PrefsTable& out, std::string& error);
    bool bindPut(std::string_view key, const PrefValue& value, std::string& error);
    bool bindKey(sqlite3_stmt* stmt, std::string_view key, std::string& error);
    bool step(sqlite3_stmt* stmt, std::string& error);
    bool finishWrite(sqlite3_stmt* stmt, std::string& error);

    // Declared first so the statements are finalized before the connection closes.
    Connection db_;
    Statement put_, remove_, removeAll_, get_, getAll_;
};

} // namespace brix
