#include "store/backup_job.h"

#include "platform/app_folders.h"
#include "platform/file_sync.h"
#include "store/disk_errors.h"
#include "store/heartbeat.h"
#include "store/helpers.h"
#include "store/offline_db.h"
#include "store/translatable.h"

#include <QDateTime>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>

namespace tillora {

namespace {

const QLatin1String kCopyPrefix("backup-copy-");
const QLatin1String kPart(".part");

UserError failed(const QString& why) { return UserError(tlFill(TLT("The backup could not be made: %1"), {why})); }


// What the owner can do about a backup folder the disk refused.
QString folderAdvice(DiskErrors::Cause cause) {
    switch (cause) {
    case DiskErrors::Cause::full: return QStringLiteral(" Free some space there or choose another folder.");
    case DiskErrors::Cause::tooLarge:
    case DiskErrors::Cause::readOnly: return QStringLiteral(" Choose another folder.");
    case DiskErrors::Cause::missing: return QStringLiteral(" Is the drive plugged in?");
    case DiskErrors::Cause::other: break;
    }
    return {};
}

// The backup folder refused a step: the cause, the system's words, the advice.
UserError folderRefused(const QString& folder, const SystemError& error, int64_t needed = 0) {
    const DiskErrors::Described why = DiskErrors::writeFailure(folder, error, needed, true);
    return failed(why.words + folderAdvice(why.cause));
}

// The leftovers of a killed run, by name: nothing else ever matches.
const QRegularExpression& copyLeftover() {
    static const QRegularExpression re(QStringLiteral("^backup-copy-\\d+\\.db(-journal)?$"));
    return re;
}
const QRegularExpression& archiveLeftover() {
    static const QRegularExpression re(
        QStringLiteral("^Tillora-Backup-\\d{4}-\\d{2}-\\d{2}-\\d{4}(-close)?(-\\d+)?\\.zip\\.part(\\.writing|\\.[A-Za-z0-9]{6})?$"));
    return re;
}

void removeMatching(const QString& folder, const QRegularExpression& names) {
    if (folder.isEmpty()) return;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        // A folder of that name, or a link to one, is listed as a folder: not ours.
        if (info.isDir() || !names.match(info.fileName()).hasMatch()) continue;
        QFile::remove(info.filePath()); // a link goes as a link; what it points to stays
    }
}

// Removes a file when the run ends, whichever way it ends.
struct RemoveOnExit {
    QString path;
    ~RemoveOnExit() {
        if (!path.isEmpty()) {
            QFile::remove(path);
            QFile::remove(path + QStringLiteral("-journal"));
        }
    }
};

// The first free archive name for the stamp: a good archive is never replaced.
QString freeName(const QDir& folder, const QString& stamp) {
    const QString base = QLatin1String(BackupJob::kPrefix) + stamp;
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? base + QStringLiteral(".zip") : base + QStringLiteral("-%1.zip").arg(n);
        if (!QFileInfo::exists(folder.filePath(name)) && !QFileInfo::exists(folder.filePath(name + kPart)))
            return folder.filePath(name);
    }
}

// The archives of a folder as the rotation ranks them: the recorded making,
// else the database entry's time, else the file's; checked by a look at the
// directory and the database's first bytes.
std::vector<Retention::Copy> surveyArchives(const QString& folder, std::optional<bool> atClose = std::nullopt) {
    std::vector<Retention::Copy> copies;
    for (const QString& path : BackupJob::archivesIn(folder)) {
        if (atClose && BackupJob::madeAtClose(path) != *atClose) continue;
        const BackupArchive::ArchiveLook seen = BackupArchive::look(path);
        Retention::Copy c{path, seen.good, seen.made.value_or(Retention::Made{})};
        if (!seen.made) c.made.atMs = seen.databaseTimeMs > 0 ? seen.databaseTimeMs : Retention::modifiedMs(path);
        copies.push_back(c);
    }
    return copies;
}

} // namespace

BackupJob::Result BackupJob::run(const Request& request, const std::atomic<bool>& stop,
                                 const std::function<void(double)>& progress) {
    // Called from this thread and from heartbeats of long steps: one at a
    // time, and never backwards.
    std::mutex reporting;
    double shown = 0;
    const auto report = [&](double share) {
        if (!progress) return;
        std::lock_guard lock(reporting);
        shown = std::max(shown, std::clamp(share, 0.0, 1.0));
        progress(shown);
    };
    const auto beat = [&] { report(0); };
    const auto checkStop = [&] {
        if (stop) throw failed(QStringLiteral("cancelled."));
    };
    if (!QFileInfo(request.databasePath).isFile()) throw failed(QStringLiteral("there is no database file."));
    QDir folder(request.folder);
    if (request.folder.isEmpty()) throw failed(QStringLiteral("no backup folder is set."));
    if (!folder.mkpath(QStringLiteral(".")))
        throw failed(QStringLiteral("the folder %1 cannot be created: %2. Is the drive plugged in?")
                         .arg(quotedPath(request.folder), DiskErrors::folderNotMade(request.folder)));
    removeLeftovers(request.dataDir, request.folder);
    report(0);

    // 1. One moment of the database, copied through a connection of its own
    //    and checked; patient data, so it lives in the private data folder
    //    and goes on every path.
    RemoveOnExit copy{QDir(request.dataDir)
                          .filePath(kCopyPrefix + QString::number(QDateTime::currentMSecsSinceEpoch() * 1000) +
                                    QStringLiteral(".db"))};
    // The copy's quick check reports nothing while it reads: the heartbeat
    // keeps the progress coming.
    OfflineDb::Snapshot copied = OfflineDb::Snapshot::failed;
    int copyError = 0;
    withHeartbeat(
        [&] {
            const FileSync::QuietDisk quiet;
            copied = OfflineDb::checkedCopy(request.databasePath, copy.path, request.busyTimeoutMs, stop,
                                            [&](double d) { report(0.35 * d); }, true, &copyError);
        },
        beat);
    switch (copied) {
    case OfflineDb::Snapshot::copied: break;
    case OfflineDb::Snapshot::cancelled: throw failed(QStringLiteral("cancelled."));
    case OfflineDb::Snapshot::damaged:
        throw failed(QStringLiteral("the database failed its check. Restore a daily copy or call for help."));
    default: {
        if (copyError == 0) throw failed(QStringLiteral("the database could not be copied (it may be busy; try again)."));
        // The copy is about as large as the database with its WAL.
        const int64_t needed = QFileInfo(request.databasePath).size() +
                               std::max<qint64>(0, QFileInfo(request.databasePath + QStringLiteral("-wal")).size());
        const DiskErrors::Described why =
            DiskErrors::writeFailure(request.dataDir, SystemError{copyError, qt_error_string(copyError)}, needed);
        const QString advice = why.cause == DiskErrors::Cause::full ? QStringLiteral(" Free some space on that drive, then try again.")
                                                                    : QString();
        throw failed(QStringLiteral("the database could not be copied into its data folder: ") + why.words + advice);
    }
    }
    checkStop();

    // The copy's digest tells a close with nothing new from one to keep.
    Result result;
    {
        QFile copied(copy.path);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (!copied.open(QIODevice::ReadOnly) || !hash.addData(&copied))
            throw failed(QStringLiteral("the database copy could not be read back."));
        result.digest = hash.result();
    }
    if (!request.unchangedSince.isEmpty() && result.digest == request.unchangedSince) {
        result.unchanged = true;
        return result;
    }
    checkStop();

    // 2. The archive under ".part", entries streamed from the disk.
    std::vector<ArchiveSource> sources{{QLatin1String(BackupArchive::kDatabaseEntry), copy.path}};
    const auto uploads = BackupArchive::uploadSources(QDir(request.dataDir).filePath(QStringLiteral("uploads")), &result.leftOut);
    sources.insert(sources.end(), uploads.begin(), uploads.end());
    const QString target = freeName(folder, request.atClose ? request.stamp + QStringLiteral("-close") : request.stamp);
    RemoveOnExit part{target + kPart};
    try {
        // libzip weighs its progress by entries, not bytes: the large
        // database entry alone would leave seconds without a report.
        withHeartbeat(
            [&] {
                const FileSync::QuietDisk quiet;
                // Made after every archive already there, whatever the clock says.
                const Retention::Made made{Retention::nextNumber(surveyArchives(request.folder)),
                                           static_cast<int64_t>(request.mtime) * 1000};
                BackupArchive::write(
                    part.path, sources, request.mtime,
                    [&](double d) {
                        report(0.35 + 0.5 * d);
                        return stop.load();
                    },
                    made);
            },
            beat);
    } catch (const ArchiveWriteError& e) {
        if (stop) throw failed(QStringLiteral("cancelled."));
        throw failed(e.described.words + folderAdvice(e.described.cause));
    } catch (const ArchiveError& e) {
        if (stop) throw failed(QStringLiteral("cancelled."));
        throw UserError(e.message());
    }
    checkStop();

    // 3. Read back from the disk: every entry there, the database entry
    //    unpacking to exactly the copy's bytes, compared byte for byte.
    try {
        const FileSync::QuietDisk quiet;
        ArchiveReader reader(part.path);
        if (reader.entries().size() != sources.size()) throw failed(QStringLiteral("the written archive is incomplete."));
        const ArchiveReader::Entry* db = reader.find(QLatin1String(BackupArchive::kDatabaseEntry));
        if (!db) throw failed(QStringLiteral("the written archive is incomplete."));
        QFile original(copy.path);
        if (!original.open(QIODevice::ReadOnly) || original.size() != db->size)
            throw failed(QStringLiteral("the written archive does not match the database."));
        QByteArray expected;
        reader.read(
            *db,
            [&](const char* data, int64_t n) {
                expected.resize(static_cast<qsizetype>(n));
                if (original.read(expected.data(), n) != n || std::memcmp(expected.constData(), data, static_cast<size_t>(n)) != 0)
                    throw failed(QStringLiteral("the written archive does not match the database."));
            },
            [&](int64_t got) {
                report(0.85 + 0.13 * (db->size > 0 ? static_cast<double>(got) / static_cast<double>(db->size) : 1.0));
                return stop.load();
            });
    } catch (const ArchiveError& e) {
        throw failed(stop ? QStringLiteral("cancelled.") : e.message());
    }
    checkStop();

    // 4. On the disk before it gets its name; the name itself on the disk too.
    AppFolders::keepPrivate(part.path);
    bool flushed = false;
    SystemError flushError;
    withHeartbeat(
        [&] {
            const FileSync::QuietDisk quiet;
            errno = 0;
            flushed = FileSync::file(part.path);
            if (!flushed) flushError = SystemError::now();
        },
        beat);
    // A drive that delays its writes may say it is full only now.
    if (!flushed) {
        if (flushError.known()) throw folderRefused(request.folder, flushError, QFileInfo(part.path).size());
        throw failed(QStringLiteral("the archive could not be flushed to the disk."));
    }
    errno = 0;
    if (!FileSync::replace(part.path, target)) {
        const SystemError error = SystemError::now();
        if (error.known()) throw folderRefused(request.folder, error);
        throw failed(QStringLiteral("the archive could not be named %1.").arg(quotedPath(target)));
    }
    part.path.clear();
    FileSync::folder(folder.absolutePath());
    report(1);
    result.archive = target;
    return result;
}

QStringList BackupJob::archivesIn(const QString& folder) {
    QStringList out;
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists()) return out;
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        if (!info.isFile() || info.isSymLink()) continue;
        if (info.fileName().startsWith(QLatin1String(kPrefix)) && info.filePath().endsWith(QLatin1String(".zip")))
            out << info.filePath();
    }
    std::sort(out.begin(), out.end(), std::greater<QString>());
    return out;
}

bool BackupJob::madeAtClose(const QString& path) {
    static const QRegularExpression closeName(QStringLiteral("-close(-\\d+)?\\.zip$"));
    return closeName.match(QFileInfo(path).fileName()).hasMatch();
}

QStringList BackupJob::prune(const QString& folder, int keep, const QString& justWritten, bool atClose) {
    QStringList stuck;
    for (const QString& path : Retention::surplus(surveyArchives(folder, atClose), keep, justWritten))
        if (!QFile::remove(path)) stuck << path;
    return stuck;
}

void BackupJob::removeLeftovers(const QString& dataDir, const QString& folder) {
    removeMatching(dataDir, copyLeftover());
    removeMatching(folder, archiveLeftover());
}

} // namespace tillora
