// A backup cut off by the power going off must leave the database whole and
// never a broken archive under a final name. The driver backs up without end
// while the till writes; this test kills it with SIGKILL at random moments
// and checks what is left: the database opens as the program would open it
// and adds up, and the newest archive unpacks to a whole database that adds
// up. (Restores cut off are the restore crash test's.)
#include "platform/app_folders.h"
#include "store/backup_job.h"
#include "store/offline_api.h"
#include "store/offline_db.h"
#include "store/restore_job.h"

#include "crash/driver_process.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace tillora {
namespace {

using test::crashSeed;
using test::DriverProcess;

class BackupCrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        OfflineDb::close();
        OfflineApi::reset();
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override {
        OfflineDb::close();
        OfflineApi::reset();
        AppFolders::setRoot({});
    }
    // The set-up: the ledger and a first archive, the driver ended by itself.
    void setUpLedger() {
        DriverProcess d(QStringLiteral(BACKUP_CRASH_DRIVER), {dir.path(), QStringLiteral("setup")});
        ASSERT_TRUE(d.started() && d.finishedWell()) << "the set-up: " << d.failure;
    }

    // What a kill aims at: a whole backup, or its end (the archive's flush
    // and final name), where a kill lands most rarely by chance and matters
    // most.
    enum class Aim { whole, end };

    // One round: the driver runs until the `job`-th start of the aimed part,
    // then on for a random share of that part's length, and is killed
    // there. The length is measured on the driver's own jobs (the last one
    // seen whole), so a busy machine moves the kill with the work it aims at.
    void killDuring(Aim aim, int job, unsigned seed, std::mt19937& rng) {
        qint64& length = lengthMs[aim == Aim::end];
        // With no length known yet, one job is watched whole first.
        if (length < 0) job = std::max(job, 2);
        DriverProcess d(QStringLiteral(BACKUP_CRASH_DRIVER), {dir.path(), QStringLiteral("backup"), QString::number(seed)});
        ASSERT_TRUE(d.started()) << d.failure;
        ASSERT_TRUE(d.waitFor("ready", "that it was ready")) << d.failure;
        QElapsedTimer clock;
        clock.start();
        qint64 startedAt = -1, endedAt = -1;
        for (int seen = 0;;) {
            const auto line = d.nextLine("where it was (job " + std::to_string(seen + 1) + ")");
            ASSERT_TRUE(line) << d.failure;
            const qint64 now = clock.elapsed();
            if (*line == "backup") startedAt = now;
            if (*line == "flushing") endedAt = now;
            if (*line == "backed up" && startedAt >= 0 && endedAt >= 0) {
                lengthMs[0] = now - startedAt;
                lengthMs[1] = now - endedAt;
            }
            if (*line == (aim == Aim::whole ? "backup" : "flushing") && ++seen == job) break;
        }
        const auto span = static_cast<unsigned>(std::max<qint64>(1, length + length / 5));
        ASSERT_TRUE(d.runsOnFor(static_cast<int>(rng() % (span + 1)))) << d.failure;
        d.kill();
    }

    static void addsUp(Db& db, const std::string& what) {
        SCOPED_TRACE(what);
        ASSERT_EQ(asText(db.scalar("PRAGMA integrity_check")), "ok");
        EXPECT_EQ(db.scalar("SELECT TOTAL(amount) FROM crash_ledger"), db.scalar("SELECT v + 0.0 FROM crash_total"));
        EXPECT_GE(asInt(db.scalar("SELECT COUNT(*) FROM crash_ledger")), 20000);
    }

    void checkWhole(int round) {
        SCOPED_TRACE("after kill " + std::to_string(round));
        AppFolders::setRoot(dir.path());
        // The live database, opened as the program's start opens it.
        {
            Db& db = OfflineDb::open();
            addsUp(db, "the live database");
        }
        OfflineDb::close();
        OfflineApi::reset();
        // Every archive under a final name opens; the newest unpacks whole.
        const QStringList archives = BackupJob::archivesIn(dir.path() + "/Backups");
        ASSERT_FALSE(archives.isEmpty());
        for (const QString& a : archives) EXPECT_NO_THROW(ArchiveReader reader(a)) << a.toStdString();
        QTemporaryDir staging;
        std::atomic<bool> stop{false};
        try {
            const auto staged = RestoreJob::stageArchive(archives.front(), staging.path(), stop);
            auto copy = Db::open(staged.database, Db::Options{.create = false, .readOnly = true});
            addsUp(*copy, "the newest archive " + archives.front().toStdString());
            copy.reset();
            RestoreJob::discard(staged);
        } catch (const UserError& e) {
            ADD_FAILURE() << archives.front().toStdString() << ": " << e.message().toStdString();
        }
        ++checked;
    }

    QTemporaryDir dir;
    int checked = 0;
    // The last length seen, in ms, of a backup and of its end; -1 until seen.
    qint64 lengthMs[2] = {-1, -1};
};

TEST_F(BackupCrashTest, every_kill_during_backups_leaves_a_whole_database_and_whole_archives) {
    setUpLedger();
    if (HasFatalFailure()) return;
    const int rounds = qEnvironmentVariableIntValue("TILLORA_BACKUP_CRASH_ROUNDS") > 0
                           ? qEnvironmentVariableIntValue("TILLORA_BACKUP_CRASH_ROUNDS")
                           : 80;
    const unsigned seed = crashSeed();
    std::printf("backup crash test: seed %u (TILLORA_CRASH_SEED=%u replays it)\n", seed, seed);
    std::fflush(stdout);
    std::mt19937 rng(seed);
    int ends = 0;
    for (int round = 1; round <= rounds; ++round) {
        // Every other kill aimed at the backup's end. Now and then a few
        // backups finish first, so archives pile up and are pruned.
        const Aim aim = round % 2 ? Aim::end : Aim::whole;
        const int job = 1 + static_cast<int>(rng() % 3);
        const unsigned driverSeed = rng();
        ends += aim == Aim::end;
        SCOPED_TRACE("TILLORA_CRASH_SEED=" + std::to_string(seed) + ", round " + std::to_string(round) + ", driver seed " +
                     std::to_string(driverSeed));
        killDuring(aim, job, driverSeed, rng);
        if (HasFatalFailure()) return;
        checkWhole(round);
        if (HasFatalFailure()) return;
    }
    std::printf("backup crash test: %d kills (%d aimed at a backup's end) survived\n", checked, ends);
    EXPECT_EQ(checked, rounds);
}

} // namespace
} // namespace tillora
