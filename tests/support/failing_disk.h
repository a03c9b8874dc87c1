#pragma once

// A disk that fails the database's writes as a full or read-only disk does:
// a VFS over SQLite's own that, once told, refuses every write and sync of
// files named in the data folder with the error the system gives (ENOSPC,
// EROFS, EACCES), as SQLite's own VFS reports them. Reads go on as before.
// Installed as the default VFS for connections opened while it lives.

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
};

} // namespace tillora::test
