// One backup run against a real data folder: the archive, what it holds,
// what is left behind on every path, and the pruning of old archives.
#include "store/backup_job.h"
#include "store/disk_errors.h"
#include "store/offline_db.h"
#include "support/test_support.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tillora {
namespace {

using test::AsAnotherUser;
using test::DataFolderTest;
using test::readFile;
using test::writeFile;

// The Hidden and System filters bring in dot files and, on Unix, special entries such as broken
// links, so a leftover cannot escape the checks by its name. Subfolders are not listed. A folder
// that does not exist gives an empty list, so an empty result does not prove that the folder was
// made.
QStringList namesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Each test starts with one known row in the database and two uploads, one of them in a subfolder,
// and gets its backups in a folder beside them. The tests build a request, hand it to the job with
// the stop flag, and then look at the folders and the archive themselves.
class BackupJobTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        Db& db = OfflineDb::open();
        db.exec("CREATE TABLE IF NOT EXISTS marks(n INTEGER)");
        // The 7 is read back from the unpacked copy, which shows that the row travelled through
        // the archive.
        db.exec("INSERT INTO marks VALUES (7)");
        // One file lies directly in uploads and one below it, so the archive has to keep relative
        // paths and not just file names. The leftovers test also compares the logo byte for byte,
        // so its size and letter are repeated there.
        writeFile(OfflineDb::dataDir() + "/uploads/logo.png", QByteArray(3000, 'L'));
        writeFile(OfflineDb::dataDir() + "/uploads/rx/scan.jpg", QByteArray(9000, 'S'));
    }
    // Only the path is built here, nothing is created. A test that needs the folder beforehand has
    // to make it or write a file into it.
    QString folder() const { return QDir(root()).filePath("Backups"); }
    // The stamp ends up in the archive's name, so two requests with the default stamp ask for the
    // same file name. A test that plays with the clock must set mtime as well as the stamp, as the
    // pruning test does, because the time given here is fixed.
    BackupJob::Request request(const QString& stamp = "2026-12-15-0100") const {
        return {OfflineDb::databasePath(), OfflineDb::dataDir(), folder(), stamp, 1765760400, 2000};
    }
    // The run takes this flag by reference and may be on another thread, hence the atomic. A test
    // that raises it must lower it again before its next run.
    std::atomic<bool> stop{false};
};

TEST_F(BackupJobTest, makes_a_checked_archive_and_leaves_nothing_else_behind) {
    std::vector<double> seen;
    const auto result = BackupJob::run(request(), stop, [&](double d) { seen.push_back(d); });
    EXPECT_EQ(result.archive, QDir(folder()).filePath("Tillora-Backup-2026-12-15-0100.zip"));
    // The whole listing is compared, not just the presence of the archive, so a part file left
    // beside it fails the test.
    EXPECT_EQ(namesIn(folder()), QStringList{"Tillora-Backup-2026-12-15-0100.zip"});
    ASSERT_FALSE(seen.empty());
    // Equal neighbours count as sorted: progress may stand still between two reports but may not
    // go back, and it has to end at exactly 1.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_DOUBLE_EQ(seen.back(), 1.0);
    // No temporary copy stays in the data folder.
    for (const QString& name : namesIn(OfflineDb::dataDir())) EXPECT_FALSE(name.startsWith("backup-copy-")) << name.toStdString();

    const QString staging = QDir(root()).filePath("staging");
    QDir().mkpath(staging);
    const StagedBackup staged = BackupArchive::unpack(result.archive, staging);
    // Names are relative to the uploads folder, with forward slashes, and the list is compared in
    // order.
    EXPECT_EQ(staged.uploads, (QStringList{"logo.png", "rx/scan.jpg"}));
    // Opened without create and read only, so the row can only come from the unpacked file and the
    // check itself does not change it.
    auto copy = Db::open(staged.database, Db::Options{.create = false, .readOnly = true});
    EXPECT_EQ(copy->scalar("SELECT n FROM marks"), 7);
    EXPECT_EQ(copy->scalar("PRAGMA quick_check"), "ok");
}

TEST_F(BackupJobTest, a_second_backup_in_the_same_minute_never_replaces_the_first) {
    const QString first = BackupJob::run(request(), stop).archive;
    const QByteArray before = readFile(first);
    // The database has to differ between the two runs. Without this row the second archive could
    // hold the same bytes as the first, and the comparison below would not show whether the first
    // had been overwritten.
    OfflineDb::open().exec("INSERT INTO marks VALUES (8)");
    const QString second = BackupJob::run(request(), stop).archive;
    // The counter goes after the stamp and before the extension. The count of two below shows that
    // archivesIn also recognises names with such a counter.
    EXPECT_EQ(QFileInfo(second).fileName(), "Tillora-Backup-2026-12-15-0100-2.zip");
    EXPECT_EQ(readFile(first), before);
    EXPECT_EQ(BackupJob::archivesIn(folder()).size(), 2);
}

TEST_F(BackupJobTest, a_stopped_or_failed_run_leaves_no_copy_and_no_part_file) {
    // Stopped from the first progress report on.
    stop = true;
    // The flag is already up when the run begins, so this covers a stop before any real work is
    // done.
    EXPECT_THROW(BackupJob::run(request(), stop), UserError);
    // Lowered for the blocked folder further down, which uses the same flag. Left up, that run
    // could end because it was stopped, and the message compared there would be the wrong one.
    stop = false;
    EXPECT_TRUE(namesIn(folder()).isEmpty()) << namesIn(folder()).join(", ").toStdString();

    // Stopped half way through the archive.
    std::atomic<bool> late{false};
    // The callback raises the flag from inside the run, so the run has to look at it again after
    // the work has begun. By then there are files to clear away.
    EXPECT_THROW(BackupJob::run(request(), late, [&](double d) { if (d > 0.5) late = true; }), UserError);
    EXPECT_TRUE(namesIn(folder()).isEmpty()) << namesIn(folder()).join(", ").toStdString();

    // A folder that cannot be made (a file stands in its way).
    writeFile(QDir(root()).filePath("blocked"), "x");
    auto r = request();
    // A path that goes through a plain file cannot be created by anyone, not even a superuser, so
    // this failure needs no change of rights.
    r.folder = QDir(root()).filePath("blocked/Backups");
    try {
        BackupJob::run(r, stop);
        // Without this line a run that succeeds would skip the catch block and the test would pass
        // without comparing anything.
        ADD_FAILURE() << "no error";
    } catch (const UserError& e) {
        EXPECT_EQ(e.message(), "The backup could not be made: the folder \"" + r.folder + "\" cannot be created: the file \"" +
                                   QDir(root()).filePath("blocked") + "\" stands in its way. Is the drive plugged in?");
    }
    // Checked once at the end for all the runs above: a copy left by any of them would still be in
    // the data folder.
    for (const QString& name : namesIn(OfflineDb::dataDir())) EXPECT_FALSE(name.startsWith("backup-copy-")) << name.toStdString();
}

TEST_F(BackupJobTest, what_a_killed_run_left_is_cleared_by_the_next_run) {
    // The leftovers carry the stamp of an earlier day, not that of the run below, so they have to
    // be found by the pattern of their names and not as files the new run would write over.
    writeFile(OfflineDb::dataDir() + "/backup-copy-1765760000000000.db", "patient data");
    writeFile(folder() + "/Tillora-Backup-2026-12-14-2300.zip.part", "half");
    writeFile(folder() + "/Tillora-Backup-2026-12-14-2300.zip.part.AbC123", "half");
    writeFile(folder() + "/notes.txt", "the owner's own file");
    BackupJob::run(request(), stop);
    // Sorting by name is case-sensitive here, so the capital T comes before the small n.
    EXPECT_EQ(namesIn(folder()), (QStringList{"Tillora-Backup-2026-12-15-0100.zip", "notes.txt"}));
    EXPECT_FALSE(QFileInfo::exists(OfflineDb::dataDir() + "/backup-copy-1765760000000000.db"));
}

// Whether an archive opens whole with the reader a restore uses.
bool opens(const QString& archive) {
    // An archive counts as good when the reader accepts it and it holds the database. A readable
    // ZIP without tillora.db is not good, and an exception other than ArchiveError is not
    // swallowed but fails the test.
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
    // In the first case thirty archives are stamped November 2027 and the next backup 2026-12-15.
    // That makes 31 good ones, so one must go, and by name the lowest is the one just made. The
    // test demands that it stays and one of the earlier thirty goes. The other cases turn this
    // round, mix both directions, or add damaged files whose names rank highest.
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
        // Every case starts from an empty place, otherwise archives of the case before would be
        // counted among the thirty.
        QDir(folder()).removeRecursively();
        // One real backup is made and then copied thirty times, which gives thirty archives that
        // open without thirty runs.
        const QString made = BackupJob::run(request("2000-01-01-0000"), stop).archive;
        // The day is padded to two digits, so 3 gives "2026-11-03-0900". November has thirty days,
        // so every stamp is a real date.
        for (int d = 1; d <= 30; ++d)
            ASSERT_TRUE(QFile::copy(made, folder() + "/Tillora-Backup-" + c.earlier.arg(d, 2, 10, QChar('0')) + ".zip"));
        // A ZIP keeps its directory at the end of the file, so keeping just the front makes it
        // unreadable. This needs an archive longer than 2000 bytes.
        for (const QString& stamp : c.cut) writeFile(folder() + "/Tillora-Backup-" + stamp + ".zip", readFile(made).left(2000));
        // Other files are never counted nor deleted.
        writeFile(folder() + "/notes.zip", "n");
        // Matches the archive pattern except for the capital extension, so it shows that names are
        // compared with case.
        writeFile(folder() + "/Tillora-Backup-2030-01-01-0000.ZIP", "upper");
        // The model for the copies has to go, or it would be a thirty-first good archive before
        // the first run.
        QFile::remove(made);

        // Grows with every run, so each round checks all the archives made since the thirty and
        // not just the latest.
        QStringList ours;
        for (const QString& stamp : c.runs) {
            SCOPED_TRACE(stamp.toStdString());
            auto r = request(stamp);
            // The stamp is read as local time. The file's time thus jumps together with its name,
            // and neither alone tells which archive was made last.
            r.mtime = QDateTime::fromString(stamp, "yyyy-MM-dd-HHmm").toSecsSinceEpoch();
            ours << BackupJob::run(r, stop).archive;
            // The archive just made is named to prune, which is told to keep thirty. The clock
            // cannot supply that knowledge in these cases.
            EXPECT_TRUE(BackupJob::prune(folder(), 30, ours.last()).isEmpty());
            const QStringList left = BackupJob::archivesIn(folder());
            for (const QString& mine : ours) EXPECT_TRUE(left.contains(mine)) << mine.toStdString();
            // Only archives that open are counted, so a damaged one that takes up a place among
            // the thirty would show as 29 or fewer.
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
    // One transaction around the loop spares 400 separate commits.
    db.exec("BEGIN");
    // 400 blobs of 16,000 random bytes make about 6.4 MB that hardly compress, which keeps the
    // backup busy long enough for writes to fall into it.
    for (int i = 0; i < 400; ++i) db.exec("INSERT INTO filler VALUES (randomblob(16000))");
    db.exec("COMMIT");
    std::atomic<bool> done{false};
    BackupJob::Result result;
    std::thread worker([&] {
        result = BackupJob::run(request(), stop);
        done = true;
    });
    int sales = 0;
    // Writes go on through the test's connection until the worker reports the end, so copying,
    // packing and writing overlap.
    while (!done) {
        db.exec("INSERT INTO marks VALUES (9)");
        ++sales;
    }
    // Joined before result is read: the worker assigns it, and this thread may touch it only
    // afterwards.
    worker.join();
    EXPECT_GT(sales, 0);
    const QString staging = QDir(root()).filePath("staging");
    QDir().mkpath(staging);
    auto copy = Db::open(BackupArchive::unpack(result.archive, staging).database, Db::Options{.create = false, .readOnly = true});
    EXPECT_EQ(copy->scalar("PRAGMA quick_check"), "ok");
    // The filler was committed before the run began, so all 400 rows must be in the copy. The
    // number of marks depends on timing and is not compared.
    EXPECT_EQ(copy->scalar("SELECT COUNT(*) FROM filler"), 400);
}

// What a killed run leaves is known by its exact name; anything else in the
// two folders, however alike, stays.
TEST_F(BackupJobTest, what_a_killed_run_left_goes_and_nothing_else_is_touched) {
    const QString data = OfflineDb::dataDir();
    writeFile(root() + "/outside.txt", "the owner's file a link points to");
    // Each row pairs a path with whether it has to go. Most of those that stay differ from a
    // leftover in one point: letters in place of digits, a further extension, the case of the
    // name, or the folder they lie in.
    const struct {
        QString path;
        bool removed;
    } files[] = {
        {data + "/backup-copy-1765760000000000.db", true},
        {data + "/backup-copy-1765760000000000.db-journal", true},
        {data + "/backup-copy-notes.db", false},
        {data + "/backup-copy-1765760000000000.db.bak", false},
        {data + "/auto_backups/backup-copy-1765760000000000.db", false}, // not in the folder itself
        {folder() + "/Tillora-Backup-2026-12-14-2300.zip.part", true},
        {folder() + "/Tillora-Backup-2026-12-14-2300.zip.part.writing", true},
        {folder() + "/Tillora-Backup-2026-12-14-2300-2.zip.part.writing", true},
        {folder() + "/Tillora-Backup-2026-12-14-2300.zip.part.AbC123", true},
        {folder() + "/Tillora-Backup-2026-12-14-2300.zip", false}, // a finished archive
        {folder() + "/Tillora-Backup-mine.zip.part", false},
        {folder() + "/Tillora-Backup-2026-12-14-2300.zip.partial", false},
        {folder() + "/tillora-backup-2026-12-14-2300.zip.part", false},
        {folder() + "/notes.txt", false},
    };
    for (const auto& f : files) writeFile(f.path, "x");
    // A folder named like a leftover, and a link named like one.
    QDir().mkpath(folder() + "/Tillora-Backup-2026-12-13-2300.zip.part");
    // Content inside the folder makes a recursive removal visible: the file would be gone.
    writeFile(folder() + "/Tillora-Backup-2026-12-13-2300.zip.part/inside.txt", "x");
    // The link has a leftover's exact name and points to a file outside both folders. The link
    // itself has to go, while what it points to must keep its content.
    ASSERT_EQ(::symlink(QFile::encodeName(root() + "/outside.txt").constData(),
                        QFile::encodeName(folder() + "/Tillora-Backup-2026-12-12-2300.zip.part").constData()),
              0);

    BackupJob::removeLeftovers(data, folder());
    for (const auto& f : files) EXPECT_EQ(QFileInfo::exists(f.path), !f.removed) << f.path.toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder() + "/Tillora-Backup-2026-12-13-2300.zip.part/inside.txt"));
    // isSymLink looks at the link and not at its target, so this holds only once the link is gone.
    EXPECT_FALSE(QFileInfo(folder() + "/Tillora-Backup-2026-12-12-2300.zip.part").isSymLink());
    EXPECT_EQ(readFile(root() + "/outside.txt"), "the owner's file a link points to");
    EXPECT_TRUE(QFileInfo::exists(OfflineDb::databasePath()));
    EXPECT_EQ(readFile(data + "/uploads/logo.png"), QByteArray(3000, 'L'));

    // An empty or missing folder is skipped, never the working folder.
    EXPECT_NO_THROW(BackupJob::removeLeftovers({}, root() + "/missing"));
}

// Files larger than the limit fail with EFBIG, the way a full or FAT32 drive
// fails a write: the one way to make the disk refuse a write without rights
// to mount a small disk. SIGXFSZ is ignored so the write answers with the error.
class FileSizeLimit {
public:
    // The signal is ignored before the limit is lowered, since by default SIGXFSZ ends the
    // process. Only the soft limit changes: the hard one stays, so the destructor can raise the
    // soft one again without special rights.
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous);
        rlimit limited = previous;
        limited.rlim_cur = bytes;
        set = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    // The limit holds for the whole process, so the object should live no longer than the one run
    // it is meant for. The limit is lifted first and the signal's handling restored after it.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }
    // Tells whether the limit took hold. Without it, a run that meets no refusal could not be told
    // from a limit that was never set.
    bool ok() const { return set; }

private:
    rlimit previous{};
    void (*previousHandler)(int) = nullptr;
    bool set = false;
};

TEST_F(BackupJobTest, a_disk_that_refuses_the_copy_or_the_archive_is_named_with_the_systems_words) {
    // The archive outgrows the limit (a scan that does not pack), the copy does not.
    QByteArray noise(2 * 1024 * 1024, Qt::Uninitialized);
    // The fixed seed gives the same noise on every run: 2 MiB, filled as 524,288 numbers of four
    // bytes. Packing cannot bring it under the limit of 1 MiB.
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    writeFile(OfflineDb::dataDir() + "/uploads/rx/big-scan.jpg", noise);
    const auto failure = [&](rlim_t limit) {
        // Lives only as long as this call, so the database writes between the two calls are not
        // limited.
        FileSizeLimit limited(limit);
        EXPECT_TRUE(limited.ok());
        try {
            BackupJob::run(request(), stop);
        } catch (const UserError& e) {
            return e.message();
        }
        return QStringLiteral("no error");
    };

    const QString archive = failure(1024 * 1024);
    EXPECT_TRUE(archive.startsWith("The backup could not be made: the file is too large for the drive of \"" + folder() +
                                   "\" (File too large)"))
        << archive.toStdString();
    EXPECT_TRUE(archive.endsWith("Choose another folder.")) << archive.toStdString();
    EXPECT_TRUE(namesIn(folder()).isEmpty()) << namesIn(folder()).join(", ").toStdString();

    // The database outgrows it: the copy in the data folder fails first.
    Db& db = OfflineDb::open();
    db.exec("CREATE TABLE IF NOT EXISTS filler(b BLOB)");
    // 3,000,000 bytes are more than the 1,048,576 allowed, so the copy of the database fails
    // before an archive is begun.
    db.exec("INSERT INTO filler VALUES (randomblob(3000000))");
    const QString copy = failure(1024 * 1024);
    EXPECT_TRUE(copy.startsWith("The backup could not be made: the database could not be copied into its data folder: the "
                                "file is too large for the drive of \"" +
                                OfflineDb::dataDir() + "\" (File too large)"))
        << copy.toStdString();
    // "Success" is the system's text for error number 0, which would appear if the number were
    // lost before the message was put together.
    for (const QString& message : {archive, copy}) EXPECT_FALSE(message.contains("Success")) << message.toStdString();
    for (const QString& name : namesIn(OfflineDb::dataDir())) EXPECT_FALSE(name.startsWith("backup-copy-")) << name.toStdString();
}

TEST_F(BackupJobTest, a_read_only_backup_folder_or_one_that_cannot_be_made_is_named) {
    // Another user must reach the data, as the program would.
    const auto setMode = [](const QString& path, mode_t mode) { ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0); };
    OfflineDb::close();
    setMode(root(), 0755);
    setMode(supportDir(), 0777);
    setMode(OfflineDb::databasePath(), 0666);
    QDir().mkpath(folder());
    // Others may enter and list the folder but create nothing in it. The modes above leave the
    // data reachable, so the backup folder is what refuses.
    setMode(folder(), 0555);
    // Both messages stay empty if a run does not throw, and the comparisons below then fail.
    QString readOnly;
    QString notMade;
    {
        // A superuser is not held back by these modes, so the runs have to happen under another
        // user. The block ends before the mode is put back, which needs the owner's rights again.
        AsAnotherUser other;
        try {
            BackupJob::run(request(), stop);
        } catch (const UserError& e) {
            readOnly = e.message();
        }
        auto r = request();
        // Two levels are absent under the read-only folder. The message has to name the folder
        // wanted as well as the existing one that refuses.
        r.folder = folder() + "/USB/Backups";
        try {
            BackupJob::run(r, stop);
        } catch (const UserError& e) {
            notMade = e.message();
        }
    }
    setMode(folder(), 0755);
    EXPECT_EQ(readOnly, "The backup could not be made: the folder \"" + folder() +
                            "\" is read-only (Permission denied). Choose another folder.");
    EXPECT_EQ(notMade, "The backup could not be made: the folder \"" + folder() + "/USB/Backups\" cannot be created: the "
                       "folder \"" + folder() + "\" is read-only (Permission denied). Is the drive plugged in?");
    EXPECT_TRUE(namesIn(folder()).isEmpty());
    for (const QString& name : namesIn(OfflineDb::dataDir())) EXPECT_FALSE(name.startsWith("backup-copy-")) << name.toStdString();
}

// Each cause of a refused write, from the system's error number, keeps the
// system's words and never reads "Success".
TEST_F(BackupJobTest, the_causes_of_a_refused_write_are_told_apart) {
    const QString where = QDir(root()).filePath("Backups");
    QDir().mkpath(where);
    // The free space belongs to the real drive, so the expected words are put together with the
    // same helpers instead of a fixed number.
    const QString free = DiskErrors::size(DiskErrors::freeBytes(where));
    const struct {
        int code;
        DiskErrors::Cause cause;
        QString words;
    } cases[] = {
        {ENOSPC, DiskErrors::Cause::full,
         "the drive of \"" + where + "\" is full (No space left on device): " + free + " free, about 250.0 MB needed."},
        {EDQUOT, DiskErrors::Cause::full,
         "the drive of \"" + where + "\" is full (Disk quota exceeded): " + free + " free, about 250.0 MB needed."},
        {EFBIG, DiskErrors::Cause::tooLarge,
         "the file is too large for the drive of \"" + where + "\" (File too large); a drive formatted as FAT32 takes files "
         "of at most 4 GB."},
        {EROFS, DiskErrors::Cause::readOnly, "the folder \"" + where + "\" is read-only (Read-only file system)."},
        {EACCES, DiskErrors::Cause::readOnly, "the folder \"" + where + "\" is read-only (Permission denied)."},
        {ENOENT, DiskErrors::Cause::missing, "the folder \"" + where + "\" is no longer there (No such file or directory)."},
        {EIO, DiskErrors::Cause::other, "\"" + where + "\" could not be written (Input/output error)."},
        {0, DiskErrors::Cause::other, "\"" + where + "\" could not be written (no reason given by the system)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const SystemError error{c.code, c.code ? qt_error_string(c.code) : QString()};
        // 250 x 1024 x 1024 bytes are to read as "250.0 MB", so the sizes count 1024 to the step.
        // Code 0 comes with an empty text and has to produce words saying that no reason was
        // given.
        const DiskErrors::Described d = DiskErrors::writeFailure(where, error, 250LL * 1024 * 1024);
        EXPECT_EQ(d.cause, c.cause);
        EXPECT_EQ(d.words, c.words);
    }
}

} // namespace
} // namespace tillora
