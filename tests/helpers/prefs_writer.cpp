// prefs_writer: a child process for the settings store's crash test. It opens the store of a
// profile and writes the pattern of PrefsWriterPattern.h from a given position on, one durable
// write (or batch of writes) after another. On stdout it writes "+" after each write (batch)
// returned, and "w" after each write or sync SQLite makes to the files, so that the test can kill
// it (SIGKILL) between any two of them, inside a commit as well as between commits, and check what
// the file holds.
//
//   prefs_writer <profile dir> <start position> [<writes per batch>]
//
// Exits 2 if the store reports anything (a damaged file, a failed write): the test then fails.

#include "FaultVfs.h"
#include "PrefsWriterPattern.h"
#include "platform/prefs/SqlitePrefsStore.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: prefs_writer <profile dir> <start position> [<writes per batch>]\n");
        return 1;
    }
    const long start = std::strtol(argv[2], nullptr, 10);
    const long perBatch = argc == 4 ? std::strtol(argv[3], nullptr, 10) : 0; // 0: no batches
    std::vector<std::string> errors;
    brix::test::FaultVfs vfs("prefs-writer-io");
    vfs.onIo([] {
        if (::write(STDOUT_FILENO, "w", 1) != 1) std::_Exit(3);
    });
    auto store = brix::SqlitePrefsStore::open(argv[1], [&](const std::string& e) { errors.push_back(e); },
                                              {vfs.name()});
    // Writes the test never waits for; they bound a run whose parent has gone away.
    constexpr long kMaxWrites = 100000;
    const long step = perBatch > 0 ? perBatch : 1;
    for (long p = start; p < start + kMaxWrites; p += step) {
        if (!errors.empty() || !store->isPersistent()) {
            for (const auto& e : errors)
                std::fprintf(stderr, "prefs_writer: %s\n", e.c_str());
            return 2;
        }
        if (perBatch > 0) store->beginBatch();
        for (long q = p; q < p + step; ++q)
            brix::prefs_writer::writeKey(*store, static_cast<int>(q % brix::prefs_writer::kKeys),
                                         q / brix::prefs_writer::kKeys + 1);
        if (perBatch > 0) store->endBatch();
        if (!errors.empty()) continue; // reported at the top
        if (::write(STDOUT_FILENO, "+", 1) != 1) return 3;
    }
    return 0;
}
