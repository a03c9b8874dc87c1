#include "store/disk_errors.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>
#include <cerrno>

namespace tillora {

namespace {

QString quoted(const QString& path) { return QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(path)); }

// The nearest folder of `path` (itself included) that exists; empty when none.
QString nearestExisting(const QString& path) {
    QString probe = QFileInfo(path).absoluteFilePath();
    for (;;) {
        if (QFileInfo::exists(probe)) return probe;
        const QString up = QFileInfo(probe).absolutePath();
        if (up == probe) return {};
        probe = up;
    }
}

} // namespace

SystemError SystemError::now(const QString& fallback) {
    const int code = errno;
    SystemError e;
    e.code = code;
    e.text = code != 0 ? qt_error_string(code) : fallback.trimmed();
    return e;
}

QString DiskErrors::size(int64_t bytes) {
    const double b = static_cast<double>(std::max<int64_t>(0, bytes));
    if (b < 1024.0 * 1024.0) return QString::number(static_cast<int64_t>((b + 1023.0) / 1024.0)) + QStringLiteral(" KB");
    if (b < 1024.0 * 1024.0 * 1024.0) return QString::number(b / 1024.0 / 1024.0, 'f', 1) + QStringLiteral(" MB");
    return QString::number(b / 1024.0 / 1024.0 / 1024.0, 'f', 2) + QStringLiteral(" GB");
}

int64_t DiskErrors::freeBytes(const QString& path) {
    const QString existing = nearestExisting(path);
    if (existing.isEmpty()) return -1;
    const QStorageInfo disk(existing);
    if (!disk.isValid() || !disk.isReady()) return -1;
    return disk.bytesAvailable();
}

DiskErrors::Described DiskErrors::writeFailure(const QString& folder, const SystemError& error, int64_t needed, bool atMost) {
    // The system's words always go with the cause; never a bare "Success".
    const QString why = error.text.trimmed().isEmpty() ? QStringLiteral("no reason given by the system") : error.text.trimmed();
    const QString where = quoted(folder);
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

QString DiskErrors::folderNotMade(const QString& folder) {
    const QString existing = nearestExisting(folder);
    if (existing.isEmpty()) return QStringLiteral("its drive is not there");
    const QFileInfo info(existing);
    if (!info.isDir()) return QStringLiteral("the file %1 stands in its way").arg(quoted(existing));
    // The first missing folder tried once more, for the system's own reason.
    const QString next = QDir(existing).relativeFilePath(QFileInfo(folder).absoluteFilePath()).section(QLatin1Char('/'), 0, 0);
    errno = 0;
    if (QDir(existing).mkdir(next)) {
        QDir(existing).rmdir(next); // made now after all: the caller tries again later
        return QStringLiteral("the system refused it for a moment");
    }
    const SystemError error = SystemError::now();
    const QString why = error.text.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(error.text);
    if (error.code == EACCES || error.code == EROFS || error.code == EPERM)
        return QStringLiteral("the folder %1 is read-only%2").arg(quoted(existing), why);
    return QStringLiteral("the folder %1 refused it%2").arg(quoted(existing), why);
}

} // namespace tillora
