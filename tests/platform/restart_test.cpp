/*
 * Checks both sides of a restart: the old program starts a new one with its own process id in an
 * argument, and the new one reads that id and waits for the process to end. Starting and quitting
 * are replaced by recording functions, while the waiting is tried on a real child process.
 * TearDown puts the production functions back after each test.
 */
#include "platform/restart.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tillora {
namespace {

class RestartTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Qt allows one application object per process, so one that already exists is used and not
        // replaced.
        if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);
    }
    static void TearDownTestSuite() { app.reset(); }
    void TearDown() override { Restart::setForTests({}, {}); }

    // Static, because QCoreApplication keeps referring to argc and argv for as long as it lives.
    static inline int argc = 1;
    static inline char name[] = "platform_tests";
    static inline char* argv[] = {name, nullptr};
    static inline std::unique_ptr<QCoreApplication> app;
};

TEST_F(RestartTest, starts_the_program_again_naming_this_process_and_ends_this_one_with_zero) {
    std::vector<QString> started;
    std::vector<QStringList> arguments;
    std::vector<int> ended;
    Restart::setForTests(
        [&](const QString& program, const QStringList& args) {
            started.push_back(program);
            arguments.push_back(args);
            return true;
        },
        [&](int code) { ended.push_back(code); });
    EXPECT_FALSE(Restart::production());
    Restart::restartApp();

    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], QCoreApplication::applicationFilePath());
    EXPECT_FALSE(started[0].isEmpty());
    ASSERT_EQ(arguments[0].size(), 1);
    // The argument goes back through the reader, so writer and reader are held to the same format
    // without spelling it out here.
    std::vector<std::string> handed{arguments[0][0].toStdString()};
    EXPECT_EQ(Restart::replacedProcess(handed), QCoreApplication::applicationPid());
    EXPECT_EQ(ended, std::vector<int>{0});

    Restart::setForTests({}, {});
    EXPECT_TRUE(Restart::production());
}

TEST_F(RestartTest, reads_the_replaced_process_only_from_its_own_argument) {
    // Only a positive number after the prefix counts, and the prefix must begin the argument:
    // "x--restarted-from=12" contains it but yields nothing.
    const struct {
        std::vector<std::string> arguments;
        std::optional<qint64> pid;
    } cases[] = {
        {{}, std::nullopt},
        {{"--restarted-from=4242"}, 4242},
        {{"--other", "--restarted-from=17"}, 17},
        {{"--restarted-from="}, std::nullopt},
        {{"--restarted-from=abc"}, std::nullopt},
        {{"--restarted-from=-5"}, std::nullopt},
        {{"--restarted-from=0"}, std::nullopt},
        {{"x--restarted-from=12"}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Restart::replacedProcess(c.arguments), c.pid) << (c.arguments.empty() ? "" : c.arguments.back());
        EXPECT_EQ(Restart::handOver(c.arguments, 0), c.pid.has_value());
    }
}

TEST_F(RestartTest, the_new_program_waits_until_the_old_one_has_ended) {
    // A stand-in for the old program: it runs until its input closes.
    QProcess old;
    old.start(QStringLiteral("cat"), {});
    ASSERT_TRUE(old.waitForStarted(10000));
    const qint64 pid = old.processId();
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(Restart::running(pid));
    // Still running: the bounded wait gives up and says so.
    EXPECT_FALSE(Restart::waitForExit(pid, 50));

    old.closeWriteChannel(); // the old program leaves
    // QProcess is not asked about the child until the last line, so on Unix an ended child may
    // still be uncollected here and has to count as ended.
    EXPECT_TRUE(Restart::waitForExit(pid, 30000));
    EXPECT_FALSE(Restart::running(pid));
    // The hand-over sees it gone as well.
    EXPECT_TRUE(Restart::handOver({"--restarted-from=" + std::to_string(pid)}, 30000));
    old.waitForFinished(10000);
}

TEST_F(RestartTest, a_process_that_never_existed_counts_as_ended) {
    // On POSIX, kill takes 0 and -1 as groups of processes, so these must not be mistaken for a
    // running program.
    EXPECT_FALSE(Restart::running(0));
    EXPECT_FALSE(Restart::running(-1));
    EXPECT_TRUE(Restart::running(QCoreApplication::applicationPid()));
}

} // namespace
} // namespace tillora
