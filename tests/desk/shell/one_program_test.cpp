// Two real programs on one data folder: the built program started twice
// (offscreen) with its own home folder. The second start hands its command
// line to the first and ends, and the files of a backup and a restore the
// first has under way are still there; a lock left by a killed program is
// taken over by the next start.
#include "platform/app_folders.h"
#include "platform/single_instance.h"
#include "store/offline_db.h"
#include "support/waits.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tillora::test {
namespace {

class OneProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        for (const char* sub : {".local/share", ".config", ".cache", "run", "tmp"})
            ASSERT_TRUE(QDir().mkpath(home.filePath(QLatin1String(sub))));
        ::chmod(QFile::encodeName(home.filePath(QStringLiteral("run"))).constData(), 0700);
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("TMPDIR"), home.filePath(QStringLiteral("tmp")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        data = home.filePath(QStringLiteral(".local/share/Quorvel/Tillora Desktop POS"));
        // A pharmacy in the data folder: the start-up's day copy, the sign
        // that its clean-ups ran, is made only of a database that holds one.
        QTemporaryDir made;
        ASSERT_TRUE(made.isValid());
        AppFolders::setRoot(made.path());
        OfflineDb::open().run("INSERT INTO businesses (companyName) VALUES ('Afya Chemist')");
        const QString from = OfflineDb::databasePath();
        OfflineDb::close();
        AppFolders::setRoot({});
        ASSERT_TRUE(QDir().mkpath(data));
        ASSERT_TRUE(QFile::copy(from, QDir(data).filePath(QStringLiteral("tillora_offline.db"))));
    }

    void start(QProcess& p, const QStringList& arguments = {}) {
        p.setProcessEnvironment(env);
        p.setProgram(QStringLiteral(TILLORA_POS_PROGRAM));
        p.setArguments(arguments);
        p.setReadChannel(QProcess::StandardError);
        p.start();
        ASSERT_TRUE(p.waitForStarted(kHungMs)) << p.errorString().toStdString();
    }

    // The lock of the data folder names this process.
    bool holds(const QProcess& p) const {
        QFile lock(QDir(data).filePath(QLatin1String(SingleInstance::kLockName)));
        return lock.open(QIODevice::ReadOnly) && lock.readLine().trimmed().toLongLong() == p.processId();
    }

    // The first program has run its start-up's clean-ups: its day's copy of
    // the database has begun (started just before them, in the same step
    // of the UI thread, so a hand-over it answers after that comes after them).
    bool startedUp() const {
        QDirIterator it(QDir(data).filePath(QStringLiteral("auto_backups")), {QStringLiteral("tillora-*")}, QDir::Files);
        return it.hasNext();
    }

    // Waits for `done`, reading what `p` says meanwhile; false when `p`
    // ends first or the wait hangs.
    template <typename Done>
    bool waitWhileRunning(QProcess& p, QByteArray& said, Done done) {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (p.state() == QProcess::NotRunning || t.elapsed() > kHungMs) return false;
            p.waitForReadyRead(200);
            said += p.readAllStandardError();
        }
        return true;
    }

    // A later start: it must end by itself once it has handed over.
    void handOver(const QStringList& arguments) {
        QProcess later;
        start(later, arguments);
        // Against a start that stays (no hand-over): it is ended, and fails.
        const bool ended = later.waitForFinished(kLaterStartLimitMs);
        if (!ended) later.kill(), later.waitForFinished(kHungMs);
        ASSERT_TRUE(ended) << "the second start did not end";
        EXPECT_EQ(later.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(later.exitCode(), 0) << later.readAllStandardError().toStdString();
    }

    static void stop(QProcess& p) {
        if (p.state() == QProcess::NotRunning) return;
        p.kill();
        p.waitForFinished(kHungMs);
    }

    // A later start that has not ended after this long has opened a window of
    // its own: only a guard against waiting forever.
    static constexpr int kLaterStartLimitMs = 120000;

    QTemporaryDir home;
    QProcessEnvironment env;
    QString data;
};

TEST_F(OneProgramTest, a_second_start_hands_over_to_the_first_and_leaves_its_work_alone) {
    QProcess first;
    ASSERT_NO_FATAL_FAILURE(start(first));
    QByteArray said;
    ASSERT_TRUE(waitWhileRunning(first, said, [&] { return holds(first) && startedUp(); }))
        << "the first program did not start: " << said.toStdString();
    // A first hand-over: answered once the start-up's clean-ups are behind.
    ASSERT_NO_FATAL_FAILURE(handOver({}));

    // A backup and a restore of the first under way: their copy, their
    // unfinished archive and their staging folder.
    const QString copy = QDir(data).filePath(QStringLiteral("backup-copy-1773086400000000.db"));
    const QString staging = QDir(data).filePath(QStringLiteral("restore-staging-20261216-140000-000/tillora_offline.db"));
    const QString part = home.filePath(QStringLiteral("tmp/Tillora-Backup-2026-12-16-1400.zip.part.writing"));
    for (const QString& path : {copy, staging, part}) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("being written by the first program");
    }

    const QStringList arguments{QStringLiteral("--from-the-start-menu"), QStringLiteral("two words")};
    ASSERT_NO_FATAL_FAILURE(handOver(arguments));
    ASSERT_TRUE(waitWhileRunning(first, said, [&] { return said.contains("\"two words\""); }))
        << "the first program did not hear the hand-over: " << said.toStdString();
    EXPECT_TRUE(said.contains("[\"--from-the-start-menu\",\"two words\"]")) << said.toStdString();
    for (const QString& path : {copy, staging, part}) EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    EXPECT_TRUE(holds(first));

    // Killed, the first leaves its lock: the next start takes it over and
    // holds the folder itself (it does not end).
    stop(first);
    QProcess next;
    ASSERT_NO_FATAL_FAILURE(start(next));
    QByteArray nextSaid;
    EXPECT_TRUE(waitWhileRunning(next, nextSaid, [&] { return holds(next); })) << nextSaid.toStdString();
    stop(next);
}

// An installer's request to close: with no program on the folder it opens
// nothing and says so at once; with one, that program closes as at a normal
// exit and lets go of the folder before the request reports it closed.
TEST_F(OneProgramTest, a_request_to_close_ends_the_running_program_first) {
    const auto askToClose = [&](QProcess& asker) {
        ASSERT_NO_FATAL_FAILURE(start(asker, {QLatin1String(SingleInstance::kCloseArgument)}));
        const bool ended = asker.waitForFinished(kLaterStartLimitMs);
        if (!ended) asker.kill(), asker.waitForFinished(kHungMs);
        ASSERT_TRUE(ended) << "the request to close did not end";
    };
    QProcess alone;
    ASSERT_NO_FATAL_FAILURE(askToClose(alone));
    EXPECT_EQ(alone.exitCode(), 0) << alone.readAllStandardError().toStdString();
    EXPECT_FALSE(startedUp()) << "the request started a program of its own";

    QProcess first;
    ASSERT_NO_FATAL_FAILURE(start(first));
    QByteArray said;
    ASSERT_TRUE(waitWhileRunning(first, said, [&] { return holds(first) && startedUp(); }))
        << "the first program did not start: " << said.toStdString();
    QProcess asker;
    ASSERT_NO_FATAL_FAILURE(askToClose(asker));
    EXPECT_EQ(asker.exitCode(), 0) << asker.readAllStandardError().toStdString();
    // Reported closed once the program has let go: it ends by itself, cleanly.
    const bool ended = first.state() == QProcess::NotRunning || first.waitForFinished(30000);
    if (!ended) stop(first);
    ASSERT_TRUE(ended) << "the program did not end";
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    QLockFile lock(QDir(data).filePath(QLatin1String(SingleInstance::kLockName)));
    EXPECT_TRUE(lock.tryLock(0)) << "the folder is still held";
    EXPECT_TRUE(QFile::exists(QDir(data).filePath(QStringLiteral("tillora_offline.db"))));
}

} // namespace
} // namespace tillora::test
