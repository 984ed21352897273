// FaultVfs: an SQLite VFS for tests that wraps the default one, counts the writes and syncs that
// reach the disk, tells a callback about each, and makes them (or reads) fail on demand (disk
// full, fsync error, read error). A SqlitePrefsStore opened with Options{vfs = name()} runs
// through it. The settings store tests use it, and prefs_writer reports its I/O through it so
// that its killer can stop it between any two writes. Registered for the object's lifetime; every
// store using it must be closed first. Header-only, so that each helper program (one source file
// each) can include it.
#pragma once

#include <sqlite3.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace brix::test {

class FaultVfs {
public:
    explicit FaultVfs(std::string name);
    ~FaultVfs();
    FaultVfs(const FaultVfs&) = delete;
    FaultVfs& operator=(const FaultVfs&) = delete;

    const std::string& name() const { return name_; }

    // SQLite result code every write returns from now on (0: writes go through).
    void failWrites(int code) { state_.writeError = code; }
    // SQLite result code every sync returns from now on, without syncing (0: syncs go through).
    void failSyncs(int code) { state_.syncError = code; }
    // SQLite result code every read returns from now on (0: reads go through).
    void failReads(int code) { state_.readError = code; }
    void heal() { state_.writeError = state_.syncError = state_.readError = 0; }

    int writes() const { return state_.writes; }
    int syncs() const { return state_.syncs; }
    // Called after every write, truncation or sync that went through.
    void onIo(std::function<void()> f) { state_.onIo = std::move(f); }

    struct State {
        sqlite3_vfs* real = nullptr;
        int writeError = 0;
        int readError = 0;
        int syncError = 0;
        int writes = 0;
        int syncs = 0;
        std::function<void()> onIo;
    };

private:
    std::string name_;
    State state_;
    sqlite3_vfs vfs_{};
};

namespace fault_vfs_detail {

// Our file object; the wrapped VFS's file follows it in the same allocation.
struct FaultFile {
    sqlite3_file base;
    FaultVfs::State* state;
    sqlite3_file* real;
};

inline FaultVfs::State* stateOf(sqlite3_vfs* vfs) {
    return static_cast<FaultVfs::State*>(vfs->pAppData);
}
inline sqlite3_vfs* realOf(sqlite3_vfs* vfs) {
    return stateOf(vfs)->real;
}
inline FaultFile* faultOf(sqlite3_file* f) {
    return reinterpret_cast<FaultFile*>(f);
}
inline sqlite3_file* realOf(sqlite3_file* f) {
    return faultOf(f)->real;
}
inline const sqlite3_io_methods* methodsOf(sqlite3_file* f) {
    return realOf(f)->pMethods;
}

inline int fileClose(sqlite3_file* f) {
    return methodsOf(f)->xClose(realOf(f));
}
inline int fileRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) {
    if (int e = faultOf(f)->state->readError) return e;
    return methodsOf(f)->xRead(realOf(f), buf, n, off);
}
inline int fileWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
    FaultVfs::State* s = faultOf(f)->state;
    if (s->writeError) return s->writeError;
    ++s->writes;
    int rc = methodsOf(f)->xWrite(realOf(f), buf, n, off);
    if (s->onIo) s->onIo();
    return rc;
}
inline int fileTruncate(sqlite3_file* f, sqlite3_int64 size) {
    FaultVfs::State* s = faultOf(f)->state;
    if (s->writeError) return s->writeError;
    int rc = methodsOf(f)->xTruncate(realOf(f), size);
    if (s->onIo) s->onIo();
    return rc;
}
inline int fileSync(sqlite3_file* f, int flags) {
    FaultVfs::State* s = faultOf(f)->state;
    if (s->syncError) return s->syncError;
    ++s->syncs;
    int rc = methodsOf(f)->xSync(realOf(f), flags);
    if (s->onIo) s->onIo();
    return rc;
}
inline int fileSize(sqlite3_file* f, sqlite3_int64* size) {
    return methodsOf(f)->xFileSize(realOf(f), size);
}
inline int fileLock(sqlite3_file* f, int level) {
    return methodsOf(f)->xLock(realOf(f), level);
}
inline int fileUnlock(sqlite3_file* f, int level) {
    return methodsOf(f)->xUnlock(realOf(f), level);
}
inline int fileCheckReserved(sqlite3_file* f, int* out) {
    return methodsOf(f)->xCheckReservedLock(realOf(f), out);
}
inline int fileControl(sqlite3_file* f, int op, void* arg) {
    return methodsOf(f)->xFileControl(realOf(f), op, arg);
}
inline int fileSectorSize(sqlite3_file* f) {
    return methodsOf(f)->xSectorSize(realOf(f));
}
inline int fileDevice(sqlite3_file* f) {
    return methodsOf(f)->xDeviceCharacteristics(realOf(f));
}
inline int fileShmMap(sqlite3_file* f, int pg, int sz, int extend, void volatile** out) {
    return methodsOf(f)->xShmMap(realOf(f), pg, sz, extend, out);
}
inline int fileShmLock(sqlite3_file* f, int off, int n, int flags) {
    return methodsOf(f)->xShmLock(realOf(f), off, n, flags);
}
inline void fileShmBarrier(sqlite3_file* f) {
    methodsOf(f)->xShmBarrier(realOf(f));
}
inline int fileShmUnmap(sqlite3_file* f, int del) {
    return methodsOf(f)->xShmUnmap(realOf(f), del);
}

// Version 2 of the methods: no memory-mapped reads, so every read goes through xRead.
inline const sqlite3_io_methods kMethods = {
    2,           fileClose,      fileRead,          fileWrite,   fileTruncate,   fileSync,   fileSize,
    fileLock,    fileUnlock,     fileCheckReserved, fileControl, fileSectorSize, fileDevice, fileShmMap,
    fileShmLock, fileShmBarrier, fileShmUnmap,      nullptr,     nullptr,
};

inline int vfsOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    FaultFile* f = faultOf(file);
    f->base.pMethods = nullptr;
    f->state = stateOf(vfs);
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    int rc = realOf(vfs)->xOpen(realOf(vfs), name, f->real, flags, outFlags);
    if (f->real->pMethods) f->base.pMethods = &kMethods;
    return rc;
}
inline int vfsDelete(sqlite3_vfs* vfs, const char* name, int syncDir) {
    return realOf(vfs)->xDelete(realOf(vfs), name, syncDir);
}
inline int vfsAccess(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
    return realOf(vfs)->xAccess(realOf(vfs), name, flags, out);
}
inline int vfsFullPathname(sqlite3_vfs* vfs, const char* name, int n, char* out) {
    return realOf(vfs)->xFullPathname(realOf(vfs), name, n, out);
}
inline void* vfsDlOpen(sqlite3_vfs* vfs, const char* name) {
    return realOf(vfs)->xDlOpen(realOf(vfs), name);
}
inline void vfsDlError(sqlite3_vfs* vfs, int n, char* out) {
    realOf(vfs)->xDlError(realOf(vfs), n, out);
}
inline void (*vfsDlSym(sqlite3_vfs* vfs, void* h, const char* sym))(void) {
    return realOf(vfs)->xDlSym(realOf(vfs), h, sym);
}
inline void vfsDlClose(sqlite3_vfs* vfs, void* h) {
    realOf(vfs)->xDlClose(realOf(vfs), h);
}
inline int vfsRandomness(sqlite3_vfs* vfs, int n, char* out) {
    return realOf(vfs)->xRandomness(realOf(vfs), n, out);
}
inline int vfsSleep(sqlite3_vfs* vfs, int us) {
    return realOf(vfs)->xSleep(realOf(vfs), us);
}
inline int vfsCurrentTime(sqlite3_vfs* vfs, double* out) {
    return realOf(vfs)->xCurrentTime(realOf(vfs), out);
}
inline int vfsLastError(sqlite3_vfs* vfs, int n, char* out) {
    return realOf(vfs)->xGetLastError(realOf(vfs), n, out);
}
inline int vfsCurrentTime64(sqlite3_vfs* vfs, sqlite3_int64* out) {
    return realOf(vfs)->xCurrentTimeInt64(realOf(vfs), out);
}

} // namespace fault_vfs_detail

inline FaultVfs::FaultVfs(std::string name) : name_(std::move(name)) {
    using namespace fault_vfs_detail;
    state_.real = sqlite3_vfs_find(nullptr);
    if (!state_.real || state_.real->iVersion < 2) throw std::runtime_error("no default SQLite VFS to wrap");
    vfs_.iVersion = 2;
    vfs_.szOsFile = static_cast<int>(sizeof(FaultFile)) + state_.real->szOsFile;
    vfs_.mxPathname = state_.real->mxPathname;
    vfs_.zName = name_.c_str();
    vfs_.pAppData = &state_;
    vfs_.xOpen = vfsOpen;
    vfs_.xDelete = vfsDelete;
    vfs_.xAccess = vfsAccess;
    vfs_.xFullPathname = vfsFullPathname;
    vfs_.xDlOpen = vfsDlOpen;
    vfs_.xDlError = vfsDlError;
    vfs_.xDlSym = vfsDlSym;
    vfs_.xDlClose = vfsDlClose;
    vfs_.xRandomness = vfsRandomness;
    vfs_.xSleep = vfsSleep;
    vfs_.xCurrentTime = vfsCurrentTime;
    vfs_.xGetLastError = vfsLastError;
    vfs_.xCurrentTimeInt64 = vfsCurrentTime64;
    if (sqlite3_vfs_register(&vfs_, 0) != SQLITE_OK) throw std::runtime_error("cannot register the test VFS");
}

inline FaultVfs::~FaultVfs() {
    sqlite3_vfs_unregister(&vfs_);
}

} // namespace brix::test
