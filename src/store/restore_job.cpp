#include "store/restore_job.h"

#include "platform/app_folders.h"
#include "platform/file_sync.h"
#include "store/db.h"
#include "store/disk_errors.h"
#include "store/errors.h"
#include "store/formats.h"
#include "store/heartbeat.h"
#include "store/helpers.h"
#include "store/json.h"
#include "store/offline_db.h"
#include "store/pharmacy_logic.h"
#include "store/restore_journal.h"
#include "store/retention.h"
#include "store/schema.h"
#include "store/translatable.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLockFile>

#include <sqlite3.h>
#include <zip.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tillora {

namespace {

const QLatin1String kStagingPrefix(RestoreJournal::kStagingPrefix);
const QLatin1String kSafetyPrefix(RestoreJournal::kSafetyPrefix);
const QLatin1String kSafetyDbName(RestoreJournal::kSafetyDatabase);
// The first 16 bytes of every SQLite database.
const QByteArray kDatabaseHeader("SQLite format 3\0", 16);
const QLatin1String kLockName("restore.lock");
const QLatin1String kUploads(RestoreJournal::kUploads);

UserError notTillora() { return UserError(QStringLiteral("That file is not a Tillora backup.")); }
UserError damagedDb(const QString& why) {
    return UserError(tlFill(TLT("The backup's database is damaged (%1), so it was not restored. Choose another backup."), {why}));
}
UserError newer() {
    return UserError(QStringLiteral("This backup was made by a newer version of Tillora. Update Tillora on this "
                                    "computer, then restore it."));
}
UserError notRestored(const QString& why) {
    return UserError(tlFill(TLT("The backup was not restored: %1 Nothing on this computer was changed."), {why}));
}

// Why the restore lock could not be taken, when another copy of the program
// does not hold it: the data folder takes no new file (read-only, full, or
// gone), in words with the system's own reason. None when another copy holds
// it. The folder is asked first whatever the lock said: a lock a killed
// restore left in a folder that has since become read-only cannot be taken
// over, and reads as held just as a live one does, yet waiting for "another
// window" would never help.
std::optional<DiskErrors::Described> lockNotMade(const QLockFile& lock, const QString& dataDir) {
    QFile probe(QDir(dataDir).filePath(QStringLiteral(".tillora-write-check")));
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return DiskErrors::writeFailure(dataDir, SystemError::now(probe.errorString()), 0);
    probe.close();
    probe.remove();
    if (lock.error() == QLockFile::LockFailedError) return std::nullopt;
    // The folder takes files, so the lock itself was refused.
    return DiskErrors::Described{DiskErrors::Cause::other,
                                 QStringLiteral("the lock file \"%1\" could not be made.")
                                     .arg(QDir::toNativeSeparators(lock.fileName()))};
}

// A start that cannot take the restore lock in a folder it cannot write.
DataOutOfReach folderRefused(const DiskErrors::Described& why) {
    const QString advice = why.cause == DiskErrors::Cause::full
                               ? QStringLiteral("Free some space on that drive, then start Tillora again.")
                               : QStringLiteral("Make the folder and its drive writable again (a USB drive or memory "
                                                "card may have a lock switch), then start Tillora again.");
    return DataOutOfReach(tlFill(TLT("Tillora cannot write to its data folder: %1 %2"), {why.words, advice}));
}

QString restoreStamp() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")); }

QString makeStaging(const QString& dataDir) {
    if (dataDir.isEmpty()) throw UserError(TLT("The data folder is not known."));
    const QString folder = QDir(dataDir).filePath(kStagingPrefix + restoreStamp());
    if (!QDir().mkpath(folder))
        throw UserError(tlFill(TLT("The folder %1 cannot be created."), {QDir::toNativeSeparators(folder)}));
    AppFolders::keepPrivate(folder);
    return folder;
}

void removeSidecars(const QString& path) {
    for (const char* end : {"-wal", "-shm", "-journal"}) QFile::remove(path + QLatin1String(end));
}

// Copies a file in pieces; false on any failure (the target removed).
bool copyFile(const QString& from, const QString& to, const std::atomic<bool>* stop = nullptr,
              const std::function<void(double)>& progress = {}) {
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
    const qint64 size = std::max<qint64>(1, in.size());
    QByteArray buf(1 << 20, Qt::Uninitialized);
    qint64 done = 0;
    bool ok = true;
    for (;;) {
        if (stop && *stop) {
            ok = false;
            break;
        }
        const qint64 n = in.read(buf.data(), buf.size());
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        if (out.write(buf.constData(), n) != n) {
            ok = false;
            break;
        }
        done += n;
        if (progress) progress(static_cast<double>(done) / static_cast<double>(size));
    }
    ok = ok && out.flush();
    out.close();
    ok = ok && FileSync::file(to);
    if (!ok) QFile::remove(to);
    return ok;
}

// Every file and folder under `root`, and `root`, forced to the disk.
bool syncTree(const QString& root) {
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink()) continue; // its name is in its folder, synced below
        if (info.isDir() ? !FileSync::folder(info.filePath()) : info.isFile() && !FileSync::file(info.filePath()))
            return false;
    }
    return FileSync::folder(root);
}

// The attached files of the live folder that the backup does not hold, with
// their folders, copied into the staged folder, so the new "uploads" holds
// the backup's files and these; links are copied as links. The backup's file
// wins where both have one. A file of one where the other has a folder is
// refused, before anything of the live data changed.
void carryOver(const QString& live, const QString& staged) {
    QDirIterator it(live, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir liveDir(live);
    while (it.hasNext()) {
        it.next();
        const QFileInfo from = it.fileInfo();
        const QString rel = liveDir.relativeFilePath(from.filePath());
        const QString to = QDir(staged).filePath(rel);
        const QFileInfo there(to);
        const bool taken = there.exists() || there.isSymLink();
        if (from.isSymLink()) {
            if (!taken && !QFile::link(from.symLinkTarget(), to))
                throw notRestored(QStringLiteral("the attached file %1 could not be kept.").arg(rel));
        } else if (from.isDir()) {
            if (taken && !there.isDir())
                throw notRestored(QStringLiteral("a folder stands where an attached file goes (%1).").arg(rel));
            if (!QDir().mkpath(to)) throw notRestored(QStringLiteral("the attached files could not be staged."));
        } else if (from.isFile()) {
            if (there.isDir())
                throw notRestored(QStringLiteral("a file stands where the backup has a folder (%1).").arg(rel));
            if (taken) continue;
            // A file of the backup standing where this file's folder goes.
            if (!QDir().mkpath(QFileInfo(to).absolutePath()))
                throw notRestored(QStringLiteral("a folder stands where an attached file goes (%1).")
                                      .arg(QFileInfo(rel).path()));
            RestoreJournal::probe("carry over");
            if (!copyFile(from.filePath(), to))
                throw notRestored(QStringLiteral("the attached file %1 could not be kept (is the disk full?).").arg(rel));
        }
        // Anything else (a pipe, a device) is no attached file; it stays with the safety copy.
    }
}

// "Restored from <file>, made <date>" in the activity log of the staged
// database, for every business it holds: written before the database takes
// the live one's place, it arrives with it, once, and never in the old one.
void recordRestore(const RestoreJob::Staged& staged) {
    const QString source = staged.source.isEmpty() ? QFileInfo(staged.database).fileName() : staged.source;
    QString action = QStringLiteral("Restored from %1").arg(source);
    if (staged.made.isValid())
        action += QStringLiteral(", made ") + shownDate(staged.made);
    try {
        auto db = Db::open(staged.database, Db::Options{.create = false, .readOnly = false, .busyTimeoutMs = 2000});
        Db::Transaction tx(*db);
        for (const Json& row : db->query("SELECT id FROM businesses ORDER BY id"))
            auditRecord(*db, action, asInt(row["id"]), QString(), 0, staged.by);
        tx.commit();
    } catch (const DbError& e) {
        throw notRestored(QStringLiteral("the restore could not be recorded in the backup's activity log (%1).")
                              .arg(QString::fromUtf8(e.what())));
    }
    removeSidecars(staged.database);
}

// When the backup archive was made: the time its database entry records,
// else the archive file's own.
QDateTime archiveMade(const QString& archive) {
    int error = 0;
    if (zip_t* zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error)) {
        zip_stat_t st;
        zip_stat_init(&st);
        const bool found = zip_stat(zip, BackupArchive::kDatabaseEntry, 0, &st) == 0 && (st.valid & ZIP_STAT_MTIME);
        zip_discard(zip);
        if (found && st.mtime > 0) return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(st.mtime));
    }
    return QFileInfo(archive).lastModified();
}

// Keeps the newest safety copies by the order they were made in (a number
// recorded beside each folder), never by their names, which carry the
// clock's reading: the one just made always stays. A folder without a whole
// database does not count.
void pruneSafety(const QString& dataDir, const QString& justMade) {
    const QDir dir(RestoreJob::safetyDir(dataDir));
    std::vector<Retention::Copy> copies;
    for (const QFileInfo& info : dir.entryInfoList({kSafetyPrefix + QStringLiteral("*")},
                                                   QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        if (info.fileName().endsWith(QLatin1String(".part"))) continue; // a killed restore's, removed as a leftover
        const QString db = QDir(info.filePath()).filePath(kSafetyDbName);
        const std::optional<Retention::Made> made = Retention::readRecord(info.filePath());
        copies.push_back({info.filePath(), Retention::wholeDatabase(db),
                          made.value_or(Retention::Made{0, Retention::modifiedMs(QFileInfo::exists(db) ? db : info.filePath())})});
    }
    for (Retention::Copy& c : copies)
        if (QFileInfo(c.path) == QFileInfo(justMade) && c.made.number == 0) {
            c.made = {Retention::nextNumber(copies), Retention::modifiedMs(QDir(c.path).filePath(kSafetyDbName))};
            Retention::writeRecord(c.path, c.made);
        }
    for (const QString& old : Retention::surplus(copies, RestoreJob::kSafetyKept, justMade))
        if (QDir(old).removeRecursively()) QFile::remove(Retention::recordOf(old));
}

} // namespace

QString RestoreJob::safetyDir(const QString& dataDir) { return QDir(dataDir).filePath(QStringLiteral("restore_safety")); }

QString RestoreJob::journalPath(const QString& dataDir) { return RestoreJournal::path(dataDir); }

void RestoreJob::setProbeForTests(std::function<void(const char*)> hook) { RestoreJournal::setProbe(std::move(hook)); }

void RestoreJob::recover(const QString& dataDir, const QString& databasePath) {
    if (dataDir.isEmpty()) return;
    const QString journal = journalPath(dataDir);
    const QString next = journal + QStringLiteral(".new");
    if (!QFileInfo::exists(journal) && !QFileInfo::exists(next)) return;
    // A restore under way in another program holds the lock; a killed one's
    // lock names a process that is gone, and is taken over.
    QLockFile lock(QDir(dataDir).filePath(kLockName));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        if (const auto why = lockNotMade(lock, dataDir)) throw folderRefused(*why);
        throw UserError(QStringLiteral("Tillora is restoring a backup in another window. Wait for it to finish, then "
                                       "start Tillora again."));
    }
    // A journal state cut off while it was written never took effect.
    QFile::remove(next);
    if (const auto j = RestoreJournal::read(dataDir)) j->settle(dataDir, databasePath);
}

void RestoreJob::removeLeftovers(const QString& dataDir) {
    if (dataDir.isEmpty()) return;
    const QDir dir(dataDir);
    // An unfinished restore's folders are its journal's to settle.
    if (QFileInfo::exists(journalPath(dataDir))) return;
    // A restore under way holds the lock: its folders are its own. (One
    // killed names a process that is gone, and is taken over.)
    QLockFile lock(dir.filePath(kLockName));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) return;
    // Links are removed as links, never followed.
    for (const QFileInfo& info :
         dir.entryInfoList({kStagingPrefix + QStringLiteral("*")}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (info.isSymLink() || !info.isDir())
            QFile::remove(info.filePath());
        else
            QDir(info.filePath()).removeRecursively();
    }
    QFile::remove(dir.filePath(kSafetyDbName + QStringLiteral(".rollback")));
    const QDir safety(safetyDir(dataDir));
    for (const QFileInfo& info : safety.entryInfoList({QStringLiteral("*.part")}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        info.isDir() && !info.isSymLink() ? (void)QDir(info.filePath()).removeRecursively() : (void)QFile::remove(info.filePath());
}

void RestoreJob::discard(const Staged& staged) {
    if (!staged.folder.isEmpty()) QDir(staged.folder).removeRecursively();
}

namespace {

// SQLite's names ignore letter case (ASCII).
std::string folded(std::string name) {
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return name;
}

// The columns of every required table as this version makes them: a new
// database in memory, built and migrated as the program's own start does.
const std::map<std::string, std::vector<std::string>>& requiredColumns() {
    static const std::map<std::string, std::vector<std::string>> columns = [] {
        std::map<std::string, std::vector<std::string>> out;
        auto db = Db::open(QStringLiteral(":memory:"));
        OfflineDb::createAll(*db);
        for (const auto& t : baseTables())
            for (const Json& row : db->query("PRAGMA table_info(\"" + t.name + "\")")) out[t.name].push_back(asText(row["name"]));
        return out;
    }();
    return columns;
}

} // namespace

void RestoreJob::checkDatabase(const QString& path) {
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly) || f.read(kDatabaseHeader.size()) != kDatabaseHeader) throw notTillora();
    }
    try {
        auto db = Db::open(path, Db::Options{.create = false, .readOnly = false, .busyTimeoutMs = 2000});
        db->scalar("SELECT COUNT(*) FROM sqlite_master");
        const std::string quick = asText(db->scalar("PRAGMA quick_check"));
        if (quick != "ok") throw damagedDb(QString::fromStdString(quick));
        const int version = db->userVersion();
        if (version > kSchemaVersion) throw newer();
        std::set<std::string> tables;
        for (const Json& row : db->query("SELECT name FROM sqlite_master WHERE type='table'")) tables.insert(asText(row["name"]));
        for (const auto& t : baseTables())
            if (!tables.count(t.name)) throw notTillora();
        // The trial open: what the program's start will do to it, done now,
        // so a file the migration cannot bring up to date is refused here.
        if (version == 0) {
            Db::Transaction tx(*db);
            db->setUserVersion(1);
            tx.commit();
        }
        OfflineDb::migrate(*db);
        // Brought up to date, every required table must hold every column
        // this version's schema gives it: a file with one dropped would open
        // and then fail on every screen that reads it.
        const auto& wanted = requiredColumns();
        for (const auto& t : baseTables()) {
            std::set<std::string> has;
            for (const Json& row : db->query("PRAGMA table_info(\"" + t.name + "\")")) has.insert(folded(asText(row["name"])));
            const auto it = wanted.find(t.name);
            if (it == wanted.end()) continue;
            for (const std::string& column : it->second)
                if (!has.count(folded(column)))
                    throw UserError(tlFill(TLT("The backup's database lacks the column \"%1\" of the table \"%2\" that "
                                                   "Tillora needs, so it was not restored. Choose another backup."), {QString::fromStdString(column), QString::fromStdString(t.name)}));
        }
        const std::string after = asText(db->scalar("PRAGMA quick_check"));
        if (after != "ok") throw damagedDb(QString::fromStdString(after));
        // One file, no WAL beside it, ready to be renamed into place.
        const std::string mode = asText(db->scalar("PRAGMA journal_mode=DELETE"));
        if (mode != "delete") throw damagedDb(QStringLiteral("its journal cannot be folded in"));
    } catch (const DbError& e) {
        const int primary = e.code() & 0xff;
        if (primary == SQLITE_NOTADB) throw notTillora();
        throw damagedDb(QString::fromStdString(e.what()));
    }
    removeSidecars(path);
    if (!FileSync::file(path)) throw UserError(QStringLiteral("The restored database could not be written to the disk."));
}

RestoreJob::Staged RestoreJob::stageArchive(const QString& archive, const QString& dataDir, const std::atomic<bool>& stop,
                                            const std::function<void(double)>& progress, const ArchiveLimits& limits) {
    removeLeftovers(dataDir);
    Staged staged;
    staged.folder = makeStaging(dataDir);
    try {
        const StagedBackup unpacked = BackupArchive::unpack(archive, staged.folder, limits, [&](double d) {
            if (progress) progress(0.8 * d);
            return stop.load();
        });
        if (stop) throw UserError(QStringLiteral("The restore was cancelled."));
        staged.database = unpacked.database;
        staged.uploads = unpacked.uploads;
        staged.source = QFileInfo(archive).fileName();
        staged.made = archiveMade(archive);
        withHeartbeat([&] { checkDatabase(staged.database); }, progress ? std::function<void()>([&] { progress(0.8); })
                                                                         : std::function<void()>());
        if (progress) progress(1.0);
    } catch (...) {
        discard(staged);
        throw;
    }
    return staged;
}

RestoreJob::Staged RestoreJob::stageCopy(const QString& copy, const QString& dataDir, const std::atomic<bool>& stop,
                                         const std::function<void(double)>& progress) {
    removeLeftovers(dataDir);
    const QFileInfo info(copy);
    if (!info.isFile() || info.isSymLink()) throw UserError(QStringLiteral("That daily copy is no longer there."));
    Staged staged;
    staged.source = info.fileName();
    staged.made = info.lastModified();
    staged.folder = makeStaging(dataDir);
    try {
        staged.database = QDir(staged.folder).filePath(QLatin1String(BackupArchive::kDatabaseEntry));
        if (!copyFile(copy, staged.database, &stop, [&](double d) {
                if (progress) progress(0.8 * d);
            })) {
            if (stop) throw UserError(QStringLiteral("The restore was cancelled."));
            throw UserError(QStringLiteral("The daily copy could not be read, or there is not enough free disk space."));
        }
        withHeartbeat([&] { checkDatabase(staged.database); }, progress ? std::function<void()>([&] { progress(0.8); })
                                                                         : std::function<void()>());
        if (progress) progress(1.0);
    } catch (...) {
        discard(staged);
        throw;
    }
    return staged;
}

QString RestoreJob::swapIn(const Staged& staged, const QString& databasePath, const QString& dataDir,
                          const std::function<void()>& alive) {
    // The safety copy and the flushes report nothing while they run.
    QString safety;
    withHeartbeat([&] { safety = swapInNow(staged, databasePath, dataDir); }, alive);
    return safety;
}

namespace {

// The checked backup must be a file of a staging folder that stands directly
// in the data folder, where the journal finds it by its name.
void checkStagedPlace(const RestoreJob::Staged& staged, const QString& dataDir) {
    if (!QFileInfo(staged.database).isFile()) throw notRestored(QStringLiteral("the checked backup is missing."));
    const QFileInfo stagingInfo(staged.folder);
    if (QFileInfo(stagingInfo.absolutePath()).canonicalFilePath() != QFileInfo(dataDir).canonicalFilePath() ||
        !RestoreJournal::plainName(stagingInfo.fileName(), kStagingPrefix) ||
        QFileInfo(staged.database).absolutePath() != stagingInfo.absoluteFilePath())
        throw notRestored(QStringLiteral("the checked backup is not in the data folder."));
}

// The live file made whole on its own: its WAL folded in and gone, so no old
// -wal is ever replayed onto the new file. Another program holding it open is
// refused here. Answers whether there was a live database.
bool foldLiveDatabase(const QString& databasePath) {
    const bool hadDatabase = QFileInfo::exists(databasePath);
    if (hadDatabase) {
        try {
            auto live = Db::open(databasePath, Db::Options{.create = false, .readOnly = false, .busyTimeoutMs = 2000});
            if (asText(live->scalar("PRAGMA journal_mode=DELETE")) != "delete")
                throw notRestored(QStringLiteral("the database is in use by another program. Close it and try again."));
        } catch (const DbError& e) {
            const int primary = e.code() & 0xff;
            if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
                throw notRestored(QStringLiteral("the database is in use by another program. Close it and try again."));
            // A damaged live file is what a restore is for: it is kept as it is.
        }
    }
    removeSidecars(databasePath);
    RestoreJournal::probe("folded");
    return hadDatabase;
}

// The places one swap moves files between.
struct SwapFolders {
    QString safetyRoot;    // the folder of every safety copy
    QString safetyName;    // this restore's safety copy, its name there
    QString safety;        // and its path
    QString safetyPart;    // the safety copy while it is being made
    QString safetyDb;      // the old database in the safety copy
    QString uploadsRoot;   // the live attached files
    QString stagedUploads; // the backup's attached files
    QString safetyUploads; // the old attached files once moved aside
};

SwapFolders swapFoldersOf(const RestoreJob::Staged& staged, const QString& dataDir) {
    SwapFolders f;
    f.safetyRoot = RestoreJob::safetyDir(dataDir);
    f.safetyName = kSafetyPrefix + restoreStamp();
    f.safety = QDir(f.safetyRoot).filePath(f.safetyName);
    f.safetyPart = f.safety + QStringLiteral(".part");
    f.safetyDb = QDir(f.safety).filePath(kSafetyDbName);
    f.uploadsRoot = QDir(dataDir).filePath(kUploads);
    f.stagedUploads = QDir(staged.folder).filePath(kUploads);
    f.safetyUploads = QDir(f.safety).filePath(kUploads);
    return f;
}

// The safety copy of the old database, whole on the disk before anything moves.
void makeSafetyCopy(const SwapFolders& f, const QString& databasePath, bool hadDatabase) {
    if (!QDir().mkpath(f.safetyPart))
        throw notRestored(QStringLiteral("no safety copy of the current data could be made."));
    AppFolders::keepPrivate(f.safetyRoot);
    if (hadDatabase && !copyFile(databasePath, QDir(f.safetyPart).filePath(kSafetyDbName)))
        throw notRestored(QStringLiteral("no safety copy of the current data could be made (is the disk full?)."));
    RestoreJournal::probe("safety copied");
    if (!FileSync::folder(f.safetyPart) || !QDir().rename(f.safetyPart, f.safety))
        throw notRestored(QStringLiteral("no safety copy of the current data could be made."));
    FileSync::folder(f.safetyRoot);
}

// Everything the swap puts in place made ready beside the live data and
// forced to the disk: the activity row in the new database, the live
// attached files the backup does not hold in the staged "uploads", each file
// and folder synced. Nothing live changes here.
void readyStagedFiles(const RestoreJob::Staged& staged, const SwapFolders& f, const QString& dataDir) {
    recordRestore(staged);
    RestoreJournal::probe("recorded");
    if (!QDir().mkpath(f.stagedUploads) || !QDir().mkpath(f.uploadsRoot))
        throw notRestored(QStringLiteral("the uploads folder cannot be written."));
    carryOver(f.uploadsRoot, f.stagedUploads);
    RestoreJournal::probe("syncing");
    if (!FileSync::file(staged.database) || !syncTree(staged.folder) || !FileSync::folder(dataDir))
        throw notRestored(QStringLiteral("the backup could not be written to the disk."));
}

// The swap itself: three renames, each recorded in the journal `j` before it
// is made, so a cut-off restore knows which of them may have happened.
void renameIntoPlace(RestoreJournal& j, const RestoreJob::Staged& staged, const SwapFolders& f, const QString& dataDir,
                     const QString& databasePath) {
    using Step = RestoreJournal::Step;
    j.step = Step::uploadsOut;
    j.write(dataDir);
    RestoreJournal::probe("uploads out");
    if (!FileSync::moveFolder(f.uploadsRoot, f.safetyUploads))
        throw notRestored(QStringLiteral("the uploads folder cannot be moved aside."));
    FileSync::folder(dataDir);
    FileSync::folder(f.safety);

    j.step = Step::uploadsIn;
    j.write(dataDir);
    RestoreJournal::probe("uploads in");
    if (!FileSync::moveFolder(f.stagedUploads, f.uploadsRoot))
        throw notRestored(QStringLiteral("the restored attached files cannot be put in place."));
    FileSync::folder(dataDir);
    FileSync::folder(staged.folder);

    j.step = Step::database;
    j.write(dataDir);
    RestoreJournal::probe("database");
    if (!FileSync::replace(staged.database, databasePath))
        throw notRestored(QStringLiteral("the database file could not be replaced."));
    FileSync::folder(dataDir);
    AppFolders::keepPrivate(databasePath);
}

// The new file must open where it now stands; else the old one returns.
void trialOpenRestored(const QString& databasePath) {
    RestoreJournal::probe("trial open");
    try {
        auto db = Db::open(databasePath, Db::Options{.create = false, .readOnly = false, .busyTimeoutMs = 2000});
        db->scalar("SELECT COUNT(*) FROM sqlite_master");
        if (db->userVersion() > RestoreJob::kSchemaVersion) throw DbError(SQLITE_ERROR, "newer than this program");
    } catch (const DbError&) {
        throw notRestored(QStringLiteral("the restored database would not open."));
    }
}

} // namespace

QString RestoreJob::swapInNow(const Staged& staged, const QString& databasePath, const QString& dataDir) {
    const QDir data(dataDir);
    const QString journalFile = journalPath(dataDir);
    // The staging folder goes on every way out, but never while a journal
    // still needs it to finish the undo.
    struct Cleanup {
        const Staged& staged;
        QString journal;
        ~Cleanup() {
            if (!QFileInfo::exists(journal)) RestoreJob::discard(staged);
        }
    } cleanup{staged, journalFile};
    checkStagedPlace(staged, dataDir);

    // One restore at a time in a data folder, and none over an unfinished one.
    QLockFile lock(data.filePath(kLockName));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        if (const auto why = lockNotMade(lock, dataDir)) throw notRestored(why->words);
        throw notRestored(QStringLiteral("another restore is under way."));
    }
    if (QFileInfo::exists(journalFile))
        throw UserError(QStringLiteral("The last restore was cut off and is not settled yet. Close Tillora and start "
                                       "it again, then restore."));
    RestoreJournal::probe("begin");

    // 1. The live file made whole on its own.
    const bool hadDatabase = foldLiveDatabase(databasePath);

    // From here on the journal knows the restore's folders: cut off
    // anywhere, the restore is finished or undone from it.
    const SwapFolders f = swapFoldersOf(staged, dataDir);
    using Step = RestoreJournal::Step;
    RestoreJournal j{.staging = QFileInfo(staged.folder).fileName(),
                     .safety = f.safetyName,
                     .database = QFileInfo(staged.database).fileName(),
                     .hadDatabase = hadDatabase,
                     .step = Step::prepare};
    try {
        j.write(dataDir);
        // 2. The safety copy of the old database.
        makeSafetyCopy(f, databasePath, hadDatabase);
        // 3. The new files made ready beside the live data.
        readyStagedFiles(staged, f, dataDir);
        // 4. The swap; the journal saying "done" once the new database opens
        //    where it stands is the point after which the restore stays.
        renameIntoPlace(j, staged, f, dataDir, databasePath);
        trialOpenRestored(databasePath);

        try {
            j.step = Step::done;
            j.write(dataDir);
        } catch (...) {
            // Not recorded as done: undone like any other step that failed.
            j.step = Step::database;
            throw;
        }
    } catch (...) {
        // No journal on the disk: its first state was never in place, so
        // nothing was made or moved.
        if (!QFileInfo::exists(journalFile)) throw;
        try {
            j.settle(dataDir, databasePath);
        } catch (const UserError& e) {
            throw UserError(tlFill(TLT("The restore stopped half-way and the old data could not be put back yet. "
                                           "Close Tillora and start it again; it finishes putting it back before it "
                                           "opens anything. (%1)"), {e.message()}));
        }
        throw;
    }
    j.settle(dataDir, databasePath);
    pruneSafety(dataDir, f.safety);
    // Only a copy that stands there is reported (there is none when no old database was).
    return QFileInfo::exists(f.safetyDb) ? f.safetyDb : QString();
}

} // namespace tillora
