// Crash safety: prefs_writer writes the pattern of PrefsWriterPattern.h, signalling each write that
// returned and each file write or sync below it; the test kills it with SIGKILL after a seeded random
// number of signals, so the kill lands at every stage of a commit (log frames half written, commit
// frame written but not synced, a checkpoint) and, in the first round, while it creates the database. Each
// reopen must find every write that was signalled, at most the one write in progress beyond them, nothing
// torn or garbled, and no damage; the next round's writer then carries on from there. Written in
// batches, the same holds batch by batch: the one in progress is there entirely or not at all.

#include "PrefsTestFiles.h"
#include "helpers/PrefsWriterPattern.h"
#include "platform/prefs/SqlitePrefsStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace brix::test {
namespace {

namespace fs = std::filesystem;
using namespace brix::prefs_writer;

struct Child {
    pid_t pid = -1;
    int out = -1; // read end of the child's stdout
};

Child spawnWriter(const fs::path& exe, const fs::path& profile, long start, long perBatch) {
    Child c;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return c;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    std::vector<std::string> args = {exe.string(), profile.string(), std::to_string(start)};
    if (perBatch > 0) args.push_back(std::to_string(perBatch));
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&c.pid, exe.c_str(), &actions, nullptr, argv.data(), environ) != 0) c.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    c.out = fds[0];
    return c;
}

struct Progress {
    long signals = 0; // bytes read
    long writes = 0;  // of them "+": store writes that returned
};

// Reads up to n more progress bytes (fewer if the pipe closes first).
void readProgress(int fd, long n, Progress& p) {
    char buf[256];
    for (long left = n; left > 0;) {
        ssize_t r = ::read(fd, buf, static_cast<size_t>(std::min<long>(left, sizeof buf)));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        p.signals += r;
        left -= r;
        p.writes += std::count(buf, buf + r, '+');
    }
}

bool holdsPosition(const PrefsStore& store, long position) {
    size_t present = 0;
    for (int i = 0; i < kKeys; ++i) {
        long gen = generationOf(position, i);
        if (!holdsGeneration(store, i, gen)) return false;
        present += gen > 0 ? 1 : 0;
    }
    return store.keys().size() == present;
}

std::string describe(const PrefsStore& store) {
    std::string out;
    for (int i = 0; i < kKeys; ++i) {
        const std::string key = keyName(i);
        out += "\n  " + key + ": ";
        if (!store.hasKey(key)) {
            out += "absent";
        } else if (store.typeOf(key) == PrefType::Int) {
            out += "int " + std::to_string(store.getInt(key));
        } else if (store.typeOf(key) == PrefType::Float) {
            out += "float " + std::to_string(store.getFloat(key));
        } else {
            out += "string " + store.getString(key).substr(0, 20) + "... (" +
                   std::to_string(store.getString(key).size()) + " bytes)";
        }
    }
    return out + "\n  " + std::to_string(store.keys().size()) + " keys";
}

// Kills writers that write singly (perBatch 0) or in batches of perBatch writes.
void killWritersAndCheck(long perBatch, uint32_t seed) {
    const char* binDir = std::getenv("BRIX_TEST_BIN_DIR");
    ASSERT_NE(binDir, nullptr)
        << "BRIX_TEST_BIN_DIR must name the folder holding prefs_writer (ctest sets it)";
    const fs::path exe = fs::path(binDir) / "prefs_writer";
    ASSERT_TRUE(fs::exists(exe)) << exe << " is missing: build the prefs_writer target";

    TempDir tmp;
    const fs::path profile = tmp.path() / "profile"; // created by the first writer
    std::mt19937 rng(seed);
    const long step = perBatch > 0 ? perBatch : 1; // writes per signalled "+"
    long position = 0;                             // writes the file is known to hold
    constexpr int kRounds = 8;
    for (int round = 0; round < kRounds; ++round) {
        // The first round dies while creating the database; the others within 0..3 passes over the
        // keys (a pass is roughly a hundred signals).
        const long killAfter = static_cast<long>(rng() % (round == 0 ? 20 : 300));
        SCOPED_TRACE("round " + std::to_string(round) + ", kill after " + std::to_string(killAfter) +
                     " writes from " + std::to_string(position));
        Child child = spawnWriter(exe, profile, position, perBatch);
        ASSERT_GT(child.pid, 0) << "cannot start " << exe;
        Progress progress;
        readProgress(child.out, killAfter, progress);
        ::kill(child.pid, SIGKILL);
        const long signalsAtKill = progress.signals;
        readProgress(child.out, 1L << 30, progress); // signals already in the pipe
        ::close(child.out);
        const long acked = progress.writes * step;
        int status = 0;
        ASSERT_EQ(::waitpid(child.pid, &status, 0), child.pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer ended on its own (exit status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1)
            << ") after " << acked << " writes";
        ASSERT_EQ(signalsAtKill, killAfter);

        Errors errors;
        auto store = SqlitePrefsStore::open(profile, errors.sink());
        ASSERT_EQ(errors.texts, std::vector<std::string>{});
        ASSERT_TRUE(store->isPersistent());
        // Every signalled write is there; the one in flight at the kill is there entirely or not at all.
        if (holdsPosition(*store, position + acked)) {
            position += acked;
        } else if (holdsPosition(*store, position + acked + step)) {
            position += acked + step;
        } else {
            FAIL() << "the file holds neither " << position + acked << " nor " << position + acked + step
                   << " writes:" << describe(*store);
        }
    }
    EXPECT_GT(position, kKeys) << "the writers never got far: the kills tested little";

    // The store still takes writes, and nothing was ever moved aside.
    {
        Errors errors;
        auto store = SqlitePrefsStore::open(profile, errors.sink());
        store->setInt("after the crashes", 1);
        store->deleteKey(keyName(0));
        store.reset();
        store = SqlitePrefsStore::open(profile, errors.sink());
        EXPECT_EQ(store->getInt("after the crashes"), 1);
        EXPECT_FALSE(store->hasKey(keyName(0)));
        EXPECT_TRUE(holdsGeneration(*store, 1, generationOf(position, 1)));
        EXPECT_EQ(errors.texts, std::vector<std::string>{});
    }
    for (const std::string& name : listDir(profile))
        EXPECT_EQ(name.find("damaged"), std::string::npos) << name;
}

TEST(PrefsCrash, KilledWriterLeavesEveryKeyAtItsOldOrNewValue) {
    killWritersAndCheck(0, 20240611);
}

// Five writes a batch: a batch straddles the end of a pass over the keys, and rewrites some of
// them, so a torn batch would show as a mix of generations.
TEST(PrefsCrash, KilledBatchWriterLeavesEachBatchWholeOrAbsent) {
    killWritersAndCheck(5, 20240612);
}

} // namespace
} // namespace brix::test
