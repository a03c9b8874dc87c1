/*
 * Lays a thin SQLite file layer over the default one, so that a callback sees the WAL headers
 * written through it before they reach the file, and can refuse them. walHeaderWatchVfs registers
 * the layer and gives the name to open a database with; xOpen then wraps each file the layer
 * underneath opens. Calls on a wrapped file pass straight through, and only xWrite looks at what
 * is written. The watcher is one atomic pointer shared by all connections.
 */
#include "store/wal_header_watch.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

namespace tillora {

namespace {

// The WAL format begins with a header of this size and the frames follow it, so a header is
// written at offset 0 and frames from offset 32 on.
constexpr int kWalHeaderBytes = 32;

std::atomic<WalHeaderWatcher> watcher{nullptr};

// Static because SQLite keeps the pointer it is given at registration.
sqlite3_vfs layer;

// The file layer underneath: SQLite's default at the moment of each call.
// This layer is never the default itself, so it never finds itself here.
sqlite3_vfs* below() { return sqlite3_vfs_find(nullptr); }

// SQLite allocates this block itself, szOsFile bytes of it, and passes it around as a sqlite3_file
// pointer. The cast in of() therefore needs base to stay the first member. The inner file is a
// separate allocation, as its size is known only at run time.
struct File {
    sqlite3_file base;          // what SQLite holds
    sqlite3_file* inner;        // the file of the layer underneath
    sqlite3_io_methods methods; // this file's own, as many as the inner file has
    const char* walName;        // the WAL's name as SQLite gave it; null for other files
};

File* of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
sqlite3_file* in(sqlite3_file* f) { return of(f)->inner; }

// Frees the memory xOpen allocated for the inner file, even when closing it reports an error; the
// File block itself belongs to SQLite.
int xClose(sqlite3_file* f) {
    sqlite3_file* inner = in(f);
    const int rc = inner->pMethods->xClose(inner);
    sqlite3_free(inner);
    of(f)->inner = nullptr;
    return rc;
}
int xRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return in(f)->pMethods->xRead(in(f), b, n, o); }
int xWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
    if (o == 0 && n >= kWalHeaderBytes && of(f)->walName) {
        const WalHeaderWatcher w = watcher.load();
        // A refusal returns before the inner write, so nothing of the header reaches the file and
        // SQLite sees a failed write. With no watcher set, the header is written as usual.
        if (w && !w(of(f)->walName, static_cast<const unsigned char*>(b))) return SQLITE_IOERR_WRITE;
    }
    return in(f)->pMethods->xWrite(in(f), b, n, o);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) { return in(f)->pMethods->xTruncate(in(f), size); }
int xSync(sqlite3_file* f, int flags) { return in(f)->pMethods->xSync(in(f), flags); }
int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return in(f)->pMethods->xFileSize(in(f), size); }
int xLock(sqlite3_file* f, int l) { return in(f)->pMethods->xLock(in(f), l); }
int xUnlock(sqlite3_file* f, int l) { return in(f)->pMethods->xUnlock(in(f), l); }
int xCheckReservedLock(sqlite3_file* f, int* out) { return in(f)->pMethods->xCheckReservedLock(in(f), out); }
int xFileControl(sqlite3_file* f, int op, void* arg) { return in(f)->pMethods->xFileControl(in(f), op, arg); }
int xSectorSize(sqlite3_file* f) { return in(f)->pMethods->xSectorSize(in(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return in(f)->pMethods->xDeviceCharacteristics(in(f)); }
int xShmMap(sqlite3_file* f, int i, int sz, int extend, void volatile** p) {
    return in(f)->pMethods->xShmMap(in(f), i, sz, extend, p);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) { return in(f)->pMethods->xShmLock(in(f), offset, n, flags); }
void xShmBarrier(sqlite3_file* f) { in(f)->pMethods->xShmBarrier(in(f)); }
int xShmUnmap(sqlite3_file* f, int del) { return in(f)->pMethods->xShmUnmap(in(f), del); }
int xFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return in(f)->pMethods->xFetch(in(f), o, n, p); }
int xUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return in(f)->pMethods->xUnfetch(in(f), o, p); }

int xOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    File* file = of(f);
    // SQLite may call xClose after a failed open if pMethods is set, so it stays null until there
    // is an inner file to close.
    file->base.pMethods = nullptr;
    sqlite3_vfs* real = below();
    auto* inner = static_cast<sqlite3_file*>(sqlite3_malloc(real->szOsFile));
    if (!inner) return SQLITE_NOMEM;
    // Zeroed so that pMethods reads as null below if the inner open fails without setting it.
    std::memset(inner, 0, static_cast<size_t>(real->szOsFile));
    const int rc = real->xOpen(real, name, inner, flags, outFlags);
    // An inner file that has methods must be closed even though its open failed. An open that
    // reports success but gives no methods is turned into SQLITE_CANTOPEN.
    if (rc != SQLITE_OK || !inner->pMethods) {
        if (inner->pMethods) inner->pMethods->xClose(inner);
        sqlite3_free(inner);
        return rc != SQLITE_OK ? rc : SQLITE_CANTOPEN;
    }
    file->inner = inner;
    // SQLite keeps the name unchanged until the file is closed.
    file->walName = (flags & SQLITE_OPEN_WAL) != 0 ? name : nullptr;
    sqlite3_io_methods& m = file->methods;
    m = sqlite3_io_methods{};
    // SQLite reads the version to know which methods it may call, so it must not promise more than
    // the inner file has or this table fills. An inner version 2 gives shared memory but no
    // xFetch; anything above 3 is announced as 3.
    m.iVersion = std::min(inner->pMethods->iVersion, 3);
    m.xClose = xClose;
    m.xRead = xRead;
    m.xWrite = xWrite;
    m.xTruncate = xTruncate;
    m.xSync = xSync;
    m.xFileSize = xFileSize;
    m.xLock = xLock;
    m.xUnlock = xUnlock;
    m.xCheckReservedLock = xCheckReservedLock;
    m.xFileControl = xFileControl;
    m.xSectorSize = xSectorSize;
    m.xDeviceCharacteristics = xDeviceCharacteristics;
    if (m.iVersion >= 2) {
        m.xShmMap = xShmMap;
        m.xShmLock = xShmLock;
        m.xShmBarrier = xShmBarrier;
        m.xShmUnmap = xShmUnmap;
    }
    if (m.iVersion >= 3) {
        m.xFetch = xFetch;
        m.xUnfetch = xUnfetch;
    }
    // Set last, once the table is complete. It points into the File block itself, so the table
    // lives exactly as long as the open file.
    file->base.pMethods = &m;
    return SQLITE_OK;
}

// The calls from here on concern no open file. Each hands the layer underneath its own sqlite3_vfs
// as first argument, not this one, since that layer may keep data of its own there.
int xDelete(sqlite3_vfs*, const char* name, int syncDir) { return below()->xDelete(below(), name, syncDir); }
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) { return below()->xAccess(below(), name, flags, out); }
int xFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return below()->xFullPathname(below(), name, n, out);
}
void* xDlOpen(sqlite3_vfs*, const char* name) { return below()->xDlOpen(below(), name); }
void xDlError(sqlite3_vfs*, int n, char* out) { below()->xDlError(below(), n, out); }
void (*xDlSym(sqlite3_vfs*, void* lib, const char* symbol))(void) { return below()->xDlSym(below(), lib, symbol); }
void xDlClose(sqlite3_vfs*, void* lib) { below()->xDlClose(below(), lib); }
int xRandomness(sqlite3_vfs*, int n, char* out) { return below()->xRandomness(below(), n, out); }
int xSleep(sqlite3_vfs*, int micro) { return below()->xSleep(below(), micro); }
int xCurrentTime(sqlite3_vfs*, double* out) { return below()->xCurrentTime(below(), out); }
int xGetLastError(sqlite3_vfs*, int n, char* out) { return below()->xGetLastError(below(), n, out); }
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    sqlite3_vfs* real = below();
    if (real->iVersion >= 2 && real->xCurrentTimeInt64) return real->xCurrentTimeInt64(real, out);
    double days = 0;
    // An older layer gives the time only as a Julian day number, turned here into milliseconds:
    // 2460000.5 days become 212544043200000.
    const int rc = real->xCurrentTime(real, &days);
    *out = static_cast<sqlite3_int64>(days * 86400000.0);
    return rc;
}

} // namespace

// Takes effect at the next header write, also for files already open; null ends the watching.
void setWalHeaderWatcher(WalHeaderWatcher w) { watcher.store(w); }

const char* walHeaderWatchVfs() {
    static std::once_flag registered;
    // Threads arriving together wait here until the one registration is done, so none gets the
    // name before SQLite knows it.
    std::call_once(registered, [] {
        sqlite3_initialize();
        sqlite3_vfs* real = below();
        layer = sqlite3_vfs{};
        layer.iVersion = 2;
        layer.szOsFile = static_cast<int>(sizeof(File));
        // Full paths are made by the layer underneath, so SQLite must size its path buffers by
        // that layer's limit.
        layer.mxPathname = real->mxPathname;
        layer.zName = "tillora-wal-watch";
        layer.xOpen = xOpen;
        layer.xDelete = xDelete;
        layer.xAccess = xAccess;
        layer.xFullPathname = xFullPathname;
        layer.xDlOpen = xDlOpen;
        layer.xDlError = xDlError;
        layer.xDlSym = xDlSym;
        layer.xDlClose = xDlClose;
        layer.xRandomness = xRandomness;
        layer.xSleep = xSleep;
        layer.xCurrentTime = xCurrentTime;
        layer.xGetLastError = xGetLastError;
        layer.xCurrentTimeInt64 = xCurrentTimeInt64;
        // The 0 registers it without making it the default. As the default it would be what
        // below() finds, and each forwarded call would come back here without end.
        sqlite3_vfs_register(&layer, 0);
    });
    return layer.zName;
}

} // namespace tillora
