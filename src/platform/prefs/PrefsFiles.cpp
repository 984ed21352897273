/*
 * Renames a database and its companion files to a numbered set of names that is wholly free, then
 * flushes the folder. Existing files are not replaced: presence checks pick the number, and the
 * move itself refuses a target that has appeared since. A failed move ends the work with an error,
 * and earlier moves stay in place, listed in the result.
 */
#include "platform/prefs/PrefsFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brix {

namespace {

bool present(const std::filesystem::path& p) {
    struct stat st {};
    // lstat makes a dangling symlink count as present. So does any error but ENOENT, so a name
    // that cannot be examined is not taken for free.
    return ::lstat(p.c_str(), &st) == 0 || errno != ENOENT;
}

bool setIsFree(const std::filesystem::path& db, int n) {
    std::filesystem::path base = keptDatabaseName(db, n);
    if (present(base)) return false;
    // SQLite finds a log by its database's name, so a stray companion would be paired with the
    // newly kept file.
    for (std::string_view s : kPrefsCompanionSuffixes)
        if (present(withSuffix(base, s))) return false;
    return true;
}

// 0 or an errno. Fails with EEXIST rather than replace `to`.
int moveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // These two mean the flag is not supported here; any other error, EEXIST included, is final.
    if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
    // No atomic no-replace rename on this file system: a hard link refuses an existing target too.
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    // Until this call the file has both names, so an interruption loses nothing.
    if (::unlink(from.c_str()) != 0) return errno;
    return 0;
}

constexpr int kMaxKept = 100000;

} // namespace

std::filesystem::path keptDatabaseName(const std::filesystem::path& db, int n) {
    return withSuffix(db, ".damaged-" + std::to_string(n));
}

KeptFiles keepDamagedDatabase(const std::filesystem::path& db) {
    KeptFiles out;
    int n = 1;
    // Leaves n at the number found, which the move loop uses to build its targets.
    auto nextFree = [&](int from) {
        for (n = from; n <= kMaxKept; ++n)
            if (setIsFree(db, n)) return true;
        return false;
    };
    // Companions move before the database. Stopping part way then leaves the database under its
    // own name, rather than an old log beside a newly created one.
    std::vector<std::string_view> order(std::begin(kPrefsCompanionSuffixes),
                                        std::end(kPrefsCompanionSuffixes));
    order.push_back("");
    if (!nextFree(1)) {
        out.error = "no free name for a kept copy";
        return out;
    }
    for (std::string_view suffix : order) {
        std::filesystem::path from = withSuffix(db, suffix);
        if (!present(from)) continue;
        for (;;) {
            std::filesystem::path to = withSuffix(keptDatabaseName(db, n), suffix);
            int err = moveNoReplace(from, to);
            if (err == 0) {
                out.moved.emplace_back(from, to);
                break;
            }
            // Someone took the name since we looked: move on to the next free set.
            if (err == EEXIST && nextFree(n + 1)) continue;
            out.error = "cannot rename " + from.string() + " to " + to.string() + ": " + std::strerror(err);
            return out;
        }
    }
    // The database is last in the order, so the last move gives its kept name.
    out.kept = out.moved.empty() ? keptDatabaseName(db, n) : out.moved.back().second;
    // The moves are done either way; a failed folder sync only leaves them less durable.
    out.ok = true;
    syncDirectory(db.parent_path(), out.error);
    return out;
}

bool syncDirectory(const std::filesystem::path& dir, std::string& error) {
    // A bare file name has an empty parent path, which stands for the current folder.
    std::filesystem::path d = dir.empty() ? std::filesystem::path(".") : dir;
    int fd = ::open(d.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open folder " + d.string() + ": " + std::strerror(errno);
        return false;
    }
    // A rename is recorded in the folder, so the folder itself must be flushed for it to survive a
    // power loss.
    bool ok = ::fsync(fd) == 0;
    if (!ok) error = "cannot flush folder " + d.string() + ": " + std::strerror(errno);
    ::close(fd);
    return ok;
}

} // namespace brix
