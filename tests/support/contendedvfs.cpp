/*
 * Puts a thin layer over SQLite's default file system: constructing a ContendedReaderLocks copies
 * the default, replaces its open and its sleep, and registers the copy as the new default. Files
 * opened through it carry the real file behind them, and their methods hand each call on to that
 * real file. The exception is a lock request touching the reader slots, which is answered as busy
 * while the count set by refuse() lasts. That state is global to the process, so only one instance
 * may be installed at a time: a second would take the shim as its own base and call itself without
 * end.
 */
#include "contendedvfs.h"

#include <atomic>
#include <sqlite3.h>

namespace {

// The wal-index's lock slots: 0 the writer's, 1 the checkpointer's, 2 recovery's, 3 to 7 the
// readers' (3 the one for a log that is wholly in the database file).
constexpr int FirstReaderWithLog = 4;
constexpr int LastReaderWithLog = 7;

sqlite3_vfs* base = nullptr;
sqlite3_vfs shim;
sqlite3_io_methods methods;
// Both counters are atomic because connections on several threads may ask for locks at once.
std::atomic<int> toRefuse{0};
std::atomic<int> refusedSoFar{0};

// The engine sees only the leading sqlite3_file, so that member must stay first for the casts
// between the two types to hold.
struct ShimFile {
    sqlite3_file file;
    sqlite3_file* real; // follows this struct in the same allocation
};

sqlite3_file* real(sqlite3_file* file) {
    return reinterpret_cast<ShimFile*>(file)->real;
}

int shmLock(sqlite3_file* file, int offset, int n, int flags) {
    // True when the range of n slots from offset overlaps 4 to 7. Offset 3 with n 1 ends at 3 and
    // passes through, while offset 3 with n 5 ends at 7 and counts as a reader request.
    const bool readerSlot = offset <= LastReaderWithLog && offset + n - 1 >= FirstReaderWithLog;
    // Releases carry SQLITE_SHM_UNLOCK instead and are passed on, or a lock already held could not
    // be given back.
    if ((flags & SQLITE_SHM_LOCK) && readerSlot) {
        int left = toRefuse.load();
        // Takes one refusal off the count without going below zero. A failed exchange reloads
        // left, so the loop ends either with zero, nothing to refuse, or with the positive value
        // this call took. With a count of 1 and two threads asking, one is refused and the other
        // finds 0.
        while (left > 0 && !toRefuse.compare_exchange_weak(left, left - 1)) {
        }
        if (left > 0) {
            ++refusedSoFar;
            return SQLITE_BUSY;
        }
    }
    sqlite3_file* r = real(file);
    return r->pMethods->xShmLock(r, offset, n, flags);
}

// Each method of the real file, called through.
int close(sqlite3_file* f) {
    sqlite3_file* r = real(f);
    // A real file that never got its methods has nothing to close.
    return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
}
int read(sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
    return real(f)->pMethods->xRead(real(f), b, n, o);
}
int write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
    return real(f)->pMethods->xWrite(real(f), b, n, o);
}
int truncate(sqlite3_file* f, sqlite3_int64 size) {
    return real(f)->pMethods->xTruncate(real(f), size);
}
int sync(sqlite3_file* f, int flags) {
    return real(f)->pMethods->xSync(real(f), flags);
}
int fileSize(sqlite3_file* f, sqlite3_int64* size) {
    return real(f)->pMethods->xFileSize(real(f), size);
}
int lock(sqlite3_file* f, int level) {
    return real(f)->pMethods->xLock(real(f), level);
}
int unlock(sqlite3_file* f, int level) {
    return real(f)->pMethods->xUnlock(real(f), level);
}
int checkReservedLock(sqlite3_file* f, int* out) {
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int fileControl(sqlite3_file* f, int op, void* arg) {
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int sectorSize(sqlite3_file* f) {
    return real(f)->pMethods->xSectorSize(real(f));
}
int deviceCharacteristics(sqlite3_file* f) {
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
int shmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
}
void shmBarrier(sqlite3_file* f) {
    real(f)->pMethods->xShmBarrier(real(f));
}
int shmUnmap(sqlite3_file* f, int deleteFlag) {
    return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
}
int fetch(sqlite3_file* f, sqlite3_int64 o, int n, void** out) {
    return real(f)->pMethods->xFetch(real(f), o, n, out);
}
int unfetch(sqlite3_file* f, sqlite3_int64 o, void* p) {
    return real(f)->pMethods->xUnfetch(real(f), o, p);
}

int openFile(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* shimFile = reinterpret_cast<ShimFile*>(file);
    // The real file starts right behind the ShimFile, in the room the enlarged szOsFile reserves.
    shimFile->real = reinterpret_cast<sqlite3_file*>(shimFile + 1);
    const int rc = base->xOpen(base, name, shimFile->real, flags, outFlags);
    // The engine calls xClose whenever pMethods is set, even after a failed open. Following the
    // real file here means a half-opened one is still closed and one that never opened is left
    // alone.
    file->pMethods = shimFile->real->pMethods ? &methods : nullptr;
    return rc;
}

// The engine's retries sleep between tries; here they follow at once.
int noSleep(sqlite3_vfs*, int microseconds) {
    // Reports the whole wait as slept, so an engine that adds up its waiting time still reaches
    // its limit.
    return microseconds;
}

} // namespace

ContendedReaderLocks::ContendedReaderLocks() {
    base = sqlite3_vfs_find(nullptr);
    shim = *base;
    shim.zName = "contended-reader-locks";
    // The engine allocates this many bytes for each file, so it must cover both the wrapper and
    // the real file.
    shim.szOsFile = static_cast<int>(sizeof(ShimFile)) + base->szOsFile;
    // The copied link belongs to the base's place in the engine's list; registering sets the
    // shim's own.
    shim.pNext = nullptr;
    shim.xOpen = openFile;
    shim.xSleep = noSleep;
    // The entries follow the order of sqlite3_io_methods. Version 3 tells the engine that the
    // shared memory and the fetch methods are present.
    methods = sqlite3_io_methods{3,
                                 close,
                                 read,
                                 write,
                                 truncate,
                                 sync,
                                 fileSize,
                                 lock,
                                 unlock,
                                 checkReservedLock,
                                 fileControl,
                                 sectorSize,
                                 deviceCharacteristics,
                                 shmMap,
                                 shmLock,
                                 shmBarrier,
                                 shmUnmap,
                                 fetch,
                                 unfetch};
    sqlite3_vfs_register(&shim, 1);
}

ContendedReaderLocks::~ContendedReaderLocks() {
    sqlite3_vfs_unregister(&shim);
    // Registering the base again only makes it the default once more.
    sqlite3_vfs_register(base, 1);
}

void ContendedReaderLocks::refuse(int count) {
    // Replaces what is left of an earlier count rather than adding to it; 0 ends the refusals.
    toRefuse = count;
}

int ContendedReaderLocks::refused() const {
    // The total runs on through the whole process: neither refuse() nor a new instance sets it
    // back.
    return refusedSoFar.load();
}
