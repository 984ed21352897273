// File operations of the settings store: keeping a damaged database aside (with its companion
// files) without ever overwriting an earlier kept one, and making folder changes durable.
// Called by SqlitePrefsStore when it opens a profile.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brix {

// The companion files SQLite keeps next to a database, named database path + suffix.
inline constexpr std::string_view kPrefsCompanionSuffixes[] = {"-wal", "-journal", "-shm"};

inline std::filesystem::path withSuffix(const std::filesystem::path& p, std::string_view suffix) {
    return std::filesystem::path(p.string() + std::string(suffix));
}

// The name a database is kept under: "<db>.damaged-<n>"; its companions keep their suffix after it
// ("<db>.damaged-<n>-wal"), so SQLite finds them when someone opens the kept file.
std::filesystem::path keptDatabaseName(const std::filesystem::path& db, int n);

struct KeptFiles {
    bool ok = false;
    std::string error;          // why not ok; when ok, a folder sync that failed after the moves
    std::filesystem::path kept; // the database's new name
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> moved; // every file moved
};

// Moves `db` and whichever companions exist to the first free "<db>.damaged-<n>" set. The
// companions go first: a database without its log is merely stale, while a log left behind next
// to a new database would be replayed into it. Nothing existing is ever replaced.
KeptFiles keepDamagedDatabase(const std::filesystem::path& db);

// fsyncs a folder, so that files created or renamed in it survive a power loss.
bool syncDirectory(const std::filesystem::path& dir, std::string& error);

} // namespace brix
