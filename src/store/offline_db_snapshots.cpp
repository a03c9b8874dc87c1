// The daily copies of the database: made on a worker with connections of its
// own, checked before they take a place among the copies, rotated.
#include "store/offline_db.h"

#include "platform/app_folders.h"
#include "store/errors.h"
#include "store/helpers.h"
#include "store/retention.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <thread>

namespace tillora {

namespace {

// Pages copied between two looks at the stop flag (4 MB of 4 KB pages).
constexpr int kPagesPerStep = 1024;

// The running daily copy: its thread and the stop flag it watches.
struct Worker {
    std::thread thread;
    std::atomic<bool> stop{false};
    std::atomic<bool> running{false};

    void join() {
        if (thread.joinable()) thread.join();
    }
    // A copy still running when the program ends is stopped, never cut off.
    ~Worker() {
        stop = true;
        join();
    }
};

Worker& worker() {
    static Worker w;
    return w;
}

// What a long statement on a copy's connection watches: the stop flag, and
// whoever waits for a sign of life.
struct StatementWatch {
    const std::atomic<bool>* stop;
    const std::function<void()>* alive;
};

// A long statement on a copy's connection ends soon after a stop is asked,
// and says it is still at work while it runs. `watch` outlives the statement.
void stopWith(Db& db, const StatementWatch& watch) {
    sqlite3_progress_handler(
        db.raw(), 10000,
        [](void* data) -> int {
            const auto* w = static_cast<const StatementWatch*>(data);
            if (w->alive && *w->alive) (*w->alive)();
            return w->stop->load() ? 1 : 0;
        },
        const_cast<StatementWatch*>(&watch));
}

const QRegularExpression& datedName() {
    static const QRegularExpression re(QStringLiteral("^tillora-\\d{4}-\\d{2}-\\d{2}\\.db$"));
    return re;
}

// The ".db" files directly in a folder, newest (highest path) first.
QStringList copiesIn(const QString& folder) {
    QStringList copies;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files))
        if (info.filePath().endsWith(QLatin1String(".db"))) copies << info.filePath();
    std::sort(copies.begin(), copies.end(), std::greater<QString>());
    return copies;
}

// The copies of a folder as the rotation ranks them: the making recorded
// beside each, else its modification time; whole by header and length.
std::vector<Retention::Copy> surveyCopies(const QString& folder) {
    std::vector<Retention::Copy> copies;
    for (const QString& path : copiesIn(folder)) {
        const std::optional<Retention::Made> made = Retention::readRecord(path);
        copies.push_back({path, Retention::wholeDatabase(path), made.value_or(Retention::Made{0, Retention::modifiedMs(path)})});
    }
    return copies;
}

void removeCopy(const QString& copy) {
    if (QFile::remove(copy)) QFile::remove(Retention::recordOf(copy));
}

// The folder of the copies kept apart, inside a folder of daily copies.
QString damagedIn(const QString& copies) { return QDir(copies).filePath(QStringLiteral("damaged")); }

enum class Copied { whole, broken, failed, cancelled };

// The file as SQLite sees it (with its WAL) into target, through a read
// connection of its own holding one read transaction, so the copy is one
// moment of the file while the till goes on writing.
// The errno of a write to the copy that failed (SQLite's own code when the
// system gave none) goes to `systemError`.
Copied backUp(const QString& file, const QString& target, int busyTimeoutMs, const std::atomic<bool>& stop,
              const std::function<void(double)>& progress = {}, bool flush = true, int* systemError = nullptr) {
    // Both outlive the try block: the copy's connection still holds its
    // error when a statement on it throws.
    std::unique_ptr<Db> source;
    std::unique_ptr<Db> dest;
    // SQLite's own verdict first (a full disk is SQLITE_FULL everywhere);
    // the system's number for the rest (EFBIG, EIO, ... as I/O errors).
    const auto keepError = [&](int rc) {
        if (!systemError) return;
        const int primary = rc & 0xff;
        *systemError = primary == SQLITE_FULL       ? ENOSPC
                       : primary == SQLITE_READONLY ? EROFS
                       : primary == SQLITE_PERM     ? EACCES
                       : primary == SQLITE_IOERR && dest ? sqlite3_system_errno(dest->raw())
                                                         : 0;
    };
    try {
        source = Db::open(file, Db::Options{.create = false, .readOnly = true, .busyTimeoutMs = busyTimeoutMs});
        try {
            dest = Db::open(target);
        } catch (const DbError&) {
            // The copy's file could not be made: the folder's own error.
            if (systemError) *systemError = QFileInfo(QFileInfo(target).absolutePath()).isWritable() ? 0 : EACCES;
            throw;
        }
        // The copy is a file of its own until it has passed its check: no
        // journal and no flush for each step; it is flushed once, whole.
        dest->exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF");
        source->exec("BEGIN");
        source->scalar("SELECT COUNT(*) FROM sqlite_master");
        sqlite3_backup* backup = sqlite3_backup_init(dest->raw(), "main", source->raw(), "main");
        if (!backup) return Copied::failed;
        // Another program's lock is waited for as long as an open would
        // wait, then the day's copy is given up.
        int waits = std::max(1, busyTimeoutMs / 20);
        int rc = SQLITE_OK;
        do {
            if (stop) break;
            rc = sqlite3_backup_step(backup, kPagesPerStep);
            if (progress && rc == SQLITE_OK) {
                const int total = sqlite3_backup_pagecount(backup);
                if (total > 0) progress(1.0 - static_cast<double>(sqlite3_backup_remaining(backup)) / total);
            }
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
                if (--waits <= 0) break;
                sqlite3_sleep(20);
            }
        } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
        const bool cancelled = stop.load();
        const int finished = sqlite3_backup_finish(backup);
        source->exec("COMMIT");
        if (cancelled) return Copied::cancelled;
        if (rc == SQLITE_DONE && finished == SQLITE_OK) {
            // One file on its own, openable read-only anywhere, on the disk
            // before it gets its name: the header is written once more with a
            // full flush (a temporary copy only gets the header).
            dest->exec(flush ? "PRAGMA synchronous=FULL; PRAGMA journal_mode=DELETE" : "PRAGMA journal_mode=DELETE");
            dest->setUserVersion(dest->userVersion());
            return Copied::whole;
        }
        const int primary = rc & 0xff;
        if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) return Copied::broken;
        keepError(finished != SQLITE_OK ? finished : rc);
        return Copied::failed;
    } catch (const DbError& e) {
        const int primary = e.code() & 0xff;
        if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) return Copied::broken;
        if (dest) keepError(e.code());
        return Copied::failed;
    }
}

enum class Verdict { ok, damaged, unknown, cancelled };

// SQLite's quick check of the copy, read back from the disk through a
// connection of its own.
Verdict check(const QString& copy, const std::atomic<bool>& stop, const std::function<void()>& alive = {}) {
    const StatementWatch watch{&stop, &alive};
    try {
        auto db = Db::open(copy, Db::Options{.create = false, .readOnly = false, .busyTimeoutMs = 0});
        stopWith(*db, watch);
        const auto rows = db->query("PRAGMA quick_check");
        return rows.size() == 1 && asText(rows.front().begin().value()) == "ok" ? Verdict::ok : Verdict::damaged;
    } catch (const DbError& e) {
        const int primary = e.code() & 0xff;
        if (primary == SQLITE_INTERRUPT || stop) return Verdict::cancelled;
        return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ? Verdict::damaged : Verdict::unknown;
    }
}

// A damaged copy is kept apart, under the day's name; only the newest such
// copy stays, since each holds the same damage as the file itself.
void keepApart(const QString& tmp, const QString& folder, const QString& name) {
    QDir dir(damagedIn(folder));
    if (!dir.mkpath(QStringLiteral("."))) {
        QFile::remove(tmp);
        return;
    }
    const QString target = dir.filePath(name);
    QFile::remove(target);
    if (!QFile::rename(tmp, target)) {
        QFile::remove(tmp);
        return;
    }
    AppFolders::keepPrivate(target);
    // The one just put apart stays, whatever its name says of the clock.
    for (const QString& other : copiesIn(dir.path()))
        if (other != target) QFile::remove(other);
}

OfflineDb::Snapshot copyInto(const QString& folder, const QString& file, const QString& name, int busyTimeoutMs) {
    QDir dir(folder);
    if (!dir.mkpath(QStringLiteral("."))) return OfflineDb::Snapshot::failed;
    const QString target = dir.filePath(name);
    if (QFileInfo::exists(target)) return OfflineDb::Snapshot::skipped; // the first copy of the day stays

    // The copy stands under its final name only once it is complete and whole.
    const QString tmp = target + QStringLiteral(".tmp");
    QFile::remove(tmp);
    const std::atomic<bool>& stop = worker().stop;
    const Copied copied = backUp(file, tmp, busyTimeoutMs, stop);
    if (copied == Copied::cancelled || copied == Copied::failed) {
        QFile::remove(tmp);
        return copied == Copied::cancelled ? OfflineDb::Snapshot::cancelled : OfflineDb::Snapshot::failed;
    }
    AppFolders::keepPrivate(tmp);
    const Verdict verdict = copied == Copied::broken ? Verdict::damaged : check(tmp, stop);
    switch (verdict) {
    case Verdict::ok: break;
    case Verdict::damaged: keepApart(tmp, folder, name); return OfflineDb::Snapshot::damaged;
    case Verdict::cancelled: QFile::remove(tmp); return OfflineDb::Snapshot::cancelled;
    case Verdict::unknown: QFile::remove(tmp); return OfflineDb::Snapshot::failed;
    }
    // Made after every copy already there, whatever the clock says; the
    // record stands before the copy takes its name.
    std::vector<Retention::Copy> copies = surveyCopies(folder);
    const Retention::Made made{Retention::nextNumber(copies), Retention::modifiedMs(tmp)};
    Retention::writeRecord(target, made);
    if (!QFile::rename(tmp, target)) {
        QFile::remove(tmp);
        QFile::remove(Retention::recordOf(target));
        return OfflineDb::Snapshot::failed;
    }

    copies.push_back({target, true, made});
    for (const QString& old : Retention::surplus(copies, OfflineDb::kSnapshotsKept, target)) removeCopy(old);
    return OfflineDb::Snapshot::copied;
}

} // namespace

OfflineDb::Snapshot OfflineDb::checkedCopy(const QString& file, const QString& target, int busyTimeoutMs,
                                           const std::atomic<bool>& stop, const std::function<void(double)>& progress,
                                           bool temporary, int* systemError) {
    try {
        QFile::remove(target);
        const Copied copied = backUp(file, target, busyTimeoutMs, stop, progress, !temporary, systemError);
        Snapshot result = Snapshot::failed;
        if (copied == Copied::cancelled) {
            result = Snapshot::cancelled;
        } else if (copied == Copied::broken) {
            result = Snapshot::damaged;
        } else if (copied == Copied::whole) {
            AppFolders::keepPrivate(target);
            // The check reads the whole copy: progress stays at the end of
            // the copy, repeated, so a waiting screen knows the work goes on.
            const std::function<void()> alive = [&progress] {
                if (progress) progress(1.0);
            };
            switch (check(target, stop, alive)) {
            case Verdict::ok: return Snapshot::copied;
            case Verdict::damaged: result = Snapshot::damaged; break;
            case Verdict::cancelled: result = Snapshot::cancelled; break;
            case Verdict::unknown: result = Snapshot::failed; break;
            }
        }
        QFile::remove(target);
        return result;
    } catch (...) {
        QFile::remove(target);
        return Snapshot::failed;
    }
}

QString OfflineDb::snapshotDir(const QString& folder) { return QDir(folder).filePath(QStringLiteral("auto_backups")); }

QString OfflineDb::damagedSnapshotDir(const QString& folder) { return damagedIn(snapshotDir(folder)); }

OfflineDb::Snapshot OfflineDb::dailySnapshot(const QString& dataDir, const QString& databasePath) {
    try {
        if (!QFileInfo::exists(databasePath)) return Snapshot::skipped;
        const QString name = QStringLiteral("tillora-") + qstr(today()) + QStringLiteral(".db");
        return copyInto(snapshotDir(dataDir), databasePath, name, busyTimeout());
    } catch (...) {
        // A daily copy never stops the program.
        return Snapshot::failed;
    }
}

OfflineDb::Snapshot OfflineDb::copyTo(const QString& folder, const QString& file, const QString& name) {
    try {
        return copyInto(folder, file, name, busyTimeout());
    } catch (...) {
        return Snapshot::failed;
    }
}

void OfflineDb::startDailySnapshot(std::function<void(Snapshot)> done) {
    Worker& w = worker();
    if (w.running || !handle()) return;
    // A database without a pharmacy (the first start, before the set-up) is
    // no copy: taken under the day's name it would stand for the whole day,
    // and restoring it would bring back nothing. The set-up asks again.
    if (!asInt(handle()->scalar("SELECT EXISTS (SELECT 1 FROM businesses)"))) return;
    w.join(); // a copy that ended earlier
    // Everything the worker needs is read here, on the calling thread: the
    // clock and the paths belong to it.
    const QString folder = snapshotDir(dataDir());
    const QString file = databasePath();
    const QString name = QStringLiteral("tillora-") + qstr(today()) + QStringLiteral(".db");
    const int timeout = busyTimeout();
    w.stop = false;
    w.running = true;
    w.thread = std::thread([folder, file, name, timeout, done = std::move(done)] {
        Snapshot result = Snapshot::failed;
        try {
            result = copyInto(folder, file, name, timeout);
        } catch (...) {
        }
        if (done) {
            try {
                done(result);
            } catch (...) {
            }
        }
        worker().running = false;
    });
}

void OfflineDb::waitForDailySnapshot() { worker().join(); }

void OfflineDb::stopDailySnapshot() {
    Worker& w = worker();
    if (!w.thread.joinable()) return;
    w.stop = true;
    w.join();
    w.stop = false;
}

QStringList OfflineDb::snapshots() {
    const QString support = AppFolders::appSupport();
    if (support.isEmpty()) return {};
    const QString folder = snapshotDir(support);
    if (!QDir(folder).exists()) return {};
    return copiesIn(folder);
}

std::optional<QString> OfflineDb::damagedSnapshot() {
    const QString data = dataDir();
    if (data.isEmpty()) return std::nullopt;
    QString damaged;
    for (const QString& path : copiesIn(damagedSnapshotDir(data)))
        if (datedName().match(QFileInfo(path).fileName()).hasMatch()) {
            damaged = path;
            break;
        }
    if (damaged.isEmpty()) return std::nullopt;
    // A good copy of the same day or later (after a restore) settles it.
    const QString day = QFileInfo(damaged).fileName();
    for (const QString& path : copiesIn(snapshotDir(data))) {
        const QString name = QFileInfo(path).fileName();
        if (datedName().match(name).hasMatch() && name >= day) return std::nullopt;
    }
    return damaged;
}

} // namespace tillora
