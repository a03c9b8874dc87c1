// Restoring a backup over a real data folder: a good archive or daily copy
// replaces the database and the attached files; everything refused, and
// every failure half-way, leaves the live files byte for byte as they were.
#include "store/backup_job.h"
#include "store/offline_db.h"
#include "store/restore_job.h"
#include "support/test_support.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <map>

namespace tillora {
namespace {

using test::DataFolderTest;

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file of the data folder that a restore may touch, by path, with its bytes.
std::map<QString, QByteArray> liveFiles(const QString& dataDir) {
    std::map<QString, QByteArray> out;
    for (const char* name : {"tillora_offline.db", "tillora_offline.db-wal", "tillora_offline.db-shm"})
        if (QFileInfo::exists(dataDir + "/" + name)) out[name] = readFile(dataDir + "/" + name);
    QDirIterator it(dataDir + "/uploads", QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        out[QDir(dataDir).relativeFilePath(p)] = readFile(p);
    }
    return out;
}

QStringList stagingLeft(const QString& dataDir) {
    return QDir(dataDir).entryList({"restore-staging-*"}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

class RestoreJobTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        Db& db = OfflineDb::open();
        db.exec("CREATE TABLE IF NOT EXISTS marks(n INTEGER)");
        db.exec("INSERT INTO marks VALUES (7)");
        writeFile(dataDir() + "/uploads/logo.png", QByteArray(3000, 'L'));
        writeFile(dataDir() + "/uploads/rx/scan.jpg", QByteArray(9000, 'S'));
        std::atomic<bool> stop{false};
        archive = BackupJob::run({OfflineDb::databasePath(), dataDir(), root() + "/Backups", "2026-12-15-0100",
                                  1765760400, 2000},
                                 stop)
                      .archive;
        // What happened after the backup, which the restore takes away.
        db.exec("UPDATE marks SET n=8");
        writeFile(dataDir() + "/uploads/logo.png", QByteArray(100, 'N'));
        writeFile(dataDir() + "/uploads/later.png", "added after the backup");
    }
    QString dataDir() const { return OfflineDb::dataDir(); }
    static int64_t mark(const QString& path) {
        auto db = Db::open(path, Db::Options{.create = false, .readOnly = true});
        return asInt(db->scalar("SELECT n FROM marks"));
    }
    // A database file for a corpus archive, made by a statement list.
    QString databaseWith(const QString& name, const std::vector<std::string>& sql) {
        const QString path = root() + "/" + name;
        auto db = Db::open(path);
        for (const auto& s : sql) db->exec(s);
        return path;
    }
    QString archiveOf(const QString& name, const QString& dbFile) {
        const QString path = root() + "/" + name;
        BackupArchive::write(path, {{"tillora.db", dbFile}}, 1765760400);
        return path;
    }

    QString archive;
    std::atomic<bool> stop{false};
};

TEST_F(RestoreJobTest, an_archive_made_here_replaces_the_database_and_attached_files_and_keeps_the_old_ones) {
    const auto staged = RestoreJob::stageArchive(archive, dataDir(), stop);
    EXPECT_EQ(staged.uploads, (QStringList{"logo.png", "rx/scan.jpg"}));
    OfflineDb::close();
    const QString safety = RestoreJob::swapIn(staged, OfflineDb::databasePath(), dataDir());

    EXPECT_EQ(mark(OfflineDb::databasePath()), 7);
    EXPECT_EQ(readFile(dataDir() + "/uploads/logo.png"), QByteArray(3000, 'L'));
    EXPECT_EQ(readFile(dataDir() + "/uploads/rx/scan.jpg"), QByteArray(9000, 'S'));
    // Files the archive does not hold stay.
    EXPECT_EQ(readFile(dataDir() + "/uploads/later.png"), "added after the backup");
    // The old database and the attached file it replaced are kept.
    EXPECT_EQ(mark(safety), 8);
    EXPECT_EQ(readFile(QFileInfo(safety).absolutePath() + "/uploads/logo.png"), QByteArray(100, 'N'));
    EXPECT_TRUE(stagingLeft(dataDir()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(OfflineDb::databasePath() + "-wal"));

    // The program's own start opens it, whole.
    Db& db = OfflineDb::open();
    EXPECT_EQ(integrity(db), "ok");
    EXPECT_EQ(db.scalar("SELECT n FROM marks"), 7);
}

TEST_F(RestoreJobTest, a_daily_copy_replaces_the_database_and_leaves_attached_files_alone) {
    const QString copy = root() + "/tillora-2026-12-14.db";
    {
        std::atomic<bool> s{false};
        ASSERT_EQ(OfflineDb::checkedCopy(OfflineDb::databasePath(), copy, 2000, s), OfflineDb::Snapshot::copied);
    }
    OfflineDb::open().exec("UPDATE marks SET n=9");
    const auto staged = RestoreJob::stageCopy(copy, dataDir(), stop);
    EXPECT_TRUE(staged.uploads.isEmpty());
    OfflineDb::close();
    RestoreJob::swapIn(staged, OfflineDb::databasePath(), dataDir());
    EXPECT_EQ(mark(OfflineDb::databasePath()), 8);
    EXPECT_EQ(readFile(dataDir() + "/uploads/logo.png"), QByteArray(100, 'N'));
}

// The hostile corpus at the restore's door: each is refused with its
// message, and the live database and uploads stay byte for byte.
TEST_F(RestoreJobTest, refused_backups_leave_the_live_files_as_they_were) {
    const QString empty = root() + "/empty.db";
    writeFile(empty, "");
    const QString foreign = databaseWith("foreign.db", {"CREATE TABLE songs(title TEXT)", "INSERT INTO songs VALUES ('x')"});
    const QString newerDb = root() + "/newer.db";
    {
        std::atomic<bool> s{false};
        ASSERT_EQ(OfflineDb::checkedCopy(OfflineDb::databasePath(), newerDb, 2000, s), OfflineDb::Snapshot::copied);
        Db::open(newerDb)->exec("PRAGMA user_version=99");
    }
    // A real database with its pages past the first overwritten.
    const QString damaged = root() + "/damaged.db";
    {
        std::atomic<bool> s{false};
        ASSERT_EQ(OfflineDb::checkedCopy(OfflineDb::databasePath(), damaged, 2000, s), OfflineDb::Snapshot::copied);
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const qint64 size = f.size();
        for (qint64 at = 4096; at + 512 < size; at += 4096 * 3) {
            f.seek(at + 100);
            f.write(QByteArray(400, '\x5a'));
        }
    }
    const QString notZip = root() + "/notzip.zip";
    writeFile(notZip, "PK this is no zip at all");
    const QString zero = root() + "/zero.zip";
    writeFile(zero, "");
    const QString truncated = root() + "/truncated.zip";
    writeFile(truncated, readFile(archive).left(readFile(archive).size() / 2));
    const QString noDb = root() + "/nodb.zip";
    writeFile(root() + "/other.db", "SQLite format 3");
    BackupArchive::write(noDb, {{"shop.db", root() + "/other.db"}}, 1765760400);

    struct Case {
        const char* what;
        QString file;
        const char* says;
    } cases[] = {
        {"an empty database entry", archiveOf("empty.zip", empty), "not a database"},
        {"a foreign database", archiveOf("foreign.zip", foreign), "not a Tillora backup"},
        {"a database of a newer version", archiveOf("newer.zip", newerDb), "newer version"},
        {"a damaged database", archiveOf("damaged.zip", damaged), "damaged"},
        {"no database entry", noDb, "not a Tillora backup"},
        {"a file that is not a zip", notZip, ""},
        {"a zero-byte file", zero, ""},
        {"a truncated archive", truncated, ""},
    };
    OfflineDb::close();
    const auto before = liveFiles(dataDir());
    ASSERT_FALSE(before.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            RestoreJob::stageArchive(c.file, dataDir(), stop);
            ADD_FAILURE() << "accepted";
        } catch (const UserError& e) {
            EXPECT_TRUE(e.message().contains(c.says)) << e.message().toStdString();
            EXPECT_FALSE(e.message().isEmpty());
        }
        EXPECT_TRUE(liveFiles(dataDir()) == before);
        EXPECT_TRUE(stagingLeft(dataDir()).isEmpty()) << stagingLeft(dataDir()).join(", ").toStdString();
    }
}

// The check reads the columns, not only the table names, of every table the
// program needs, after bringing the file up to date: a column the migration
// adds back is no loss; one it does not is refused.
TEST_F(RestoreJobTest, a_database_missing_a_column_this_version_needs_is_refused) {
    const struct {
        const char* table;
        const char* column;
        bool refused;
    } cases[] = {
        {"sales", "rounding_option", true},
        {"businesses", "tax_no", true},
        {"expenses", "note", true},
        {"parties", "credit_limit", false}, // the migration adds it to older files
        {"parties", "medical_notes", false},
    };
    OfflineDb::close();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        const QString copy = root() + "/dropped.db";
        QFile::remove(copy);
        std::atomic<bool> s{false};
        ASSERT_EQ(OfflineDb::checkedCopy(OfflineDb::databasePath(), copy, 2000, s), OfflineDb::Snapshot::copied);
        Db::open(copy)->exec(std::string("ALTER TABLE ") + c.table + " DROP COLUMN " + c.column);
        const auto before = liveFiles(dataDir());
        try {
            const auto staged = RestoreJob::stageArchive(archiveOf("dropped.zip", copy), dataDir(), stop);
            EXPECT_FALSE(c.refused) << "accepted";
            RestoreJob::discard(staged);
        } catch (const UserError& e) {
            EXPECT_TRUE(c.refused) << e.message().toStdString();
            EXPECT_EQ(e.message(), QStringLiteral("The backup's database lacks the column \"%1\" of the table \"%2\" that "
                                                  "Tillora needs, so it was not restored. Choose another backup.")
                                       .arg(c.column, c.table));
        }
        EXPECT_TRUE(liveFiles(dataDir()) == before);
        EXPECT_TRUE(stagingLeft(dataDir()).isEmpty());
    }
}

// An old -wal beside the live file holds pages of the old database: put
// under the new file, SQLite would replay them onto it.
TEST_F(RestoreJobTest, a_stale_wal_of_the_old_database_is_folded_into_it_never_replayed_onto_the_new_one) {
    const QString live = OfflineDb::databasePath();
    OfflineDb::close();
    QByteArray wal;
    {
        auto db = Db::open(live, Db::Options{.create = false});
        db->exec("PRAGMA wal_autocheckpoint=0");
        db->exec("UPDATE marks SET n=42");
        db->exec("CREATE TABLE after_backup(x)");
        wal = readFile(live + "-wal");
        ASSERT_FALSE(wal.isEmpty());
        // Left behind as a crash leaves it.
        QFile::copy(live + "-wal", root() + "/saved-wal");
        QFile::copy(live + "-shm", root() + "/saved-shm");
        db->exec("PRAGMA journal_mode=DELETE");
    }
    QFile::remove(live + "-wal");
    QFile::copy(root() + "/saved-wal", live + "-wal");
    QFile::copy(root() + "/saved-shm", live + "-shm");

    const auto staged = RestoreJob::stageArchive(archive, dataDir(), stop);
    const QString safety = RestoreJob::swapIn(staged, live, dataDir());
    EXPECT_FALSE(QFileInfo::exists(live + "-wal"));
    EXPECT_FALSE(QFileInfo::exists(live + "-shm"));
    auto db = Db::open(live, Db::Options{.create = false});
    EXPECT_EQ(asText(db->scalar("PRAGMA integrity_check")), "ok");
    EXPECT_EQ(db->scalar("SELECT n FROM marks"), 7);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM sqlite_master WHERE name='after_backup'"), 0);
    // The safety copy has what the WAL held.
    EXPECT_EQ(mark(safety), 42);
}

TEST_F(RestoreJobTest, a_database_another_program_holds_open_is_not_replaced) {
    const QString live = OfflineDb::databasePath();
    const auto staged = RestoreJob::stageArchive(archive, dataDir(), stop);
    // The program's own handle stands for another program holding the file.
    Db& db = OfflineDb::open();
    db.exec("BEGIN");
    db.scalar("SELECT COUNT(*) FROM marks");
    try {
        RestoreJob::swapIn(staged, live, dataDir());
        ADD_FAILURE() << "replaced";
    } catch (const UserError& e) {
        EXPECT_TRUE(e.message().contains("in use")) << e.message().toStdString();
    }
    db.exec("COMMIT");
    EXPECT_EQ(db.scalar("SELECT n FROM marks"), 8);
    EXPECT_EQ(readFile(dataDir() + "/uploads/logo.png"), QByteArray(100, 'N'));
    EXPECT_TRUE(stagingLeft(dataDir()).isEmpty());
}

TEST_F(RestoreJobTest, a_failure_half_way_through_the_attached_files_puts_every_one_back) {
    const auto staged = RestoreJob::stageArchive(archive, dataDir(), stop);
    OfflineDb::close();
    // "rx/scan.jpg" cannot go in: a folder stands in its place. "logo.png"
    // was already moved in by then.
    QFile::remove(dataDir() + "/uploads/rx/scan.jpg");
    QDir().mkpath(dataDir() + "/uploads/rx/scan.jpg");
    auto before = liveFiles(dataDir());
    EXPECT_THROW(RestoreJob::swapIn(staged, OfflineDb::databasePath(), dataDir()), UserError);
    // The database was only made whole on its own (its WAL folded in): the
    // same rows, its journal mode aside.
    auto after = liveFiles(dataDir());
    before.erase("tillora_offline.db");
    after.erase("tillora_offline.db");
    EXPECT_TRUE(after == before);
    EXPECT_EQ(mark(OfflineDb::databasePath()), 8);
    EXPECT_EQ(integrity(OfflineDb::open()), "ok");
    EXPECT_TRUE(stagingLeft(dataDir()).isEmpty());
}

TEST_F(RestoreJobTest, a_new_file_that_will_not_open_in_place_puts_the_old_database_back) {
    auto staged = RestoreJob::stageArchive(archive, dataDir(), stop);
    OfflineDb::close();
    // Spoiled after its check, as a failing disk might.
    writeFile(staged.database, QByteArray(8192, 'x'));
    EXPECT_THROW(RestoreJob::swapIn(staged, OfflineDb::databasePath(), dataDir()), UserError);
    EXPECT_EQ(mark(OfflineDb::databasePath()), 8);
    EXPECT_EQ(readFile(dataDir() + "/uploads/logo.png"), QByteArray(100, 'N'));
    Db& db = OfflineDb::open();
    EXPECT_EQ(integrity(db), "ok");
}

TEST_F(RestoreJobTest, a_cancelled_staging_and_what_a_killed_restore_left_are_removed) {
    std::atomic<bool> cancel{true};
    EXPECT_THROW(RestoreJob::stageArchive(archive, dataDir(), cancel), UserError);
    EXPECT_TRUE(stagingLeft(dataDir()).isEmpty());

    writeFile(dataDir() + "/restore-staging-20261215/tillora.db", "patient data");
    writeFile(dataDir() + "/restore_safety/before-restore-1.part/tillora_offline.db", "half");
    RestoreJob::removeLeftovers(dataDir());
    EXPECT_TRUE(stagingLeft(dataDir()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dataDir() + "/restore_safety/before-restore-1.part"));
}

TEST_F(RestoreJobTest, only_the_newest_safety_copies_are_kept) {
    for (int i = 0; i < RestoreJob::kSafetyKept + 2; ++i) {
        const auto staged = RestoreJob::stageArchive(archive, dataDir(), stop);
        OfflineDb::close();
        RestoreJob::swapIn(staged, OfflineDb::databasePath(), dataDir());
    }
    EXPECT_EQ(QDir(RestoreJob::safetyDir(dataDir())).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(),
              RestoreJob::kSafetyKept);
}

} // namespace
} // namespace tillora
