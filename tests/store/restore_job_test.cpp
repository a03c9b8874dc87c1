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
#include <QLocale>
#include <QLockFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>

namespace tillora {
namespace {

using test::DataFolderTest;
using test::readFile;
using test::writeFile;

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

QStringList safetyCopies(const QString& dataDir) {
    return QDir(RestoreJob::safetyDir(dataDir)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
}

// The attached files alone, by path inside "uploads".
std::map<QString, QByteArray> uploadsIn(const QString& folder) {
    std::map<QString, QByteArray> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        out[QDir(folder).relativeFilePath(p)] = readFile(p);
    }
    return out;
}

// The activity rows a restore wrote: action and who.
std::vector<std::pair<QString, QString>> restoreRows(const QString& path) {
    std::vector<std::pair<QString, QString>> out;
    auto db = Db::open(path, Db::Options{.create = false, .readOnly = true});
    for (const Json& r : db->query("SELECT action, user_name FROM audit_log WHERE action LIKE 'Restored from%' ORDER BY id"))
        out.emplace_back(QString::fromStdString(asText(r["action"])), QString::fromStdString(asText(r["user_name"])));
    return out;
}

class RestoreJobTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        Db& db = OfflineDb::open();
        db.exec("CREATE TABLE IF NOT EXISTS marks(n INTEGER)");
        db.exec("INSERT INTO marks VALUES (7)");
        db.exec("INSERT INTO businesses (companyName) VALUES ('Afya Chemist')");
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
    auto staged = RestoreJob::stageArchive(archive, dataDir(), stop);
    EXPECT_EQ(staged.uploads, (QStringList{"logo.png", "rx/scan.jpg"}));
    staged.by = "Wanjiru";
    OfflineDb::close();
    const auto oldUploads = uploadsIn(dataDir() + "/uploads");
    const QString safety = RestoreJob::swapIn(staged, OfflineDb::databasePath(), dataDir());

    EXPECT_EQ(mark(OfflineDb::databasePath()), 7);
    EXPECT_EQ(readFile(dataDir() + "/uploads/logo.png"), QByteArray(3000, 'L'));
    EXPECT_EQ(readFile(dataDir() + "/uploads/rx/scan.jpg"), QByteArray(9000, 'S'));
    // Files the archive does not hold stay.
    EXPECT_EQ(readFile(dataDir() + "/uploads/later.png"), "added after the backup");
    // The old database and every old attached file are kept.
    EXPECT_EQ(mark(safety), 8);
    EXPECT_TRUE(uploadsIn(QFileInfo(safety).absolutePath() + "/uploads") == oldUploads);
    EXPECT_TRUE(stagingLeft(dataDir()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(OfflineDb::databasePath() + "-wal"));
    EXPECT_FALSE(QFileInfo::exists(RestoreJob::journalPath(dataDir())));
    // The activity log of the restored data says what was restored, once;
    // the kept old database knows nothing of it.
    const QString made = QLocale(QLocale::English).toString(QDateTime::fromSecsSinceEpoch(1765760400), "d MMM yyyy, HH:mm");
    EXPECT_EQ(restoreRows(OfflineDb::databasePath()),
              (std::vector<std::pair<QString, QString>>{
                  {"Restored from Tillora-Backup-2026-12-15-0100.zip, made " + made, "Wanjiru"}}));
    EXPECT_TRUE(restoreRows(safety).empty());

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
    const auto before = uploadsIn(dataDir() + "/uploads");
    RestoreJob::swapIn(staged, OfflineDb::databasePath(), dataDir());
    EXPECT_EQ(mark(OfflineDb::databasePath()), 8);
    EXPECT_TRUE(uploadsIn(dataDir() + "/uploads") == before);
    const QString made = QLocale(QLocale::English).toString(QFileInfo(copy).lastModified(), "d MMM yyyy, HH:mm");
    EXPECT_EQ(restoreRows(OfflineDb::databasePath()),
              (std::vector<std::pair<QString, QString>>{{"Restored from tillora-2026-12-14.db, made " + made, ""}}));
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

// The live attached files the backup does not hold stay, in their folders,
// empty folders too; a file of one where the other has a folder is refused
// before anything changed.
TEST_F(RestoreJobTest, live_attached_files_the_backup_lacks_stay_and_a_file_against_a_folder_is_refused) {
    writeFile(dataDir() + "/uploads/rx/old/kept.pdf", "an older scan");
    QDir().mkpath(dataDir() + "/uploads/empty");
    {
        const auto staged = RestoreJob::stageArchive(archive, dataDir(), stop);
        OfflineDb::close();
        RestoreJob::swapIn(staged, OfflineDb::databasePath(), dataDir());
    }
    EXPECT_EQ(readFile(dataDir() + "/uploads/rx/old/kept.pdf"), "an older scan");
    EXPECT_EQ(readFile(dataDir() + "/uploads/rx/scan.jpg"), QByteArray(9000, 'S'));
    EXPECT_TRUE(QFileInfo(dataDir() + "/uploads/empty").isDir());

    struct Case {
        const char* what;
        std::function<void()> make;
        const char* says;
    } cases[] = {
        {"a folder where the backup has a file",
         [&] {
             QFile::remove(dataDir() + "/uploads/rx/scan.jpg");
             writeFile(dataDir() + "/uploads/rx/scan.jpg/inside.txt", "x");
         },
         "a folder stands where an attached file goes (rx/scan.jpg)"},
        {"a file where the backup has a folder",
         [&] {
             QDir(dataDir() + "/uploads/rx").removeRecursively();
             writeFile(dataDir() + "/uploads/rx", "a file named like the folder");
         },
         "a file stands where the backup has a folder (rx)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        const auto staged = RestoreJob::stageArchive(archive, dataDir(), stop);
        const auto before = liveFiles(dataDir());
        const QStringList copies = safetyCopies(dataDir());
        try {
            RestoreJob::swapIn(staged, OfflineDb::databasePath(), dataDir());
            ADD_FAILURE() << "restored";
        } catch (const UserError& e) {
            EXPECT_TRUE(e.message().contains(c.says)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains("Nothing on this computer was changed")) << e.message().toStdString();
        }
        EXPECT_TRUE(liveFiles(dataDir()) == before);
        EXPECT_EQ(safetyCopies(dataDir()), copies);
        EXPECT_TRUE(stagingLeft(dataDir()).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(RestoreJob::journalPath(dataDir())));
    }
}

// A failure at any step of the swap, before or after the live files began to
// move, undoes it: the old database with the old files, byte for byte (the
// database's bytes aside: its WAL was folded in first), no activity row, no
// safety copy, no journal and no staging folder left.
TEST_F(RestoreJobTest, a_failure_at_any_step_of_the_swap_puts_the_old_database_and_files_back) {
    OfflineDb::close();
    for (const char* failAt : {"safety copied", "recorded", "carry over", "syncing", "journal written", "uploads out",
                               "uploads in", "database", "trial open"}) {
        SCOPED_TRACE(failAt);
        const auto staged = RestoreJob::stageArchive(archive, dataDir(), stop);
        const auto before = uploadsIn(dataDir() + "/uploads");
        bool failed = false;
        RestoreJob::setProbeForTests([&](const char* step) {
            if (!failed && std::string(step) == failAt) {
                failed = true;
                throw UserError("the disk failed");
            }
        });
        EXPECT_THROW(RestoreJob::swapIn(staged, OfflineDb::databasePath(), dataDir()), UserError);
        RestoreJob::setProbeForTests({});
        EXPECT_TRUE(failed);
        EXPECT_EQ(mark(OfflineDb::databasePath()), 8);
        EXPECT_TRUE(restoreRows(OfflineDb::databasePath()).empty());
        EXPECT_TRUE(uploadsIn(dataDir() + "/uploads") == before);
        EXPECT_TRUE(safetyCopies(dataDir()).isEmpty()) << safetyCopies(dataDir()).join(", ").toStdString();
        EXPECT_TRUE(stagingLeft(dataDir()).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(RestoreJob::journalPath(dataDir())));
    }
    EXPECT_EQ(integrity(OfflineDb::open()), "ok");
}

// A cut-off restore's journal is what the next start goes by; one it cannot
// follow stops the start with a message, touching nothing.
TEST_F(RestoreJobTest, a_journal_that_cannot_be_followed_stops_the_start_and_touches_nothing) {
    const auto staged = RestoreJob::stageArchive(archive, dataDir(), stop);
    OfflineDb::close();
    const QString journal = RestoreJob::journalPath(dataDir());
    const QString stagingName = QFileInfo(staged.folder).fileName();
    struct Case {
        const char* what;
        QByteArray text;
    } cases[] = {
        {"not JSON", "{\"staging\": "},
        {"an unknown step", R"({"staging":")" + stagingName.toUtf8() +
                                R"(","safety":"before-restore-1","database":"tillora.db","hadDatabase":true,"step":"later"})"},
        {"a folder outside the data folder",
         R"({"staging":"../elsewhere","safety":"before-restore-1","database":"tillora.db","hadDatabase":true,"step":"done"})"},
        {"a safety copy by path",
         R"({"staging":")" + stagingName.toUtf8() +
             R"(","safety":"/tmp/before-restore-1","database":"tillora.db","hadDatabase":true,"step":"database"})"},
    };
    const auto before = liveFiles(dataDir());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(journal, c.text);
        try {
            OfflineDb::open();
            ADD_FAILURE() << "opened";
        } catch (const UserError& e) {
            EXPECT_TRUE(e.message().contains("cannot be read")) << e.message().toStdString();
        }
        EXPECT_EQ(OfflineDb::handle(), nullptr);
        EXPECT_TRUE(liveFiles(dataDir()) == before);
        EXPECT_TRUE(QFileInfo::exists(staged.folder));
        EXPECT_EQ(readFile(journal), c.text);
        // What only removes leftovers leaves the journal's folders alone.
        RestoreJob::removeLeftovers(dataDir());
        EXPECT_TRUE(QFileInfo::exists(staged.folder));
    }
    QFile::remove(journal);
    RestoreJob::discard(staged);
}

TEST_F(RestoreJobTest, an_unreadable_journal_names_the_safety_copy_as_the_way_back) {
    OfflineDb::close();
    const QString journal = RestoreJob::journalPath(dataDir());
    writeFile(journal, "{\"staging\": ");
    const auto said = [&] {
        try {
            OfflineDb::open();
        } catch (const UserError& e) {
            return e.message();
        }
        return QStringLiteral("opened");
    };
    // No safety copy: nothing to go back to, and it says so.
    const QString none = said();
    EXPECT_TRUE(none.contains("No copy of the data from before the restore was kept")) << none.toStdString();
    EXPECT_FALSE(none.contains("Ask for help")) << none.toStdString();

    // The newest safety copy (not a killed one's ".part") is the way back.
    const QString safety = RestoreJob::safetyDir(dataDir());
    writeFile(safety + "/before-restore-20261213-090000-000/tillora_offline.db", "old");
    writeFile(safety + "/before-restore-20261214-090000-000/tillora_offline.db", "newer");
    QDir().mkpath(safety + "/before-restore-20261215-090000-000.part");
    const QString named = said();
    EXPECT_TRUE(named.contains(QDir::toNativeSeparators(safety + "/before-restore-20261214-090000-000")))
        << named.toStdString();
    EXPECT_TRUE(named.contains("tillora_offline.db")) << named.toStdString();
    EXPECT_TRUE(named.contains("\"uploads\"")) << named.toStdString();
    EXPECT_FALSE(named.contains(".part")) << named.toStdString();
    EXPECT_EQ(OfflineDb::handle(), nullptr);
    QFile::remove(journal);
}

// While another program restores into the folder (it holds the lock), the
// journal it writes is its own: a start refuses instead of undoing it under it.
TEST_F(RestoreJobTest, a_start_during_another_programs_restore_waits_for_it) {
    OfflineDb::close();
    writeFile(RestoreJob::journalPath(dataDir()),
              R"({"staging":"restore-staging-1","safety":"before-restore-1","database":"tillora.db","hadDatabase":true,"step":"uploads-in"})");
    QDir(dataDir()).rename("uploads", "uploads-aside");
    QLockFile other(dataDir() + "/restore.lock");
    ASSERT_TRUE(other.tryLock(0));
    try {
        OfflineDb::open();
        ADD_FAILURE() << "opened";
    } catch (const UserError& e) {
        EXPECT_TRUE(e.message().contains("restoring a backup in another window")) << e.message().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(dataDir() + "/uploads"));
    other.unlock();
    QFile::remove(RestoreJob::journalPath(dataDir()));
    QDir(dataDir()).rename("uploads-aside", "uploads");
    EXPECT_EQ(OfflineDb::open().scalar("SELECT n FROM marks"), 8);
}

// A data folder that takes no new file is not "another window": the start
// names the folder and the system's reason, offers no restore (it would
// write into that folder), and changes nothing. So too when a restore killed
// before the folder became read-only left its lock, which nothing can take
// over there and which reads as held.
TEST_F(RestoreJobTest, a_read_only_data_folder_is_named_not_taken_for_another_restore) {
    OfflineDb::close();
    const QString journal = RestoreJob::journalPath(dataDir());
    const QByteArray text =
        R"({"staging":"restore-staging-1","safety":"before-restore-1","database":"tillora.db","hadDatabase":true,"step":"uploads-in"})";
    writeFile(journal, text);
    const auto setMode = [](const QString& path, mode_t mode) { ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0); };
    setMode(root(), 0755);
    // A lock file names the process that made it; this one is long gone.
    for (const bool lockLeft : {false, true}) {
        SCOPED_TRACE(lockLeft ? "a lock left by a killed restore" : "no lock left");
        if (lockLeft) writeFile(dataDir() + "/restore.lock", "999999999\nTilloraPOS\n\n");
        setMode(dataDir(), 0555);
        QString message;
        bool outOfReach = false;
        {
            test::AsAnotherUser other;
            try {
                RestoreJob::recover(dataDir(), dataDir() + "/tillora_offline.db");
            } catch (const DataOutOfReach& e) {
                message = e.message();
                outOfReach = true;
            } catch (const UserError& e) {
                message = e.message();
            }
        }
        setMode(dataDir(), 0700);
        EXPECT_EQ(message, "Tillora cannot write to its data folder: the folder \"" + dataDir() +
                               "\" is read-only (Permission denied). Make the folder and its drive writable again (a USB "
                               "drive or memory card may have a lock switch), then start Tillora again.");
        EXPECT_TRUE(outOfReach) << "a restore offered where it cannot help";
        EXPECT_EQ(readFile(journal), text);
    }
    QFile::remove(journal);
}

// The leftovers' clean-up leaves alone what a restore under way (it holds
// the lock) is working on; once the lock is let go they are removed.
TEST_F(RestoreJobTest, leftovers_are_left_to_a_restore_that_holds_the_lock) {
    writeFile(dataDir() + "/restore-staging-20261216/tillora.db", "patient data being unpacked");
    {
        QLockFile other(dataDir() + "/restore.lock");
        ASSERT_TRUE(other.tryLock(0));
        RestoreJob::removeLeftovers(dataDir());
        EXPECT_EQ(stagingLeft(dataDir()), QStringList{"restore-staging-20261216"});
    }
    RestoreJob::removeLeftovers(dataDir());
    EXPECT_TRUE(stagingLeft(dataDir()).isEmpty());
}

TEST_F(RestoreJobTest, a_new_file_that_will_not_open_in_place_puts_the_old_database_back) {
    auto staged = RestoreJob::stageArchive(archive, dataDir(), stop);
    OfflineDb::close();
    const auto before = uploadsIn(dataDir() + "/uploads");
    // Spoiled after its check, as a failing disk might (after the activity
    // row went in, just before the swap).
    RestoreJob::setProbeForTests([&](const char* step) {
        if (std::string(step) == "uploads out") writeFile(staged.database, QByteArray(8192, 'x'));
    });
    try {
        RestoreJob::swapIn(staged, OfflineDb::databasePath(), dataDir());
        ADD_FAILURE() << "restored";
    } catch (const UserError& e) {
        EXPECT_TRUE(e.message().contains("would not open")) << e.message().toStdString();
    }
    RestoreJob::setProbeForTests({});
    EXPECT_EQ(mark(OfflineDb::databasePath()), 8);
    EXPECT_TRUE(uploadsIn(dataDir() + "/uploads") == before);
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

// Safety copies left with later names (a clock that ran ahead), some of them
// without a whole database: every restore's own safety copy stays and is
// what it reports, and the three newest made good ones remain.
TEST_F(RestoreJobTest, each_restores_safety_copy_stays_whatever_names_the_older_ones_carry) {
    struct Case {
        const char* what;
        int good;    // safety folders with a whole database, named later than any restore now makes
        int damaged; // the same, their database cut short or missing
    };
    const std::vector<Case> cases = {
        {"three good safety copies with later names", 3, 0},
        {"damaged ones with later names beside good ones", 2, 2},
    };
    const QString safetyRoot = RestoreJob::safetyDir(dataDir());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OfflineDb::close();
        QDir(safetyRoot).removeRecursively();
        const QByteArray whole = readFile(OfflineDb::databasePath());
        QStringList later;
        for (int i = 0; i < c.good + c.damaged; ++i) {
            later << safetyRoot + QString("/before-restore-29991231-2359%1-000").arg(i, 2, 10, QChar('0'));
            const QString db = later.last() + "/tillora_offline.db";
            if (i < c.good)
                writeFile(db, whole);
            else if (i % 2)
                writeFile(db, whole.left(whole.size() / 2));
            else
                QDir().mkpath(later.last());
        }

        QStringList ours;
        for (int restore = 0; restore < 2; ++restore) {
            SCOPED_TRACE(restore);
            const auto staged = RestoreJob::stageArchive(archive, dataDir(), stop);
            OfflineDb::close();
            const QString safety = RestoreJob::swapIn(staged, OfflineDb::databasePath(), dataDir());
            EXPECT_TRUE(QFileInfo(safety).isFile()) << "the copy reported stands: " << safety.toStdString();
            ours << QFileInfo(safety).absolutePath();
            for (const QString& mine : ours) EXPECT_TRUE(QFileInfo::exists(mine + "/tillora_offline.db")) << mine.toStdString();
            int good = 0;
            for (const QString& name : QDir(safetyRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                const QString path = safetyRoot + "/" + name;
                if (ours.contains(path) || (later.indexOf(path) >= 0 && later.indexOf(path) < c.good)) ++good;
            }
            EXPECT_EQ(good, RestoreJob::kSafetyKept);
        }
    }
}

} // namespace
} // namespace tillora
