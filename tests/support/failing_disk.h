#pragma once

// A disk that fails the database's writes as a full or read-only disk does:
// a VFS over SQLite's own that, once told, refuses every write and sync of
// files named in the data folder with the error the system gives (ENOSPC,
// EROFS, EACCES), as SQLite's own VFS reports them. Reads go on as before.
// Installed as the default VFS for connections opened while it lives. It
// also shows a test each WAL header on its way to the disk.

#include <functional>

namespace tillora::test {

class FailingDisk {
public:
    enum class Fault { none, full, readOnly, closed };
    FailingDisk();
    ~FailingDisk();
    FailingDisk(const FailingDisk&) = delete;
    FailingDisk& operator=(const FailingDisk&) = delete;

    // From now on writes fail so (none: they succeed again).
    static void set(Fault fault);
    // Called with a WAL file's name and the header (its first 32 bytes)
    // just before they are written to the disk; none: not called.
    static void onWalHeader(std::function<void(const char* walFile, const unsigned char* header)> seen);
};

} // namespace tillora::test
