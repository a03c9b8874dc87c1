// A backup or a restore cut off by the power going off must leave either the
// old database or the new one, whole, and never a broken archive under a
// final name. The driver backs up (while the till writes) or restores without
// end; this test kills it with SIGKILL at random moments and checks what is
// left: the database opens as the program would open it and adds up, and the
// newest archive unpacks to a whole database that adds up.
#include "platform/app_folders.h"
#include "store/backup_job.h"
#include "store/offline_api.h"
#include "store/offline_db.h"
#include "store/restore_job.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace tillora {
namespace {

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
    bool runDriver(const QStringList& args, int killAfterMs) {
        QProcess p;
        p.setProgram(QStringLiteral(BACKUP_CRASH_DRIVER));
        p.setArguments(QStringList{dir.path()} + args);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start();
        if (!p.waitForStarted(10000)) return false;
        if (killAfterMs < 0) return p.waitForFinished(120000) && p.exitCode() == 0;
        if (!p.canReadLine()) p.waitForReadyRead(60000);
        // A driver that ends by itself failed (an error, a sanitizer's report).
        if (p.waitForFinished(killAfterMs)) {
            ADD_FAILURE() << "the driver stopped by itself, code " << p.exitCode();
            return false;
        }
        p.kill(); // SIGKILL: no destructor, no flush, no rollback runs
        p.waitForFinished(10000);
        return true;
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
};

TEST_F(BackupCrashTest, every_kill_during_backups_and_restores_leaves_a_whole_database_and_whole_archives) {
    ASSERT_TRUE(runDriver({QStringLiteral("setup")}, -1));
    const int rounds = qEnvironmentVariableIntValue("TILLORA_BACKUP_CRASH_ROUNDS") > 0
                           ? qEnvironmentVariableIntValue("TILLORA_BACKUP_CRASH_ROUNDS")
                           : 200;
    std::mt19937 rng(20261215);
    int restores = 0;
    for (int round = 1; round <= rounds; ++round) {
        // Two kills in three while backing up, one while restoring.
        const bool restore = round % 3 == 0;
        restores += restore;
        const int after = 20 + static_cast<int>(rng() % 900);
        ASSERT_TRUE(runDriver({restore ? QStringLiteral("restore") : QStringLiteral("backup"), QString::number(rng())}, after));
        checkWhole(round);
        if (HasFatalFailure()) return;
    }
    std::printf("backup crash test: %d kills (%d during restores) survived\n", checked, restores);
    EXPECT_EQ(checked, rounds);
}

} // namespace
} // namespace tillora
