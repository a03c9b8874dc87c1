#pragma once

#include "store/db.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace tillora {

// Owner of the one database connection of the process and of the data folder
// around it: "tillora_offline.db", "uploads" and "auto_backups".
class OfflineDb {
public:
    // The open database: finds the data folder, opens the file (a missing one
    // is created whole), migrates it and fills the reference lists. Returns the
    // same handle on every later call. Throws UserError naming the file or the
    // folder when it cannot be used: an empty (zero-byte) file, a file or data
    // folder this user cannot write, a damaged file, one in use; nothing is
    // kept open then, so the next call retries. The day's copy is not made
    // here: the program starts it once its window is up (startDailySnapshot).
    static Db& open();
    // Closes the handle (before a restore, at the end of the program); a daily
    // copy still running is stopped first. The next open runs the whole sequence.
    static void close();
    static Db* handle();

    // Whether the program's own connection writes nothing (PRAGMA query_only)
    // once it is open, checked and migrated: every write then commits on the
    // database writer, and a write on this connection fails at once. Set by
    // the program's start-up and the screen tests; applies to the open
    // connection at once and to every later open.
    static void setReadOnly(bool on);
    static bool readOnly();

    // While a restore swaps the database file, open() refuses with `reason`
    // instead of opening the file under it; an empty reason lifts it.
    static void setMaintenance(const QString& reason);
    static bool inMaintenance();

    // The daily copies, newest first.
    static QStringList snapshots();
    // The folder of the daily copies under a data folder.
    static QString snapshotDir(const QString& folder);
    // The folder, inside the copies' folder, where a copy that failed its check
    // is kept apart: the rotation never counts it nor deletes a good copy for it.
    static QString damagedSnapshotDir(const QString& folder);
    // The copy that failed its check when it is newer than every good daily
    // copy, i.e. the database itself needs attention; none otherwise.
    static std::optional<QString> damagedSnapshot();

    static QString dataDir();
    static QString databasePath();

    // How long an open waits for another program's lock on the file.
    static void setBusyTimeout(int ms);
    static int busyTimeout();

    // The steps of open, exposed for the tests and the restore screen.
    static void createAll(Db& db);
    static void migrate(Db& db);
    static void seedReference(Db& db);
    static void mergePatientsIntoCustomers(Db& db);
    // Two comma, semicolon or line separated lists as one, each item once
    // (ignoring letter case, first spelling kept), joined with ", ".
    static QString mergeList(const QString& a, const QString& b);

    // What became of one daily copy.
    enum class Snapshot {
        skipped,   // no database file yet, or the day has its copy already
        copied,    // a whole copy took its place among the daily copies
        damaged,   // the copy failed its check and was kept apart
        failed,    // no copy could be made (the day's copy is tried again at the next start)
        cancelled, // stopped by close()
    };
    // The day's copy, made and checked on the calling thread: into
    // "auto_backups" of dataDir as "tillora-<today>.db". Never throws.
    static Snapshot dailySnapshot(const QString& dataDir, const QString& databasePath);
    // Copies the database through its own read connection into folder/name
    // unless a copy of that name exists, checks the copy, and only a whole one
    // takes its place; then keeps the 14 whole copies made last (ranked by
    // the making number recorded beside each, never by the date in the name,
    // and never the new one deleted). A copy that fails its check goes to
    // damagedSnapshotDir and pushes nothing out. Never throws.
    static Snapshot copyTo(const QString& folder, const QString& file, const QString& name);
    // The day's copy of the open database on a worker thread, with its own
    // connections, so the till is never held up. `done` is called on the
    // worker with the outcome. Nothing when a copy is running already, no
    // database is open, or it holds no pharmacy yet (the set-up starts the
    // day's copy once it has written one).
    static void startDailySnapshot(std::function<void(Snapshot)> done = {});
    // Waits for a running daily copy to end (tests, benchmarks).
    static void waitForDailySnapshot();
    // Stops a running daily copy and waits for it; its unfinished file is removed.
    static void stopDailySnapshot();

    // One moment of the database file (with its WAL) copied into target
    // through a read connection of its own that holds one read transaction,
    // so the till goes on writing and the copy never restarts; then SQLite's
    // quick check of the copy, read back from the disk. `progress` hears the
    // share copied. Only a whole, checked copy stays (`copied`); on every
    // other outcome target is removed. A `temporary` copy (read at once and
    // removed, such as the one a backup archive packs) is never flushed to
    // the disk: flushing hundreds of megabytes that are deleted seconds later
    // only holds up the till's commits. For the calling worker; never throws.
    // A copy that could not be written leaves the system's error in
    // `systemError` (errno: ENOSPC for a full disk, EACCES, ...; 0 unknown).
    static Snapshot checkedCopy(const QString& file, const QString& target, int busyTimeoutMs,
                                const std::atomic<bool>& stop, const std::function<void(double)>& progress = {},
                                bool temporary = false, int* systemError = nullptr);

    static constexpr int kSnapshotsKept = 14;
};

} // namespace tillora
