// One program per data folder, within one process: the lock, the socket's
// name, and a later start handing its command line over (the later start
// waits on a thread of its own, as a second program would, while the first
// serves on this thread's event loop). Two real programs: one_program_test.
#include "platform/single_instance.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>

namespace tillora {
namespace {

class SingleInstanceTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);
    }
    static void TearDownTestSuite() { app.reset(); }
    void SetUp() override { data = dir.filePath(QStringLiteral("support")); }

    QTemporaryDir dir;
    QString data;
    static inline int argc = 1;
    static inline char name[] = "platform_tests";
    static inline char* argv[] = {name, nullptr};
    static inline std::unique_ptr<QCoreApplication> app;
};

TEST_F(SingleInstanceTest, the_socket_name_follows_the_folder_not_its_spelling) {
    QDir().mkpath(data);
    QDir().mkpath(dir.filePath(QStringLiteral("other")));
    EXPECT_EQ(SingleInstance::serverName(data), SingleInstance::serverName(data + QStringLiteral("/./")));
    EXPECT_EQ(SingleInstance::serverName(data),
              SingleInstance::serverName(dir.filePath(QStringLiteral("other/../support"))));
    EXPECT_NE(SingleInstance::serverName(data), SingleInstance::serverName(dir.filePath(QStringLiteral("other"))));
}

TEST_F(SingleInstanceTest, a_later_start_hands_its_command_line_to_the_first_and_cleans_nothing) {
    auto first = std::make_unique<SingleInstance>(data);
    QStringList handed;
    int times = 0;
    QObject::connect(first.get(), &SingleInstance::handedOver, [&](const QStringList& a) {
        handed = a;
        ++times;
    });
    ASSERT_EQ(first->start({}), SingleInstance::Outcome::first);
    EXPECT_TRUE(QFile::exists(QDir(data).filePath(QLatin1String(SingleInstance::kLockName))));
    EXPECT_TRUE(SingleInstance::heldHere(data));
    EXPECT_FALSE(SingleInstance::heldHere(dir.filePath(QStringLiteral("other"))));

    const QStringList arguments{QStringLiteral("--open"), QStringLiteral("two words"), QStringLiteral("\"quoted\"\n"),
                                QStringLiteral("Dawa ya kikohozi \u00e9")};
    SingleInstance::Outcome outcome{};
    std::atomic<bool> done{false};
    qint64 holder = 0;
    std::thread later([&] {
        SingleInstance second(data);
        outcome = second.start(arguments);
        holder = second.holder();
        done = true;
    });
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    later.join();
    // The answer is written before the signal, which follows on this thread.
    while (times == 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(outcome, SingleInstance::Outcome::handedOver);
    EXPECT_EQ(holder, QCoreApplication::applicationPid());
    EXPECT_EQ(handed, arguments);
    EXPECT_EQ(times, 1);
    EXPECT_TRUE(SingleInstance::heldHere(data)) << "the later start took nothing";

    // Let go: the folder is free for the next program.
    first.reset();
    EXPECT_FALSE(SingleInstance::heldHere(data));
    SingleInstance next(data);
    EXPECT_EQ(next.start({}), SingleInstance::Outcome::first);
}

// A lock left by a program that was killed names a process that is gone: the
// next start takes it over.
TEST_F(SingleInstanceTest, a_crashed_programs_lock_is_taken_over) {
    QDir().mkpath(data);
    QFile stale(QDir(data).filePath(QLatin1String(SingleInstance::kLockName)));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    // A process id no process has (above Linux's limit), with this program's name.
    stale.write("4194305\n" + QCoreApplication::applicationName().toUtf8() + "\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    stale.close();
    SingleInstance next(data);
    EXPECT_EQ(next.start({}, 2000), SingleInstance::Outcome::first);
    EXPECT_TRUE(next.holdsLock());
}

// The lock of a program that ended without letting go, whose process number
// has come round to this program's (after a restart): taken over, not
// handed to a program that is gone. One this process holds is kept.
TEST_F(SingleInstanceTest, a_left_lock_naming_this_process_is_taken_over) {
    QDir().mkpath(data);
    const QString path = QDir(data).filePath(QLatin1String(SingleInstance::kLockName));
    QByteArray left;
    {
        QLockFile earlier(path);
        ASSERT_TRUE(earlier.tryLock(0));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        left = file.readAll();
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(left);
    file.close();
    SingleInstance next(data);
    EXPECT_EQ(next.start({}, 2000), SingleInstance::Outcome::first);
    EXPECT_TRUE(next.holdsLock());
    SingleInstance again(data);
    EXPECT_NE(again.start({}, 300), SingleInstance::Outcome::first) << "the lock this process holds is kept";
    EXPECT_TRUE(next.holdsLock());
}

// Malformed or endless hand-overs from this user's other programs are dropped
// without harm; the first still takes a proper one after them.
TEST_F(SingleInstanceTest, a_hand_over_that_is_not_one_is_dropped) {
    SingleInstance first(data);
    int times = 0;
    QObject::connect(&first, &SingleInstance::handedOver, [&](const QStringList&) { ++times; });
    ASSERT_EQ(first.start({}), SingleInstance::Outcome::first);
    for (const QByteArray& junk : {QByteArray("not json\n"), QByteArray("{\"a\":1}\n"),
                                   QByteArray(SingleInstance::kMessageLimit + 10, '['), QByteArray("[\"no end\"")}) {
        std::atomic<bool> done{false};
        std::thread sender([&] {
            QLocalSocket socket;
            socket.connectToServer(SingleInstance::serverName(data));
            if (socket.waitForConnected(30000)) {
                socket.write(junk);
                socket.waitForBytesWritten(30000);
                socket.disconnectFromServer();
                if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(30000);
            }
            done = true;
        });
        while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        sender.join();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_EQ(times, 0);
    std::atomic<bool> done{false};
    SingleInstance::Outcome outcome{};
    std::thread later([&] {
        SingleInstance second(data);
        outcome = second.start({QStringLiteral("x")});
        done = true;
    });
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    later.join();
    EXPECT_EQ(outcome, SingleInstance::Outcome::handedOver);
}

// A request to close, as an installer sends it from a process of its own:
// the program's answer decides, an accepted close is reported only once the
// folder is free, and a folder no program holds is neither made nor locked.
TEST_F(SingleInstanceTest, a_request_to_close_reports_what_the_program_did) {
    // None runs: nothing is made, nothing is held.
    EXPECT_EQ(SingleInstance::askToClose(data, 2000), SingleInstance::CloseOutcome::notRunning);
    EXPECT_FALSE(QDir(data).exists());

    // Asked on a thread of its own while this thread serves, as two programs.
    const auto ask = [&](int limitMs) {
        std::atomic<bool> done{false};
        SingleInstance::CloseOutcome outcome{};
        std::thread asker([&] {
            outcome = SingleInstance::askToClose(data, limitMs);
            done = true;
        });
        while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        asker.join();
        return outcome;
    };

    auto first = std::make_unique<SingleInstance>(data);
    int handOvers = 0;
    QObject::connect(first.get(), &SingleInstance::handedOver, [&](const QStringList&) { ++handOvers; });
    ASSERT_EQ(first->start({}), SingleInstance::Outcome::first);
    // Without a handler (as an earlier program) and with one that refuses:
    // refused, the program holds on.
    EXPECT_EQ(ask(5000), SingleInstance::CloseOutcome::refused);
    int asked = 0;
    first->setCloseHandler([&] {
        ++asked;
        return false;
    });
    EXPECT_EQ(ask(5000), SingleInstance::CloseOutcome::refused);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(first->holdsLock());
    EXPECT_EQ(handOvers, 0) << "a request to close is no start: nothing comes to the front";

    // Agreed, but the program does not end: no answer at the limit.
    first->setCloseHandler([] { return true; });
    EXPECT_EQ(ask(1500), SingleInstance::CloseOutcome::noAnswer);

    // Agreed, and the program lets go shortly after: closed.
    first->setCloseHandler([&] {
        QTimer::singleShot(200, [&] { first.reset(); });
        return true;
    });
    EXPECT_EQ(ask(10000), SingleInstance::CloseOutcome::closed);
    EXPECT_FALSE(first);
    SingleInstance next(data);
    EXPECT_EQ(next.start({}), SingleInstance::Outcome::first) << "the folder is free";
}

} // namespace
} // namespace tillora
