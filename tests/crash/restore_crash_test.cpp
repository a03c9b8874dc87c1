// A restore cut off by the power going off must leave the old database with
// the old attached files, or the new with the new, once the program starts
// again: never a mix, never a file missing. Each round restores one of a few
// archives in a child process (fork) that ends itself with SIGKILL at a
// chosen step: every step of the restore that touches a file, and every
// progress report of its unpacking, counts as one, so the kills land on
// every boundary between two changes to the disk. Now and then the recovery
// that follows is killed too, at one of its own steps. Then the start-up
// recovery runs here, and the database and every attached file, by checksum,
// must be the whole old set or the whole new set.
#include "platform/app_folders.h"
#include "store/backup_job.h"
#include "store/offline_api.h"
#include "store/offline_db.h"
#include "store/restore_job.h"

#include "crash/driver_process.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace tillora {
namespace {

using test::crashSeed;

using Files = std::map<QString, QByteArray>; // path inside "uploads" -> SHA-256

// What one state of the data folder holds, as checksums.
struct DataSet {
    QByteArray data;          // the crash tables, row by row
    QStringList restoreRows;  // the activity log's "Restored from" rows
    Files files;
    bool operator==(const DataSet&) const = default;
};

// One archive to restore and what it brings.
struct Archive {
    QString path;
    QByteArray data;
    Files files;
    QString action; // the activity row its restore writes
};

QByteArray sha(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256); }

void writeFileOrAbort(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) std::abort();
}

class RestoreCrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        OfflineDb::close();
        OfflineApi::reset();
        ASSERT_TRUE(dir.isValid());
        AppFolders::setRoot(dir.path());
    }
    void TearDown() override {
        RestoreJob::setProbeForTests({});
        OfflineDb::close();
        OfflineApi::reset();
        AppFolders::setRoot({});
    }

    QString dataDir() const { return OfflineDb::dataDir(); }
    QString databasePath() const { return OfflineDb::databasePath(); }
    QString uploads() const { return QDir(dataDir()).filePath("uploads"); }

    static Files filesIn(const QString& folder) {
        Files out;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString p = it.next();
            QFile f(p);
            out[QDir(folder).relativeFilePath(p)] = f.open(QIODevice::ReadOnly) ? sha(f.readAll()) : QByteArray("unreadable");
        }
        return out;
    }

    static QByteArray dataOf(Db& db) {
        QCryptographicHash h(QCryptographicHash::Sha256);
        for (const Json& row : db.query("SELECT v FROM crash_marker"))
            h.addData(QByteArray::fromStdString(row.dump()));
        for (const Json& row : db.query("SELECT n, note FROM crash_rows ORDER BY rowid"))
            h.addData(QByteArray::fromStdString(row.dump()));
        return h.result();
    }

    // The live state, read as the program's start would find it: the file
    // whole by SQLite's own check.
    DataSet live() {
        DataSet s;
        auto db = Db::open(databasePath(), Db::Options{.create = false, .readOnly = true});
        EXPECT_EQ(asText(db->scalar("PRAGMA integrity_check")), "ok");
        s.data = dataOf(*db);
        for (const Json& row : db->query("SELECT action FROM audit_log WHERE action LIKE 'Restored from %' ORDER BY id"))
            s.restoreRows << QString::fromStdString(asText(row["action"]));
        s.files = filesIn(uploads());
        return s;
    }

    // A data set made live and packed: its marker and rows, its attached
    // files (which replace what uploads held).
    Archive makeArchive(const QString& marker, int rows, const std::map<QString, QByteArray>& files, int n) {
        Db& db = OfflineDb::open();
        db.exec("DELETE FROM crash_marker");
        db.run("INSERT INTO crash_marker VALUES (?)", {marker.toStdString()});
        db.exec("DELETE FROM crash_rows");
        {
            Db::Transaction tx(db);
            for (int i = 0; i < rows; ++i)
                db.run("INSERT INTO crash_rows VALUES (?, ?)", {i, (marker + QString::number(i)).toStdString()});
            tx.commit();
        }
        QDir(uploads()).removeRecursively();
        QDir().mkpath(uploads());
        for (const auto& [name, bytes] : files) writeFileOrAbort(QDir(uploads()).filePath(name), bytes);
        const std::time_t made = 1767261600 + 3600 * n; // 1 Jan 2026 and the hours after
        std::atomic<bool> stop{false};
        Archive a;
        a.path = BackupJob::run({databasePath(), dataDir(), dir.path() + "/Backups",
                                 QStringLiteral("2026-01-01-%1").arg(n, 4, 10, QChar('0')), made, 5000},
                                stop)
                     .archive;
        a.data = dataOf(db);
        a.files = filesIn(uploads());
        a.action = QStringLiteral("Restored from %1, made %2")
                       .arg(QFileInfo(a.path).fileName(),
                            QLocale(QLocale::English)
                                .toString(QDateTime::fromSecsSinceEpoch(made), QStringLiteral("dd MMM yyyy, HH:mm")));
        return a;
    }

    // Three archives that share some names (the backup's file wins), leave
    // others out (the live one stays), and one with no attached file at all.
    void setUpArchives() {
        Db& db = OfflineDb::open();
        db.exec("CREATE TABLE crash_marker (v TEXT)");
        db.exec("CREATE TABLE crash_rows (n INTEGER, note TEXT)");
        db.exec("INSERT INTO businesses (companyName) VALUES ('Crash Chemist')");
        std::mt19937 bytes(7);
        const auto random = [&](int size) {
            QByteArray b(size, '\0');
            for (char& c : b) c = static_cast<char>(bytes());
            return b;
        };
        archives.push_back(makeArchive("A", 300,
                                       {{"logo.png", random(3000)},
                                        {"rx/scan-1.jpg", random(70000)},
                                        {"rx/scan-2.jpg", random(5000)},
                                        {"docs/a.pdf", random(9000)}},
                                       1));
        archives.push_back(makeArchive("B", 200,
                                       {{"logo.png", random(2500)},
                                        {"rx/scan-1.jpg", random(60000)},
                                        {"deep/x/y.bin", random(1200)},
                                        {"empty.txt", QByteArray()}},
                                       2));
        archives.push_back(makeArchive("C", 100, {}, 3));
        // The live data the rounds start from: a set of its own, with a file
        // no archive holds, which every restore must keep.
        db.exec("DELETE FROM crash_marker");
        db.exec("INSERT INTO crash_marker VALUES ('live')");
        writeFileOrAbort(QDir(uploads()).filePath("notes/live-only.txt"), "kept through every restore");
        writeFileOrAbort(QDir(uploads()).filePath("logo.png"), "the live logo");
        OfflineDb::close();
        OfflineApi::reset();
    }

    // What the restore of `a` over `old` must bring: its database, its
    // files, the live files it does not hold, and its one activity row.
    static DataSet after(const DataSet& old, const Archive& a) {
        DataSet s{a.data, {a.action}, old.files};
        for (const auto& [name, sum] : a.files) s.files[name] = sum;
        return s;
    }

    // Runs `work` in a child that ends itself with SIGKILL at its `killAt`-th
    // step (never, when 0). Answers how many steps it counted when it ran to
    // its end, -1 when killed (`where` then names the step); a child that
    // failed otherwise fails the test.
    int inChild(int killAt, const std::function<void(const std::function<void(const char*)>&)>& work,
                std::string* where = nullptr) {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) {
            ADD_FAILURE() << "no pipe";
            return -1;
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(pipeFds[0]);
            std::atomic<int> steps{0};
            const auto step = [&](const char* name) {
                if (++steps != killAt) return;
                // Where it ends, for the test's message, then the end: no
                // destructor, no flush, no undo runs.
                const std::string said = std::string("killed at ") + name;
                if (::write(pipeFds[1], said.data(), said.size())) {
                }
                ::raise(SIGKILL);
            };
            RestoreJob::setProbeForTests(step);
            int code = 0;
            try {
                work(step);
            } catch (const UserError& e) {
                std::fprintf(stderr, "the child failed: %s\n", qPrintable(e.message()));
                code = 1;
            } catch (const std::exception& e) {
                std::fprintf(stderr, "the child failed: %s\n", e.what());
                code = 1;
            }
            const std::string said = std::to_string(steps.load());
            if (::write(pipeFds[1], said.data(), said.size()) != static_cast<ssize_t>(said.size())) code = 1;
            ::_exit(code); // no exit handlers: the parent's state is the parent's
        }
        ::close(pipeFds[1]);
        std::string said;
        char buf[256];
        for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<size_t>(n));
        ::close(pipeFds[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
            if (where) *where = said;
            return -1;
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0 && !said.empty())
            << "the child ended with status " << status;
        return said.empty() ? -1 : std::atoi(said.c_str());
    }

    // In memory where the system has such a folder: a kill keeps what was
    // written either way (only a power cut loses it), and the rounds then
    // do not wait on the disk for the restore's many flushes.
    static QString scratch() {
        const QFileInfo shm(QStringLiteral("/dev/shm"));
        return shm.isDir() && shm.isWritable() ? shm.filePath() + QStringLiteral("/tillora-restore-crash-XXXXXX")
                                               : QDir::tempPath() + QStringLiteral("/tillora-restore-crash-XXXXXX");
    }
    QTemporaryDir dir{scratch()};
    std::vector<Archive> archives;
};

TEST_F(RestoreCrashTest, a_restore_killed_at_any_step_leaves_the_whole_old_set_or_the_whole_new_set) {
    setUpArchives();
    if (HasFatalFailure()) return;
    const int rounds = qEnvironmentVariableIntValue("TILLORA_RESTORE_CRASH_ROUNDS") > 0
                           ? qEnvironmentVariableIntValue("TILLORA_RESTORE_CRASH_ROUNDS")
                           : 200;
    const unsigned seed = crashSeed();
    std::printf("restore crash test: seed %u (TILLORA_CRASH_SEED=%u replays it)\n", seed, seed);
    std::fflush(stdout);
    std::mt19937 rng(seed);
    // How many steps a whole restore of each archive takes, learnt from the
    // rounds that ran to the end; until then a guess on the large side.
    std::vector<int> steps(archives.size(), 120);
    const QString data = dataDir();
    const QString database = databasePath();
    int olds = 0, news = 0, recoveriesKilled = 0;
    for (int round = 1; round <= rounds; ++round) {
        const size_t pick = rng() % archives.size();
        const Archive& a = archives[pick];
        // Past the last step now and then: the restore runs whole.
        const int killAt = 1 + static_cast<int>(rng() % static_cast<unsigned>(steps[pick] + steps[pick] / 10));
        const bool killRecovery = rng() % 4 == 0;
        const int recoveryKillAt = 1 + static_cast<int>(rng() % 12);
        SCOPED_TRACE("TILLORA_CRASH_SEED=" + std::to_string(seed) + ", round " + std::to_string(round) + ", " +
                     QFileInfo(a.path).fileName().toStdString() + ", the kill aimed at step " + std::to_string(killAt));
        const DataSet old = live();
        if (HasFailure()) return;

        std::string where;
        const int counted = inChild(
            killAt,
            [&](const std::function<void(const char*)>& step) {
                std::atomic<bool> stop{false};
                const auto staged = RestoreJob::stageArchive(a.path, data, stop, [&](double) { step("unpacking"); });
                RestoreJob::swapIn(staged, database, data);
            },
            &where);
        if (counted > 0) steps[pick] = counted;
        if (counted < 0 && killRecovery && QFileInfo::exists(RestoreJob::journalPath(data))) {
            // The start after the kill cut off too, at a step of its own.
            ++recoveriesKilled;
            std::string recoveryWhere;
            inChild(recoveryKillAt, [&](const auto&) { RestoreJob::recover(data, database); }, &recoveryWhere);
            where += ", its recovery " + (recoveryWhere.empty() ? std::string("ran to its end") : recoveryWhere);
        }
        if (HasFailure()) return;

        SCOPED_TRACE(where.empty() ? std::string("ran to its end") : where);
        // The start-up: the recovery, as the database opens; every fifth
        // round the program's whole open, else its recovery alone.
        if (round % 5 == 0) {
            ASSERT_NO_THROW(OfflineDb::open());
            OfflineDb::close();
            OfflineApi::reset();
        } else {
            ASSERT_NO_THROW(RestoreJob::recover(data, database));
        }
        RestoreJob::removeLeftovers(data);
        EXPECT_FALSE(QFileInfo::exists(RestoreJob::journalPath(data)));
        EXPECT_TRUE(QDir(data).entryList({"restore-staging-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());

        const DataSet now = live();
        const DataSet restored = after(old, a);
        if (now == old) {
            ++olds;
        } else if (now == restored) {
            ++news;
            // The data it replaced is kept whole beside it: the newest safety copy.
            QStringList copies = QDir(RestoreJob::safetyDir(data)).entryList({"before-restore-*"}, QDir::Dirs, QDir::Name);
            ASSERT_FALSE(copies.isEmpty());
            const QString safety = QDir(RestoreJob::safetyDir(data)).filePath(copies.last());
            auto kept = Db::open(safety + "/tillora_offline.db", Db::Options{.create = false, .readOnly = true});
            EXPECT_EQ(dataOf(*kept), old.data);
            EXPECT_TRUE(filesIn(safety + "/uploads") == old.files) << "the safety copy's attached files";
        } else {
            ADD_FAILURE() << (where.empty() ? std::string("ran to its end") : where)
                          << ": neither the old set nor the new: database "
                          << (now.data == old.data ? "old" : now.data == restored.data ? "new" : "neither")
                          << ", restore rows " << now.restoreRows.join(" | ").toStdString() << ", files "
                          << (now.files == old.files ? "old" : now.files == restored.files ? "new" : "a mix") << " ("
                          << now.files.size() << " of " << old.files.size() << " old, " << restored.files.size()
                          << " new)";
            return;
        }
        if (counted > 0) {
            EXPECT_TRUE(now == restored) << "a restore that ran to its end left the old set";
        }
    }
    std::printf("restore crash test: %d rounds, %d left the old set, %d the new (%d recoveries killed too)\n", rounds,
                olds, news, recoveriesKilled);
    EXPECT_GT(olds, 0);
    EXPECT_GT(news, 0);
}

} // namespace
} // namespace tillora
