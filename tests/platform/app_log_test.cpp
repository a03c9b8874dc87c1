// The log for support: Qt's messages land in the data folder with their
// kind, and the files rotate so the log never grows past its few files.
#include "platform/app_folders.h"
#include "platform/app_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tillora {
namespace {

// Gives each test its own data folder. The root is set before the log is installed, so that the
// log's path falls inside the temporary folder and not in the user's own.
class AppLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppFolders::setRoot(dir.path());
        AppLog::install();
    }
    void TearDown() override {
        // A null handler gives Qt its default one back, before the root changes, so messages from
        // later tests no longer go to the log.
        qInstallMessageHandler(nullptr);
        AppFolders::setRoot({});
    }
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

TEST_F(AppLogTest, messages_go_to_the_log_in_the_data_folder_with_their_kind) {
    EXPECT_TRUE(AppLog::installed());
    EXPECT_EQ(QFileInfo(AppLog::path()).absolutePath(), QFileInfo(AppFolders::appSupport()).absoluteFilePath());
    qWarning("print: sale %d: the saved printer did not take the receipt", 42);
    qInfo("backup made");
    const QByteArray log = read(AppLog::path());
    EXPECT_TRUE(log.contains("warning: print: sale 42: the saved printer did not take the receipt\n")) << log.constData();
    EXPECT_TRUE(log.contains("info: backup made\n")) << log.constData();
}

TEST_F(AppLogTest, a_full_log_moves_aside_and_only_the_newest_files_stay) {
    const QByteArray kilobyte(1000, 'x');
    // Each line is longer than 1000 bytes, because the number, the kind and the line end come on
    // top of the x's. The loop therefore writes about one file more than the log may keep.
    const int lines = static_cast<int>(AppLog::kFileLimit / 1000) * (AppLog::kFiles + 1);
    for (int i = 0; i < lines; ++i) AppLog::write(QtWarningMsg, QString::number(i) + QLatin1Char(' ') + QString::fromLatin1(kilobyte));
    AppLog::write(QtWarningMsg, QStringLiteral("the last line"));
    qint64 total = 0;
    for (int n = 0; n < AppLog::kFiles; ++n) {
        // The current file has the plain path; the ones moved aside end in .1, .2 and so on, up to
        // kFiles - 1.
        const QString file = n == 0 ? AppLog::path() : AppLog::path() + QStringLiteral(".%1").arg(n);
        ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
        EXPECT_LE(QFileInfo(file).size(), AppLog::kFileLimit) << file.toStdString();
        total += QFileInfo(file).size();
    }
    EXPECT_FALSE(QFileInfo::exists(AppLog::path() + QStringLiteral(".%1").arg(AppLog::kFiles)));
    // The sum must exceed kFiles - 1 full files, so with three files more than two limits' worth
    // of text is still there.
    EXPECT_GT(total, AppLog::kFileLimit * (AppLog::kFiles - 1));
    EXPECT_TRUE(read(AppLog::path()).endsWith("warning: the last line\n"));
    EXPECT_FALSE(read(AppLog::path() + QStringLiteral(".2")).contains("warning: 0 x")) << "the oldest lines are gone";
}

} // namespace
} // namespace tillora
