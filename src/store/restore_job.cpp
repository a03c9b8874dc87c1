#include "store/restore_job.h"

#include "platform/app_folders.h"
#include "platform/file_sync.h"
#include "store/db.h"
#include "store/heartbeat.h"
#include "store/helpers.h"
#include "store/offline_db.h"
#include "store/schema.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tillora {

namespace {

const QLatin1String kStagingPrefix("restore-staging-");
const QLatin1String kSafetyPrefix("before-restore-");
const QLatin1String kDbName("tillora_offline.db");
const QByteArray kSqliteHeader("SQLite format 3\0", 16);

UserError notTillora() { return UserError(QStringLiteral("That file is not a Tillora backup.")); }
UserError damagedDb(const QString& why) {
    return UserError(QStringLiteral("The backup's database is damaged (%1), so it was not restored. Choose another backup.")
                         .arg(why));
}
UserError newer() {
    return UserError(QStringLiteral("This backup was made by a newer version of Tillora. Update Tillora on this "
                                    "computer, then restore it."));
}
UserError notRestored(const QString& why) {
    return UserError(QStringLiteral("The backup was not restored: %1 Nothing on this computer was changed.").arg(why));
}

QString restoreStamp() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")); }

QString makeStaging(const QString& dataDir) {
    if (dataDir.isEmpty()) throw UserError(QStringLiteral("The data folder is not known."));
    const QString folder = QDir(dataDir).filePath(kStagingPrefix + restoreStamp());
    if (!QDir().mkpath(folder))
        throw UserError(QStringLiteral("The folder %1 cannot be created.").arg(QDir::toNativeSeparators(folder)));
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

// Whether `path`, once its folders are resolved, lies inside `root`.
bool staysInside(const QString& root, const QString& path) {
    const QString base = QFileInfo(root).canonicalFilePath();
    // The deepest folder of the path that exists already decides where it lands.
    QString probe = QFileInfo(path).absolutePath();
    while (!QFileInfo::exists(probe) && probe.size() > base.size()) probe = QFileInfo(probe).absolutePath();
    const QString real = QFileInfo(probe).canonicalFilePath();
    return !base.isEmpty() && (real == base || real.startsWith(base + QLatin1Char('/')));
}

// The old attached file moved aside by a restore, to be put back when the
// restore does not complete.
struct Moved {
    QString live;
    QString kept; // empty: there was no file
};

void putBack(const std::vector<Moved>& moved) {
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
        QFile::remove(it->live);
        if (!it->kept.isEmpty()) FileSync::replace(it->kept, it->live);
    }
}

void pruneSafety(const QString& dataDir) {
    QDir dir(RestoreJob::safetyDir(dataDir));
    QStringList names = dir.entryList({kSafetyPrefix + QStringLiteral("*")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                                      QDir::Name | QDir::Reversed);
    for (int i = RestoreJob::kSafetyKept; i < names.size(); ++i) QDir(dir.filePath(names[i])).removeRecursively();
}

} // namespace

QString RestoreJob::safetyDir(const QString& dataDir) { return QDir(dataDir).filePath(QStringLiteral("restore_safety")); }

void RestoreJob::removeLeftovers(const QString& dataDir) {
    if (dataDir.isEmpty()) return;
    const QDir dir(dataDir);
    // Links are removed as links, never followed.
    for (const QFileInfo& info :
         dir.entryInfoList({kStagingPrefix + QStringLiteral("*")}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (info.isSymLink() || !info.isDir())
            QFile::remove(info.filePath());
        else
            QDir(info.filePath()).removeRecursively();
    }
    QFile::remove(dir.filePath(kDbName + QStringLiteral(".rollback")));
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
        if (!f.open(QIODevice::ReadOnly) || f.read(kSqliteHeader.size()) != kSqliteHeader) throw notTillora();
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
                    throw UserError(QStringLiteral("The backup's database lacks the column \"%1\" of the table \"%2\" that "
                                                   "Tillora needs, so it was not restored. Choose another backup.")
                                        .arg(QString::fromStdString(column), QString::fromStdString(t.name)));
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

QString RestoreJob::swapInNow(const Staged& staged, const QString& databasePath, const QString& dataDir) {
    struct Cleanup {
        const Staged& staged;
        ~Cleanup() { RestoreJob::discard(staged); }
    } cleanup{staged};
    if (!QFileInfo(staged.database).isFile()) throw notRestored(QStringLiteral("the checked backup is missing."));

    // 1. The live file made whole on its own: its WAL folded in and gone, so
    //    no old -wal is ever replayed onto the new file. Another program
    //    holding it open is refused here.
    if (QFileInfo::exists(databasePath)) {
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

    // 2. The safety copy of the old database, whole on the disk before anything moves.
    const QString safetyRoot = safetyDir(dataDir);
    const QString safety = QDir(safetyRoot).filePath(kSafetyPrefix + restoreStamp());
    const QString safetyDb = QDir(safety).filePath(kDbName);
    if (!QDir().mkpath(safety + QStringLiteral(".part")))
        throw notRestored(QStringLiteral("no safety copy of the current data could be made."));
    AppFolders::keepPrivate(safetyRoot);
    if (QFileInfo::exists(databasePath) &&
        !copyFile(databasePath, QDir(safety + QStringLiteral(".part")).filePath(kDbName))) {
        QDir(safety + QStringLiteral(".part")).removeRecursively();
        throw notRestored(QStringLiteral("no safety copy of the current data could be made (is the disk full?)."));
    }
    if (!QDir().rename(safety + QStringLiteral(".part"), safety)) {
        QDir(safety + QStringLiteral(".part")).removeRecursively();
        throw notRestored(QStringLiteral("no safety copy of the current data could be made."));
    }
    FileSync::folder(safetyRoot);

    // 3. The attached files, each renamed into place; a file it replaces goes
    //    beside the safety copy and comes back if the restore stops short.
    const QString uploadsRoot = QDir(dataDir).filePath(QStringLiteral("uploads"));
    QDir().mkpath(uploadsRoot);
    std::vector<Moved> moved;
    try {
        for (const QString& rel : staged.uploads) {
            const QString from = QDir(staged.folder).filePath(QStringLiteral("uploads/") + rel);
            const QString to = QDir::cleanPath(QDir(uploadsRoot).filePath(rel));
            if (!to.startsWith(QDir::cleanPath(uploadsRoot) + QLatin1Char('/')) || !staysInside(uploadsRoot, to))
                throw notRestored(QStringLiteral("an attached file would land outside the uploads folder."));
            if (!QDir().mkpath(QFileInfo(to).absolutePath()) || !staysInside(uploadsRoot, to))
                throw notRestored(QStringLiteral("the uploads folder cannot be written."));
            Moved m{to, {}};
            const QFileInfo old(to);
            if (old.exists() || old.isSymLink()) {
                if (old.isDir() && !old.isSymLink())
                    throw notRestored(QStringLiteral("a folder stands where an attached file goes (%1).").arg(rel));
                m.kept = QDir(safety).filePath(QStringLiteral("uploads/") + rel);
                QDir().mkpath(QFileInfo(m.kept).absolutePath());
                if (!FileSync::replace(to, m.kept)) throw notRestored(QStringLiteral("the uploads folder cannot be written."));
            }
            moved.push_back(m);
            if (!FileSync::replace(from, to)) throw notRestored(QStringLiteral("the uploads folder cannot be written."));
        }
    } catch (...) {
        putBack(moved);
        throw;
    }

    // 4. The one step that changes the data: the checked file renamed over the live one.
    if (!FileSync::file(staged.database) || !FileSync::replace(staged.database, databasePath)) {
        putBack(moved);
        throw notRestored(QStringLiteral("the database file could not be replaced."));
    }
    FileSync::folder(QFileInfo(databasePath).absolutePath());
    AppFolders::keepPrivate(databasePath);

    // 5. The new file must open where it now stands; else the old one returns.
    try {
        auto db = Db::open(databasePath, Db::Options{.create = false, .readOnly = false, .busyTimeoutMs = 2000});
        db->scalar("SELECT COUNT(*) FROM sqlite_master");
        if (db->userVersion() > kSchemaVersion) throw DbError(SQLITE_ERROR, "newer than this program");
    } catch (const DbError&) {
        const QString back = databasePath + QStringLiteral(".rollback");
        QFile::remove(back);
        if (copyFile(safetyDb, back) && FileSync::replace(back, databasePath)) {
            removeSidecars(databasePath);
            putBack(moved);
            throw notRestored(QStringLiteral("the restored database would not open."));
        }
        throw UserError(QStringLiteral("The restored database would not open and the old one could not be put back. "
                                       "Its copy is in %1.")
                            .arg(QDir::toNativeSeparators(safety)));
    }
    pruneSafety(dataDir);
    return safetyDb;
}

} // namespace tillora
