/*
 * Turns failed disk and database writes into words a user can act on: the cause, the folder, the
 * system's own reason and, for a full drive, the free space. File failures go from
 * SystemError::now, which captures errno, into writeFailure, which sorts the code into a cause.
 * Database failures go through databaseRefusal, which weighs SQLite's code together with the
 * system's errno and borrows writeFailure's sentence for a full drive. That errno is kept per
 * thread, so it has to be noted on the thread that later reads it; DbWriter::write carries it
 * across from the writer's thread.
 */
#include "store/disk_errors.h"

#include "store/helpers.h"
#include "store/translatable.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>

namespace tillora {

namespace {


// The nearest folder of `path` (itself included) that exists; empty when none.
QString nearestExisting(const QString& path) {
    QString probe = QFileInfo(path).absoluteFilePath();
    for (;;) {
        if (QFileInfo::exists(probe)) return probe;
        const QString up = QFileInfo(probe).absolutePath();
        // A root is its own parent, so an unchanged path means the climb is over and not even the
        // drive exists.
        if (up == probe) return {};
        probe = up;
    }
}

} // namespace

// Call it directly after the failing call, since any later system call may overwrite errno. The
// fallback is used only when errno is 0.
SystemError SystemError::now(const QString& fallback) {
    const int code = errno;
    SystemError e;
    e.code = code;
    e.text = code != 0 ? qt_error_string(code) : fallback.trimmed();
    return e;
}

// Kilobytes are rounded up so that a small file never shows as 0 KB: 1 byte gives (1 + 1023) /
// 1024 = 1 KB. Negative sizes count as 0.
QString DiskErrors::size(int64_t bytes) {
    const double b = static_cast<double>(std::max<int64_t>(0, bytes));
    if (b < 1024.0 * 1024.0) return QString::number(static_cast<int64_t>((b + 1023.0) / 1024.0)) + QStringLiteral(" KB");
    if (b < 1024.0 * 1024.0 * 1024.0) return QString::number(b / 1024.0 / 1024.0, 'f', 1) + QStringLiteral(" MB");
    return QString::number(b / 1024.0 / 1024.0 / 1024.0, 'f', 2) + QStringLiteral(" GB");
}

// Returns -1 when the space can't be told, which writeFailure checks before naming a figure. The
// folder itself may not exist yet, so the nearest existing one stands for its drive.
int64_t DiskErrors::freeBytes(const QString& path) {
    const QString existing = nearestExisting(path);
    if (existing.isEmpty()) return -1;
    const QStorageInfo disk(existing);
    if (!disk.isValid() || !disk.isReady()) return -1;
    return disk.bytesAvailable();
}

// The sentences start in lower case and end with a full stop, because they are set into a longer
// one, as databaseRefusal does. A `needed` of 0 leaves the required amount out.
DiskErrors::Described DiskErrors::writeFailure(const QString& folder, const SystemError& error, int64_t needed, bool atMost) {
    // The system's words always go with the cause; never a bare "Success".
    const QString why = error.text.trimmed().isEmpty() ? QStringLiteral("no reason given by the system") : error.text.trimmed();
    const QString where = quotedPath(folder);
    const int code = error.code;
    const bool full = code == ENOSPC
#ifdef EDQUOT
                      || code == EDQUOT
#endif
        ;
    if (full) {
        const int64_t free = freeBytes(folder);
        QString words = QStringLiteral("the drive of %1 is full (%2)").arg(where, why);
        const QString need = (atMost ? QStringLiteral("up to %1 needed") : QStringLiteral("about %1 needed")).arg(size(needed));
        // With 300 MB free and 2 GB needed this adds ": 300.0 MB free, about 2.00 GB needed".
        if (free >= 0 && needed > 0)
            words += QStringLiteral(": %1 free, %2").arg(size(free), need);
        else if (free >= 0)
            words += QStringLiteral(": %1 free").arg(size(free));
        else if (needed > 0)
            words += QStringLiteral(": ") + need;
        return {Cause::full, words + QLatin1Char('.')};
    }
    if (code == EFBIG)
        return {Cause::tooLarge,
                QStringLiteral("the file is too large for the drive of %1 (%2); a drive formatted as FAT32 takes files "
                               "of at most 4 GB.")
                    .arg(where, why)};
    if (code == EROFS || code == EACCES || code == EPERM)
        return {Cause::readOnly, QStringLiteral("the folder %1 is read-only (%2).").arg(where, why)};
    const bool gone = code == ENOENT || code == ENOTDIR || code == ENODEV || code == ENXIO
#ifdef ESTALE
                      || code == ESTALE
#endif
        ;
    if (gone) return {Cause::missing, QStringLiteral("the folder %1 is no longer there (%2).").arg(where, why)};
    return {Cause::other, QStringLiteral("%1 could not be written (%2).").arg(where, why)};
}

// Returns a fragment without a full stop. For /data/shop/backups where only /data exists, the
// folder tried again is "shop".
QString DiskErrors::folderNotMade(const QString& folder) {
    const QString existing = nearestExisting(folder);
    if (existing.isEmpty()) return QStringLiteral("its drive is not there");
    const QFileInfo info(existing);
    if (!info.isDir()) return QStringLiteral("the file %1 stands in its way").arg(quotedPath(existing));
    // The first missing folder tried once more, for the system's own reason.
    const QString next = QDir(existing).relativeFilePath(QFileInfo(folder).absoluteFilePath()).section(QLatin1Char('/'), 0, 0);
    // Cleared first, so that an older failure's code can't pass for the reason of this one.
    errno = 0;
    if (QDir(existing).mkdir(next)) {
        QDir(existing).rmdir(next); // made now after all: the caller tries again later
        return QStringLiteral("the system refused it for a moment");
    }
    const SystemError error = SystemError::now();
    const QString why = error.text.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(error.text);
    if (error.code == EACCES || error.code == EROFS || error.code == EPERM)
        return QStringLiteral("the folder %1 is read-only%2").arg(quotedPath(existing), why);
    return QStringLiteral("the folder %1 refused it%2").arg(quotedPath(existing), why);
}

namespace {
// One value per thread: a failure on one thread doesn't change the reason another is about to
// report.
thread_local int databaseErrno = 0;
} // namespace

void DiskErrors::noteDatabaseErrno(int systemErrno) { databaseErrno = systemErrno; }

int DiskErrors::lastDatabaseErrno() { return databaseErrno; }

// Returns nothing when the failure is not about space or write permission, leaving the wording to
// the caller.
std::optional<QString> DiskErrors::databaseRefusal(int sqliteCode, int systemErrno, const QString& sqliteWords,
                                                   const QString& folder) {
    // Extended codes carry the primary one in their low byte: SQLITE_IOERR_WRITE is 778, and 778 &
    // 0xff is 10, SQLITE_IOERR.
    const int primary = sqliteCode & 0xff;
    // SQLite keeps the system's error for the failures of its file layer
    // only; for any other code it would be an older failure's.
    if (primary != SQLITE_IOERR && primary != SQLITE_CANTOPEN) systemErrno = 0;
    const bool full = systemErrno == ENOSPC ||
#ifdef EDQUOT
                      systemErrno == EDQUOT ||
#endif
                      primary == SQLITE_FULL;
    // SQLITE_READONLY alone doesn't tell a read-only disk from a read-only file, so the volume is
    // asked, and only for that code.
    const bool roDisk = systemErrno == EROFS || (primary == SQLITE_READONLY && [&] {
                            const QString existing = nearestExisting(folder);
                            const QStorageInfo disk(existing);
                            return !existing.isEmpty() && disk.isValid() && disk.isReadOnly();
                        }());
    const bool closed = systemErrno == EACCES || systemErrno == EPERM || primary == SQLITE_PERM;
    if (!full && !roDisk && !closed && primary != SQLITE_READONLY) return std::nullopt;
    // SQLite's words, then the system's when they add to them.
    QString why = sqliteWords.trimmed();
    if (systemErrno != 0) {
        const QString system = qt_error_string(systemErrno);
        if (!system.isEmpty() && !why.contains(system, Qt::CaseInsensitive))
            why += (why.isEmpty() ? QString() : QStringLiteral("; ")) + system;
    }
    const QString where = quotedPath(folder);
    if (full) {
        // In the system's words with the free space, as a backup says it:
        // SQLite's own "database or disk is full" names neither (its
        // system error is 0 for a full disk).
        const int code = systemErrno != 0 ? systemErrno : ENOSPC;
        const Described drive = writeFailure(folder, SystemError{code, qt_error_string(code)}, 0);
        return tlFill(TLT("Nothing was saved: %1 Free some space on that drive, then try again."), {drive.words});
    }
    if (roDisk)
        return QStringLiteral("The disk that holds %1 is read-only, so nothing was saved (%2). A disk that finds errors "
                              "makes itself read-only: check it, then start the computer again.")
            .arg(where, why);
    if (closed)
        return QStringLiteral("This user of the computer may not write to the data folder %1, so nothing was saved (%2). "
                              "Give this user the right to change it and the files in it.")
            .arg(where, why);
    // Reached only for SQLITE_READONLY on a volume not reported as read-only, which leaves the
    // file or folder itself.
    return QStringLiteral("The database file or the data folder %1 is read-only, so nothing was saved (%2). Clear "
                          "\"Read-only\" on the folder and its files.")
        .arg(where, why);
}

} // namespace tillora
