#include "platform/prefs/SqlitePrefsStore.h"

#include "platform/prefs/PrefsDatabase.h"
#include "platform/prefs/PrefsFiles.h"

#include <iostream>
#include <sys/stat.h>

namespace brix {

namespace {

constexpr const char* kNotSaved = "; settings will not be saved this session";

// Size of a file, or -1 when there is none.
long long fileSize(const std::filesystem::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

} // namespace

SqlitePrefsStore::SqlitePrefsStore(Passkey, std::filesystem::path file, ErrorSink sink)
    : file_(std::move(file)), sink_(std::move(sink)) {}

SqlitePrefsStore::~SqlitePrefsStore() {
    // A batch left open still reaches the file.
    if (batchDepth_ > 0) {
        batchDepth_ = 0;
        commitBatch();
    }
}

std::unique_ptr<SqlitePrefsStore> SqlitePrefsStore::open(const std::filesystem::path& profileDir,
                                                         ErrorSink sink) {
    return open(profileDir, std::move(sink), Options{});
}

std::unique_ptr<SqlitePrefsStore> SqlitePrefsStore::open(const std::filesystem::path& profileDir,
                                                         ErrorSink sink, const Options& options) {
    auto store = std::make_unique<SqlitePrefsStore>(Passkey{}, profileDir / kFileName, std::move(sink));
    store->openFile(profileDir, options);
    return store;
}

void SqlitePrefsStore::openFile(const std::filesystem::path& profileDir, const Options& options) {
    std::error_code ec;
    std::filesystem::create_directories(profileDir, ec);
    if (ec) {
        report("settings store: cannot create the profile folder " + profileDir.string() + " (" +
               ec.message() + ")" + kNotSaved);
        return;
    }
    if (!keepOrphanedLog()) return;

    // The second round only runs after a damaged file was moved aside, on a fresh file.
    for (int round = 0; round < 2; ++round) {
        PrefsDatabase::Opened opened = PrefsDatabase::open(file_, options.vfs);
        switch (opened.status) {
        case PrefsDatabase::OpenStatus::Ok:
            if (opened.created) {
                std::string error;
                if (!syncDirectory(profileDir, error)) report("settings store: " + error);
            }
            db_ = std::move(opened.db);
            cache_ = std::move(opened.contents);
            return;
        case PrefsDatabase::OpenStatus::Unavailable:
            report("settings store: cannot open " + file_.string() + " (" + opened.reason + ")" + kNotSaved);
            return;
        case PrefsDatabase::OpenStatus::Newer:
            report("settings store: " + file_.string() + " was written by a newer version of the game (" +
                   opened.reason + "); it is left untouched" + kNotSaved);
            return;
        case PrefsDatabase::OpenStatus::Damaged: {
            KeptFiles kept = keepDamagedDatabase(file_);
            if (!kept.ok) {
                report("settings store: " + file_.string() + " is damaged (" + opened.reason +
                       ") and could not be moved aside (" + kept.error + "); it is left untouched" +
                       kNotSaved);
                return;
            }
            report("settings store: " + file_.string() + " is damaged (" + opened.reason + "); kept it as " +
                   kept.kept.string() + " and started with empty settings");
            if (!kept.error.empty()) report("settings store: " + kept.error);
            break;
        }
        }
    }
    report("settings store: cannot start a new database at " + file_.string() + kNotSaved);
}

// A write-ahead log with no database (or an empty one) beside it holds commits of a database that
// is gone; SQLite would delete it on open. Keep it aside like a damaged database instead.
bool SqlitePrefsStore::keepOrphanedLog() {
    const std::filesystem::path log = withSuffix(file_, "-wal");
    if (fileSize(file_) > 0 || fileSize(log) <= 0) return true;
    KeptFiles kept = keepDamagedDatabase(file_);
    std::filesystem::path keptLog;
    for (const auto& [from, to] : kept.moved)
        if (from == log) keptLog = to;
    if (!kept.ok) {
        report("settings store: found " + log.string() +
               " without its database and could not move it aside (" + kept.error + ")" + kNotSaved);
        return false;
    }
    report("settings store: found " + log.string() + " without its database; kept it as " + keptLog.string() +
           " and started with empty settings");
    if (!kept.error.empty()) report("settings store: " + kept.error);
    return true;
}

void SqlitePrefsStore::store(std::string_view key, PrefValue value) {
    if (std::string why = unstorableReason(value); !why.empty()) {
        report("settings store: refused to save " + describeKey(key) + ": " + why);
        return;
    }
    // The cache matches the file, so an unchanged value needs no transaction (and no fsync): the
    // game may set the same value every frame.
    if (cache_.holds(key, value)) return;
    if (batching(&key)) {
        pending_.keys.insert_or_assign(std::string(key), value);
        cache_.set(key, std::move(value));
        return;
    }
    if (db_) {
        std::string error;
        if (!db_->put(key, value, error)) {
            report("settings store: could not save " + describeKey(key) + " to " + file_.string() + " (" +
                   error + "); it keeps its previous value");
            resync(key);
            return;
        }
    }
    cache_.set(key, std::move(value));
}

void SqlitePrefsStore::deleteKey(std::string_view key) {
    if (!cache_.contains(key)) return;
    if (batching(&key)) {
        pending_.keys.insert_or_assign(std::string(key), std::nullopt);
        cache_.erase(key);
        return;
    }
    if (db_) {
        std::string error;
        if (!db_->remove(key, error)) {
            report("settings store: could not delete " + describeKey(key) + " from " + file_.string() + " (" +
                   error + "); it keeps its value");
            resync(key);
            return;
        }
    }
    cache_.erase(key);
}

void SqlitePrefsStore::deleteAll() {
    if (cache_.empty()) return;
    if (batching(nullptr)) {
        pending_.clearFirst = true;
        pending_.keys.clear();
        cache_.clear();
        return;
    }
    if (db_) {
        std::string error;
        if (!db_->removeAll(error)) {
            report("settings store: could not delete the settings in " + file_.string() + " (" + error +
                   "); they keep their values");
            resyncAll();
            return;
        }
    }
    cache_.clear();
}

void SqlitePrefsStore::endBatch() {
    if (batchDepth_ == 0 || --batchDepth_ > 0) return;
    commitBatch();
}

bool SqlitePrefsStore::batching(const std::string_view* key) {
    if (batchDepth_ == 0 || !db_) return false;
    if (undoAll_) return true; // the table as it was is kept whole
    if (!key) {
        undoAll_ = cache_;
    } else if (undo_.find(*key) == undo_.end()) {
        const PrefValue* was = cache_.find(*key);
        undo_.emplace(std::string(*key), was ? std::optional<PrefValue>(*was) : std::nullopt);
    }
    return true;
}

void SqlitePrefsStore::commitBatch() {
    PrefsDatabase::Changes changes = std::move(pending_);
    auto undo = std::move(undo_);
    std::optional<PrefsTable> undoAll = std::move(undoAll_);
    pending_ = {};
    undo_.clear();
    undoAll_.reset();
    if (!db_ || changes.empty()) return;
    std::string error;
    if (db_->apply(changes, error)) return;
    report("settings store: could not save " + std::to_string(changes.count()) + " changed settings to " +
           file_.string() + " (" + error + "); they keep their previous values");
    // As after a single failed write: what the file holds, or failing that the last commit's values.
    PrefsTable now;
    if (db_->readAll(now, error)) {
        cache_ = std::move(now);
        return;
    }
    if (undoAll) cache_ = std::move(*undoAll);
    for (auto& [k, v] : undo) {
        if (v)
            cache_.set(k, std::move(*v));
        else
            cache_.erase(k);
    }
}

// A failed transaction has been rolled back, so the database should hold the old value, which the
// cache still has; reading it back makes sure of it. If even the read fails, the cache keeps the
// value of the last commit that succeeded.
void SqlitePrefsStore::resync(std::string_view key) {
    PrefsDatabase::ReadBack now = db_->read(key);
    if (!now.ok) return;
    if (now.value)
        cache_.set(key, std::move(*now.value));
    else
        cache_.erase(key);
}

void SqlitePrefsStore::resyncAll() {
    PrefsTable now;
    std::string error;
    if (db_->readAll(now, error)) cache_ = std::move(now);
}

void SqlitePrefsStore::report(const std::string& text) const {
    if (sink_)
        sink_(text);
    else
        std::cerr << text << '\n';
}

} // namespace brix
