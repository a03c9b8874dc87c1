// One backup run against a real data folder: the archive, what it holds,
// what is left behind on every path, and the pruning of old archives.
#include "store/backup_job.h"
#include "store/offline_db.h"
#include "support/test_support.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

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

QStringList namesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

class BackupJobTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        Db& db = OfflineDb::open();
        db.exec("CREATE TABLE IF NOT EXISTS marks(n INTEGER)");
        db.exec("INSERT INTO marks VALUES (7)");
        writeFile(OfflineDb::dataDir() + "/uploads/logo.png", QByteArray(3000, 'L'));
        writeFile(OfflineDb::dataDir() + "/uploads/rx/scan.jpg", QByteArray(9000, 'S'));
    }
    QString folder() const { return QDir(root()).filePath("Backups"); }
    BackupJob::Request request(const QString& stamp = "2026-12-15-0100") const {
        return {OfflineDb::databasePath(), OfflineDb::dataDir(), folder(), stamp, 1765760400, 2000};
    }
    std::atomic<bool> stop{false};
};

TEST_F(BackupJobTest, makes_a_checked_archive_and_leaves_nothing_else_behind) {
    std::vector<double> seen;
    const auto result = BackupJob::run(request(), stop, [&](double d) { seen.push_back(d); });
    EXPECT_EQ(result.archive, QDir(folder()).filePath("Tillora-Backup-2026-12-15-0100.zip"));
    EXPECT_EQ(namesIn(folder()), QStringList{"Tillora-Backup-2026-12-15-0100.zip"});
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_DOUBLE_EQ(seen.back(), 1.0);
    // No temporary copy stays in the data folder.
    for (const QString& name : namesIn(OfflineDb::dataDir())) EXPECT_FALSE(name.startsWith("backup-copy-")) << name.toStdString();

    const QString staging = QDir(root()).filePath("staging");
    QDir().mkpath(staging);
    const StagedBackup staged = BackupArchive::unpack(result.archive, staging);
    EXPECT_EQ(staged.uploads, (QStringList{"logo.png", "rx/scan.jpg"}));
    auto copy = Db::open(staged.database, Db::Options{.create = false, .readOnly = true});
    EXPECT_EQ(copy->scalar("SELECT n FROM marks"), 7);
    EXPECT_EQ(copy->scalar("PRAGMA quick_check"), "ok");
}

TEST_F(BackupJobTest, a_second_backup_in_the_same_minute_never_replaces_the_first) {
    const QString first = BackupJob::run(request(), stop).archive;
    const QByteArray before = readFile(first);
    OfflineDb::open().exec("INSERT INTO marks VALUES (8)");
    const QString second = BackupJob::run(request(), stop).archive;
    EXPECT_EQ(QFileInfo(second).fileName(), "Tillora-Backup-2026-12-15-0100-2.zip");
    EXPECT_EQ(readFile(first), before);
    EXPECT_EQ(BackupJob::archivesIn(folder()).size(), 2);
}

TEST_F(BackupJobTest, a_stopped_or_failed_run_leaves_no_copy_and_no_part_file) {
    // Stopped from the first progress report on.
    stop = true;
    EXPECT_THROW(BackupJob::run(request(), stop), UserError);
    stop = false;
    EXPECT_TRUE(namesIn(folder()).isEmpty()) << namesIn(folder()).join(", ").toStdString();

    // Stopped half way through the archive.
    std::atomic<bool> late{false};
    EXPECT_THROW(BackupJob::run(request(), late, [&](double d) { if (d > 0.5) late = true; }), UserError);
    EXPECT_TRUE(namesIn(folder()).isEmpty()) << namesIn(folder()).join(", ").toStdString();

    // A folder that cannot be made (a file stands in its way).
    writeFile(QDir(root()).filePath("blocked"), "x");
    auto r = request();
    r.folder = QDir(root()).filePath("blocked/Backups");
    try {
        BackupJob::run(r, stop);
        ADD_FAILURE() << "no error";
    } catch (const UserError& e) {
        EXPECT_TRUE(e.message().contains("cannot be created")) << e.message().toStdString();
    }
    for (const QString& name : namesIn(OfflineDb::dataDir())) EXPECT_FALSE(name.startsWith("backup-copy-")) << name.toStdString();
}

TEST_F(BackupJobTest, what_a_killed_run_left_is_cleared_by_the_next_run) {
    writeFile(OfflineDb::dataDir() + "/backup-copy-1765760000000000.db", "patient data");
    writeFile(folder() + "/Tillora-Backup-2026-12-14-2300.zip.part", "half");
    writeFile(folder() + "/Tillora-Backup-2026-12-14-2300.zip.part.AbC123", "half");
    writeFile(folder() + "/notes.txt", "the owner's own file");
    BackupJob::run(request(), stop);
    EXPECT_EQ(namesIn(folder()), (QStringList{"Tillora-Backup-2026-12-15-0100.zip", "notes.txt"}));
    EXPECT_FALSE(QFileInfo::exists(OfflineDb::dataDir() + "/backup-copy-1765760000000000.db"));
}

// Whether an archive opens whole with the reader a restore uses.
bool opens(const QString& archive) {
    try {
        ArchiveReader reader(archive);
        return reader.find("tillora.db") != nullptr;
    } catch (const ArchiveError&) {
        return false;
    }
}

// Thirty good archives already in the folder (some cut short beside them),
// then backups made on days whose clock reading jumps about: after each, the
// archives made since stay, every one, and exactly thirty good ones remain.
TEST_F(BackupJobTest, pruning_keeps_the_thirty_newest_made_good_archives_whatever_the_clock_and_names_say) {
    struct Case {
        const char* what;
        QString earlier;       // the thirty earlier archives' stamps, "%1" the day 01..30
        QStringList cut;       // archives cut short, with names newer than the good ones
        QStringList runs;      // the clock's readings at the backups that follow
    };
    const std::vector<Case> cases = {
        {"the clock ran a year ahead, then was put right", "2027-11-%1-0900", {},
         {"2026-12-15-0100", "2026-12-16-0100", "2026-12-17-0100"}},
        {"the clock runs behind", "2026-11-%1-0900", {}, {"2025-01-01-0100", "2025-01-02-0100", "2025-01-03-0100"}},
        {"the clock jumps", "2026-11-%1-0900", {}, {"2026-12-15-0100", "2027-06-01-0100", "2025-03-01-0100", "2026-12-16-0100"}},
        {"damaged archives with newer names", "2026-11-%1-0900",
         {"2026-12-20-0900", "2026-12-21-0900", "2026-12-22-0900", "2026-12-23-0900", "2026-12-24-0900"},
         {"2026-12-15-0100", "2026-12-16-0100"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(folder()).removeRecursively();
        const QString made = BackupJob::run(request("2000-01-01-0000"), stop).archive;
        for (int d = 1; d <= 30; ++d)
            ASSERT_TRUE(QFile::copy(made, folder() + "/Tillora-Backup-" + c.earlier.arg(d, 2, 10, QChar('0')) + ".zip"));
        for (const QString& stamp : c.cut) writeFile(folder() + "/Tillora-Backup-" + stamp + ".zip", readFile(made).left(2000));
        // Other files are never counted nor deleted.
        writeFile(folder() + "/notes.zip", "n");
        writeFile(folder() + "/Tillora-Backup-2030-01-01-0000.ZIP", "upper");
        QFile::remove(made);

        QStringList ours;
        for (const QString& stamp : c.runs) {
            SCOPED_TRACE(stamp.toStdString());
            auto r = request(stamp);
            r.mtime = QDateTime::fromString(stamp, "yyyy-MM-dd-HHmm").toSecsSinceEpoch();
            ours << BackupJob::run(r, stop).archive;
            EXPECT_TRUE(BackupJob::prune(folder(), 30, ours.last()).isEmpty());
            const QStringList left = BackupJob::archivesIn(folder());
            for (const QString& mine : ours) EXPECT_TRUE(left.contains(mine)) << mine.toStdString();
            EXPECT_EQ(std::count_if(left.begin(), left.end(), opens), 30);
        }
        // Cut-short archives ranked below the oldest good one kept went with it.
        for (const QString& stamp : c.cut) EXPECT_FALSE(QFileInfo::exists(folder() + "/Tillora-Backup-" + stamp + ".zip"));
        EXPECT_TRUE(QFileInfo::exists(folder() + "/notes.zip"));
        EXPECT_TRUE(QFileInfo::exists(folder() + "/Tillora-Backup-2030-01-01-0000.ZIP"));
    }
}

TEST_F(BackupJobTest, the_till_keeps_writing_while_a_backup_runs) {
    Db& db = OfflineDb::open();
    db.exec("CREATE TABLE IF NOT EXISTS filler(b BLOB)");
    db.exec("BEGIN");
    for (int i = 0; i < 400; ++i) db.exec("INSERT INTO filler VALUES (randomblob(16000))");
    db.exec("COMMIT");
    std::atomic<bool> done{false};
    BackupJob::Result result;
    std::thread worker([&] {
        result = BackupJob::run(request(), stop);
        done = true;
    });
    int sales = 0;
    while (!done) {
        db.exec("INSERT INTO marks VALUES (9)");
        ++sales;
    }
    worker.join();
    EXPECT_GT(sales, 0);
    const QString staging = QDir(root()).filePath("staging");
    QDir().mkpath(staging);
    auto copy = Db::open(BackupArchive::unpack(result.archive, staging).database, Db::Options{.create = false, .readOnly = true});
    EXPECT_EQ(copy->scalar("PRAGMA quick_check"), "ok");
    EXPECT_EQ(copy->scalar("SELECT COUNT(*) FROM filler"), 400);
}

} // namespace
} // namespace tillora
