/*
 * Puts a thin layer between SQLite and its default VFS: xOpen opens the real file in the memory
 * just behind a File, and the x functions forward their calls to it. Writes and truncates of the
 * database, WAL and rollback journal first ask refused(), which turns the current fault into a
 * result code and an error number. Fault, error number and callback are file-wide, so set() and
 * onWalHeader() also reach connections that are already open. A connection passes through here
 * only if it is opened after the constructor has run.
 */
#include "support/failing_disk.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

namespace tillora::test {

namespace {

FailingDisk::Fault fault = FailingDisk::Fault::none;
sqlite3_vfs* real = nullptr;
sqlite3_vfs shim;
// Error number of the last refusal; with 0, xFileControl asks the real file instead.
int lastErrno = 0;
std::function<void(const char*, const unsigned char*)> walHeaderSeen;

// base must stay the first member: SQLite hands back a sqlite3_file pointer, and the functions
// below cast it to File.
struct File {
    sqlite3_file base;
    sqlite3_file* inner; // the real file follows this struct
    bool data;           // the database, its WAL or its journal (not a temporary file)
    const char* walName; // the WAL's name; null for other files
};

sqlite3_io_methods methods;

// SQLITE_OK is 0, so callers go on to the real file when nothing is refused. readOnly and closed
// give the same result code and differ only in the error number, EROFS against EACCES.
int refused() {
    switch (fault) {
    case FailingDisk::Fault::full:
        // SQLite's own file layer keeps no error number for a full disk.
        lastErrno = 0;
        return SQLITE_FULL;
    case FailingDisk::Fault::readOnly:
        lastErrno = EROFS;
        return SQLITE_IOERR_WRITE;
    case FailingDisk::Fault::closed:
        lastErrno = EACCES;
        return SQLITE_IOERR_WRITE;
    case FailingDisk::Fault::none:
        break;
    }
    return SQLITE_OK;
}

sqlite3_file* in(sqlite3_file* f) { return reinterpret_cast<File*>(f)->inner; }

int xClose(sqlite3_file* f) {
    const int rc = in(f)->pMethods ? in(f)->pMethods->xClose(in(f)) : SQLITE_OK;
    return rc;
}
int xRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return in(f)->pMethods->xRead(in(f), b, n, o); }
bool data(sqlite3_file* f) { return reinterpret_cast<File*>(f)->data; }
int xWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
    if (const int rc = data(f) ? refused() : SQLITE_OK) return rc;
    // The WAL header sits at offset 0 and the frames come after it. The size test guarantees the
    // callback its 32 bytes; a refused write has already returned.
    if (const char* wal = reinterpret_cast<File*>(f)->walName; wal && o == 0 && n >= 32 && walHeaderSeen)
        walHeaderSeen(wal, static_cast<const unsigned char*>(b));
    return in(f)->pMethods->xWrite(in(f), b, n, o);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
    // A full disk becomes a truncate I/O error here; the other faults keep their code.
    if (const int rc = data(f) ? refused() : SQLITE_OK) return rc == SQLITE_FULL ? SQLITE_IOERR_TRUNCATE : rc;
    return in(f)->pMethods->xTruncate(in(f), size);
}
int xSync(sqlite3_file* f, int flags) { return in(f)->pMethods->xSync(in(f), flags); }
int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return in(f)->pMethods->xFileSize(in(f), size); }
int xLock(sqlite3_file* f, int l) { return in(f)->pMethods->xLock(in(f), l); }
int xUnlock(sqlite3_file* f, int l) { return in(f)->pMethods->xUnlock(in(f), l); }
int xCheckReservedLock(sqlite3_file* f, int* out) { return in(f)->pMethods->xCheckReservedLock(in(f), out); }
int xFileControl(sqlite3_file* f, int op, void* arg) {
    // The last error, as SQLite's own file layer keeps it for each file.
    if (op == SQLITE_FCNTL_LAST_ERRNO && lastErrno != 0) {
        *static_cast<int*>(arg) = lastErrno;
        return SQLITE_OK;
    }
    return in(f)->pMethods->xFileControl(in(f), op, arg);
}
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
    auto* file = reinterpret_cast<File*>(f);
    // The constructor's szOsFile reserves this room behind File, in one block that SQLite
    // allocates.
    file->inner = reinterpret_cast<sqlite3_file*>(file + 1);
    file->data = (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL | SQLITE_OPEN_MAIN_JOURNAL)) != 0;
    file->walName = (flags & SQLITE_OPEN_WAL) != 0 ? name : nullptr;
    const int rc = real->xOpen(real, name, file->inner, flags, outFlags);
    if (rc != SQLITE_OK) {
        // A null pMethods tells SQLite that nothing was opened, so it does not call xClose.
        file->base.pMethods = nullptr;
        return rc;
    }
    // The copy keeps the real table's iVersion, which tells whether the shared memory entries
    // (from 2) and the memory mapping entries (from 3) exist.
    methods = *file->inner->pMethods;
    methods.xClose = xClose;
    methods.xRead = xRead;
    methods.xWrite = xWrite;
    methods.xTruncate = xTruncate;
    methods.xSync = xSync;
    methods.xFileSize = xFileSize;
    methods.xLock = xLock;
    methods.xUnlock = xUnlock;
    methods.xCheckReservedLock = xCheckReservedLock;
    methods.xFileControl = xFileControl;
    methods.xSectorSize = xSectorSize;
    methods.xDeviceCharacteristics = xDeviceCharacteristics;
    if (methods.iVersion >= 2) {
        methods.xShmMap = xShmMap;
        methods.xShmLock = xShmLock;
        methods.xShmBarrier = xShmBarrier;
        methods.xShmUnmap = xShmUnmap;
    }
    if (methods.iVersion >= 3) {
        methods.xFetch = xFetch;
        methods.xUnfetch = xUnfetch;
    }
    file->base.pMethods = &methods;
    return SQLITE_OK;
}

// Gives SQLite the injected number as the return value, and an empty message.
int xGetLastError(sqlite3_vfs*, int n, char* out) {
    if (n > 0 && out) out[0] = 0;
    return lastErrno;
}

} // namespace

FailingDisk::FailingDisk() {
    fault = Fault::none;
    lastErrno = 0;
    real = sqlite3_vfs_find(nullptr);
    shim = *real;
    shim.zName = "tillora-failing-disk";
    // Room for both structs: with a File of 32 bytes and a real file of 120, SQLite allocates 152.
    shim.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
    shim.xOpen = xOpen;
    shim.xGetLastError = xGetLastError;
    shim.pNext = nullptr;
    // The 1 makes this the default VFS, so a connection that names none gets it.
    sqlite3_vfs_register(&shim, 1);
}

FailingDisk::~FailingDisk() {
    fault = Fault::none;
    walHeaderSeen = nullptr;
    sqlite3_vfs_unregister(&shim);
}

void FailingDisk::onWalHeader(std::function<void(const char*, const unsigned char*)> seen) {
    walHeaderSeen = std::move(seen);
}

void FailingDisk::set(Fault f) {
    fault = f;
    if (f == Fault::none) lastErrno = 0;
}

} // namespace tillora::test
