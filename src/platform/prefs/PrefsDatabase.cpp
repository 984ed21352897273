#include "platform/prefs/PrefsDatabase.h"

#include <sqlite3.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace brix {

namespace {

// The value column has no declared type, so SQLite keeps each value in the storage class it was
// bound with (INTEGER, REAL, TEXT): the type of a setting is the type of its stored value.
// The text must stay in SQLite's normalised form: the schema check compares it verbatim.
constexpr const char* kCreateTable =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL CHECK (typeof(value) IN "
    "('integer', 'real', 'text'))) WITHOUT ROWID";

using Status = PrefsDatabase::OpenStatus;

PrefsDatabase::Opened failure(Status status, std::string reason) {
    PrefsDatabase::Opened out;
    out.status = status;
    out.reason = std::move(reason);
    return out;
}

std::string errorText(sqlite3* db, int rc) {
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (db && sqlite3_extended_errcode(db) != rc) text = sqlite3_errstr(rc);
    return text;
}

// An error met while reading the file: damage only when SQLite says the bytes are wrong. A file
// that is locked or unreadable for any other reason is left alone.
PrefsDatabase::Opened readFailure(sqlite3* db, int rc) {
    switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return failure(Status::Damaged, errorText(db, rc));
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return failure(Status::Unavailable, "it is in use by another program");
    default:
        return failure(Status::Unavailable, errorText(db, rc));
    }
}

// Runs fixed SQL (never built from outside input) and collects the first column of every row.
int runFixed(sqlite3* db, const char* sql, std::vector<std::string>* rows = nullptr) {
    auto collect = [](void* out, int n, char** values, char**) -> int {
        if (out && n > 0)
            static_cast<std::vector<std::string>*>(out)->emplace_back(values[0] ? values[0] : "");
        return 0;
    };
    return sqlite3_exec(db, sql, collect, rows, nullptr);
}

// An integrity report on one line, without SQLite's "*** in database main ***" heading.
std::string oneLine(std::string text) {
    constexpr std::string_view kHeading = "*** in database main ***\n";
    if (text.rfind(kHeading, 0) == 0) text.erase(0, kHeading.size());
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text;
}

int readInt(sqlite3* db, const char* sql, long long& out) {
    std::vector<std::string> rows;
    int rc = runFixed(db, sql, &rows);
    if (rc == SQLITE_OK) out = rows.empty() ? 0 : std::strtoll(rows.front().c_str(), nullptr, 10);
    return rc;
}

// Binds a text parameter; an empty view must still bind "" (a null pointer would bind NULL).
int bindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    return sqlite3_bind_text64(stmt, index, text.empty() ? "" : text.data(), text.size(), SQLITE_STATIC,
                               SQLITE_UTF8);
}

std::string_view columnText(sqlite3_stmt* stmt, int col) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
    return p ? std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(stmt, col))) : std::string_view();
}

// A stored value, checked: an int must fit 32 bits and a real must be exactly a float, since this
// code only ever writes those; anything else was not written by us.
std::optional<PrefValue> columnValue(sqlite3_stmt* stmt, int col) {
    switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_INTEGER: {
        sqlite3_int64 v = sqlite3_column_int64(stmt, col);
        if (v < INT_MIN || v > INT_MAX) return std::nullopt;
        return PrefValue(static_cast<int>(v));
    }
    case SQLITE_FLOAT: {
        double d = sqlite3_column_double(stmt, col);
        auto f = static_cast<float>(d);
        if (static_cast<double>(f) != d) return std::nullopt;
        return PrefValue(f);
    }
    case SQLITE_TEXT:
        return PrefValue(std::string(columnText(stmt, col)));
    default:
        return std::nullopt;
    }
}

// A non-empty file that does not start with SQLite's magic is no database. Deciding that before
// SQLite opens it matters: SQLite would first roll a "hot" journal next to it back into the file
// (or delete the journal), changing the very files we are about to keep aside.
bool lacksDatabaseHeader(const std::filesystem::path& file) {
    constexpr std::string_view kMagic("SQLite format 3\0", 16);
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false; // missing or unreadable: SQLite creates it or says why not
    char head[16] = {};
    ssize_t n = ::read(fd, head, sizeof head);
    ::close(fd);
    return n > 0 && std::string_view(head, static_cast<size_t>(n)) != kMagic;
}

int prepare(sqlite3* db, const char* sql, PrefsDatabase::Statement& out) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    out.reset(raw);
    return rc;
}

} // namespace

void PrefsDatabase::ConnectionCloser::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}
void PrefsDatabase::StatementFinalizer::operator()(sqlite3_stmt* stmt) const {
    sqlite3_finalize(stmt);
}

PrefsDatabase::Opened PrefsDatabase::open(const std::filesystem::path& file, const std::string& vfs) {
    const std::filesystem::path log(file.string() + "-wal");
    std::error_code ec;
    const bool hadLog = std::filesystem::exists(std::filesystem::symlink_status(log, ec));
    Opened out = openChecked(file, vfs);
    // Reading a database in write-ahead mode creates an empty log, which a close without checkpoint
    // leaves behind. A file we did not adopt is left as we found it.
    if (out.status != OpenStatus::Ok && !hadLog && std::filesystem::is_regular_file(log, ec) &&
        std::filesystem::file_size(log, ec) == 0)
        std::filesystem::remove(log, ec);
    return out;
}

PrefsDatabase::Opened PrefsDatabase::openChecked(const std::filesystem::path& file, const std::string& vfs) {
    if (lacksDatabaseHeader(file)) return failure(Status::Damaged, "it is not an SQLite database");
    sqlite3* raw = nullptr;
    int rc =
        sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        vfs.empty() ? nullptr : vfs.c_str());
    Connection conn(raw);
    if (rc != SQLITE_OK) return failure(Status::Unavailable, errorText(raw, rc));
    sqlite3* db = conn.get();
    sqlite3_extended_result_codes(db, 1);
    // Until the file is known to be ours, closing it must not write to it (a checkpoint on close
    // would fold a foreign write-ahead log into the file we are about to keep aside unchanged).
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (sqlite3_db_readonly(db, "main") == 1) return failure(Status::Unavailable, "the file is read-only");

    // Exclusive locking: this connection is the only reader and writer of the file for as long as
    // it is open. That is what makes the store's read cache trustworthy (no other program can change
    // the file behind it); a second copy of the game on the same profile gets "in use" and runs
    // from memory. It also keeps the write-ahead log's index in our heap (no -shm file, works on
    // file systems without shared memory). Must be set before the first read of the file.
    if ((rc = runFixed(db, "PRAGMA locking_mode = EXCLUSIVE")) != SQLITE_OK) return readFailure(db, rc);

    long long appId = 0;
    if ((rc = readInt(db, "PRAGMA application_id", appId)) != SQLITE_OK) return readFailure(db, rc);
    // The first problem found is enough to know; the kept file holds the rest.
    std::vector<std::string> check;
    if ((rc = runFixed(db, "PRAGMA integrity_check(1)", &check)) != SQLITE_OK) return readFailure(db, rc);
    if (check.size() != 1 || check.front() != "ok")
        return failure(Status::Damaged,
                       "integrity check: " + oneLine(check.empty() ? "no result" : check.front()));
    long long version = 0;
    if ((rc = readInt(db, "PRAGMA user_version", version)) != SQLITE_OK) return readFailure(db, rc);
    std::vector<std::string> schema;
    rc = runFixed(db,
                  "SELECT type || ' ' || name || ': ' || coalesce(sql, '') FROM sqlite_master ORDER BY name",
                  &schema);
    if (rc != SQLITE_OK) return readFailure(db, rc);

    const bool fresh = appId == 0 && version == 0 && schema.empty();
    if (!fresh) {
        if (appId != kApplicationId) return failure(Status::Damaged, "it is not a settings database");
        if (version > kSchemaVersion)
            return failure(Status::Newer, "schema version " + std::to_string(version));
        if (version != kSchemaVersion ||
            schema != std::vector<std::string>{std::string("table prefs: ") + kCreateTable})
            return failure(Status::Damaged, "its tables are not the settings schema");
    }

    auto self = std::make_unique<PrefsDatabase>(std::move(conn));
    Opened out;
    if (!fresh) {
        std::string error;
        if (!self->prepareStatements(error)) return failure(Status::Unavailable, error);
        if ((rc = self->loadAll(out.contents, error)) != SQLITE_OK)
            return rc == kInvalidRow ? failure(Status::Damaged, error) : readFailure(db, rc);
    }

    // Journal mode: write-ahead log with synchronous = FULL. Every commit appends its pages to the
    // log and fsyncs it once before returning, so a write is durable when set*() returns, and a
    // commit cut short (crash, power loss) is ignored on the next open, so each write is atomic.
    // The rollback journal gives the same guarantees but costs at least two fsyncs per commit (the
    // journal, then the database) plus creating and removing the journal file, and the game writes
    // on its main thread.
    // The log is a companion file (prefs.sqlite-wal) holding recent commits until a checkpoint
    // folds them in (at the latest on a clean close), so it must stay beside the database: a
    // damaged database is moved aside together with it.
    std::vector<std::string> mode;
    if ((rc = runFixed(db, "PRAGMA journal_mode = WAL", &mode)) != SQLITE_OK) return readFailure(db, rc);
    if (mode.size() != 1 || mode.front() != "wal")
        return failure(Status::Unavailable, "cannot use a write-ahead log (journal mode " +
                                                (mode.empty() ? std::string("unknown") : mode.front()) + ")");
    if ((rc = runFixed(db, "PRAGMA synchronous = FULL")) != SQLITE_OK) return readFailure(db, rc);

    if (fresh) {
        std::string create = std::string("BEGIN IMMEDIATE; ") + kCreateTable +
                             "; PRAGMA application_id = " + std::to_string(kApplicationId) +
                             "; PRAGMA user_version = " + std::to_string(kSchemaVersion) + "; COMMIT;";
        if ((rc = runFixed(db, create.c_str())) != SQLITE_OK) {
            Opened failed = readFailure(db, rc);
            if (!sqlite3_get_autocommit(db)) runFixed(db, "ROLLBACK");
            // A new file that cannot take its schema is not damaged, just unusable.
            failed.status = Status::Unavailable;
            return failed;
        }
        std::string error;
        if (!self->prepareStatements(error)) return failure(Status::Unavailable, error);
    }

    // Ours from here on: a clean close checkpoints the log into the database and removes it.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    out.status = Status::Ok;
    out.created = fresh;
    out.db = std::move(self);
    return out;
}

bool PrefsDatabase::prepareStatements(std::string& error) {
    sqlite3* db = db_.get();
    int rc = SQLITE_OK;
    if ((rc =
             prepare(db,
                     "INSERT INTO prefs (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = "
                     "excluded.value",
                     put_)) != SQLITE_OK ||
        (rc = prepare(db, "DELETE FROM prefs WHERE key = ?1", remove_)) != SQLITE_OK ||
        (rc = prepare(db, "DELETE FROM prefs", removeAll_)) != SQLITE_OK ||
        (rc = prepare(db, "SELECT value FROM prefs WHERE key = ?1", get_)) != SQLITE_OK ||
        (rc = prepare(db, "SELECT key, value FROM prefs", getAll_)) != SQLITE_OK) {
        error = errorText(db, rc);
        return false;
    }
    return true;
}

// Steps a write statement (inside a transaction or as its own) and makes it ready for the next.
bool PrefsDatabase::step(sqlite3_stmt* stmt, std::string& error) {
    int rc = sqlite3_step(stmt);
    bool ok = rc == SQLITE_DONE;
    if (!ok) error = errorText(db_.get(), rc);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return ok;
}

// Steps a write statement in autocommit mode, so it is its own transaction.
bool PrefsDatabase::finishWrite(sqlite3_stmt* stmt, std::string& error) {
    bool ok = step(stmt, error);
    // SQLite rolls a failed autocommit statement back itself; make sure no transaction lingers.
    if (!sqlite3_get_autocommit(db_.get())) runFixed(db_.get(), "ROLLBACK");
    return ok;
}

bool PrefsDatabase::bindPut(std::string_view key, const PrefValue& value, std::string& error) {
    sqlite3_stmt* stmt = put_.get();
    int rc = bindText(stmt, 1, key);
    if (rc == SQLITE_OK) {
        if (const int* i = std::get_if<int>(&value))
            rc = sqlite3_bind_int(stmt, 2, *i);
        else if (const float* f = std::get_if<float>(&value))
            rc = sqlite3_bind_double(stmt, 2, static_cast<double>(*f));
        else
            rc = bindText(stmt, 2, std::get<std::string>(value));
    }
    if (rc != SQLITE_OK) {
        error = errorText(db_.get(), rc);
        sqlite3_clear_bindings(stmt);
        return false;
    }
    return true;
}

bool PrefsDatabase::bindKey(sqlite3_stmt* stmt, std::string_view key, std::string& error) {
    if (int rc = bindText(stmt, 1, key); rc != SQLITE_OK) {
        error = errorText(db_.get(), rc);
        return false;
    }
    return true;
}

bool PrefsDatabase::put(std::string_view key, const PrefValue& value, std::string& error) {
    return bindPut(key, value, error) && finishWrite(put_.get(), error);
}

bool PrefsDatabase::remove(std::string_view key, std::string& error) {
    return bindKey(remove_.get(), key, error) && finishWrite(remove_.get(), error);
}

bool PrefsDatabase::removeAll(std::string& error) {
    return finishWrite(removeAll_.get(), error);
}

// One transaction in the write-ahead log, like a single write: durable when COMMIT returns, and a
// commit cut short is ignored on the next open, so the changes land all together or not at all.
bool PrefsDatabase::apply(const Changes& changes, std::string& error) {
    sqlite3* db = db_.get();
    if (int rc = runFixed(db, "BEGIN IMMEDIATE"); rc != SQLITE_OK) {
        error = errorText(db, rc);
        return false;
    }
    bool ok = !changes.clearFirst || step(removeAll_.get(), error);
    for (auto it = changes.keys.begin(); ok && it != changes.keys.end(); ++it) {
        if (it->second)
            ok = bindPut(it->first, *it->second, error) && step(put_.get(), error);
        else
            ok = bindKey(remove_.get(), it->first, error) && step(remove_.get(), error);
    }
    if (ok) {
        if (int rc = runFixed(db, "COMMIT"); rc != SQLITE_OK) {
            error = errorText(db, rc);
            ok = false;
        }
    }
    // A failed statement or commit may leave the transaction open (or SQLite may have rolled it
    // back already): nothing of it stays.
    if (!sqlite3_get_autocommit(db)) runFixed(db, "ROLLBACK");
    return ok;
}

PrefsDatabase::ReadBack PrefsDatabase::read(std::string_view key) {
    ReadBack out;
    sqlite3_stmt* stmt = get_.get();
    if (bindText(stmt, 1, key) == SQLITE_OK) {
        int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            out.value = columnValue(stmt, 0);
            out.ok = out.value.has_value();
        } else {
            out.ok = rc == SQLITE_DONE;
        }
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return out;
}

bool PrefsDatabase::readAll(PrefsTable& out, std::string& error) {
    return loadAll(out, error) == SQLITE_OK;
}

int PrefsDatabase::loadAll(PrefsTable& out, std::string& error) {
    sqlite3_stmt* stmt = getAll_.get();
    PrefsTable table;
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        // The type is only meaningful before a column is read (reading converts it).
        const bool textKey = sqlite3_column_type(stmt, 0) == SQLITE_TEXT;
        std::string_view key = columnText(stmt, 0);
        std::optional<PrefValue> value = columnValue(stmt, 1);
        if (!textKey || !value) {
            error = "key " + describeKey(key) + " holds a value this game never writes";
            sqlite3_reset(stmt);
            return kInvalidRow;
        }
        table.set(key, std::move(*value));
    }
    if (rc != SQLITE_DONE) error = errorText(db_.get(), rc);
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE) return rc;
    out = std::move(table);
    return SQLITE_OK;
}

} // namespace brix
