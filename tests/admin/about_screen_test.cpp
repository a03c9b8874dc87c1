// The About page: the version of this build, the Device ID copied exactly and
// the data folder opened as a folder.
#include "admin/about_screen.h"
#include "admin/update_checker.h"
#include "desk/kit/kit_fixture.h"
#include "platform/app_log.h"
#include "platform/show_file.h"
#include "store/offline_db.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

// Checks the About page through its widgets: a test signs in, shows an AboutScreen in the
// fixture's window, then reads labels and clicks buttons by object name. Expected values come from
// the program's own sources, such as UpdateChecker, the desk state and OfflineDb, so page and
// program cannot drift apart unnoticed. Buttons that open something outside the program are
// checked through the entries they leave in launched. The screenshot test changes the theme of the
// whole application and has to put it back.
class AboutScreenTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        signIn();
    }
    // The screen gets window as its parent but is owned by the returned pointer, so it must go
    // before window does; a local in the test body ensures that. The events are processed so that
    // showing and layout are done before a test reads or clicks.
    std::unique_ptr<AboutScreen> shown() {
        auto screen = std::make_unique<AboutScreen>(window.get());
        screen->resize(1180, 720);
        window->show();
        screen->show();
        QApplication::processEvents();
        return screen;
    }
    static QString text(QWidget& in, const char* name) {
        auto* label = in.findChild<QLabel*>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("<missing>");
    }
};

TEST_F(AboutScreenTest, shows_the_version_the_update_check_compares_with) {
    auto screen = shown();
    EXPECT_EQ(text(*screen, "aboutVersion"),
              QStringLiteral("Version %1 \u00B7 Powered by Quorvel").arg(QLatin1String(UpdateChecker::kVersion)));
}

TEST_F(AboutScreenTest, copy_puts_exactly_the_device_id_on_the_clipboard) {
    auto screen = shown();
    const QString shownId = text(*screen, "aboutDeviceId");
    // \A and \z tie the pattern to the whole text, so a stray space or line break fails:
    // 0A1B-2C3D-4E5F passes, lower case does not.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\A[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}\\z")).match(shownId).hasMatch())
        << shownId.toStdString();
    EXPECT_EQ(shownId, state().deviceId());
    screen->findChild<QToolButton*>("aboutCopyDeviceId")->click();
    EXPECT_EQ(QApplication::clipboard()->text(), shownId);
    ASSERT_TRUE(toast());
    EXPECT_FALSE(toast()->isError());
}

TEST_F(AboutScreenTest, open_opens_the_data_folder_itself_not_the_database) {
    auto screen = shown();
    const QString folder = OfflineDb::dataDir();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_EQ(text(*screen, "aboutDataFolder"), folder);
    EXPECT_TRUE(QFileInfo(QDir(folder).filePath("uploads")).isDir());
    screen->findChild<QToolButton*>("aboutOpenDataFolder")->click();
    ASSERT_EQ(launched.size(), 1u);
    ASSERT_FALSE(launched[0].arguments.isEmpty());
    const QString opened = launched[0].arguments.last();
    // Separators or a closing slash may differ between the launch argument and dataDir(), so both
    // sides are normalised first.
    EXPECT_EQ(QDir::cleanPath(QDir::fromNativeSeparators(opened)), QDir::cleanPath(folder));
    EXPECT_TRUE(QFileInfo(opened).isDir());
    EXPECT_NE(QDir::cleanPath(opened), QDir::cleanPath(OfflineDb::databasePath()));
}

// Support asks for the log: About names it in the data folder and shows it
// selected in the file manager.
TEST_F(AboutScreenTest, the_log_file_is_named_and_shown_in_its_folder) {
    AppLog::write(QtWarningMsg, QStringLiteral("something to send"));
    auto screen = shown();
    const QString log = QDir::fromNativeSeparators(text(*screen, "aboutLogFile"));
    EXPECT_EQ(QFileInfo(log).absolutePath(), QFileInfo(OfflineDb::dataDir()).absoluteFilePath());
    EXPECT_EQ(QFileInfo(log).fileName(), "tillora.log");
    screen->findChild<QToolButton*>("aboutShowLog")->click();
    ASSERT_EQ(launched.size(), 1u);
    // The expected command comes from the same helper, so the check holds on any platform and
    // proves which path was passed.
    EXPECT_EQ(launched[0].program, Files::revealCommand(log).program);
    EXPECT_EQ(launched[0].arguments, Files::revealCommand(log).arguments);
}

TEST_F(AboutScreenTest, screenshots_in_both_palettes) {
    const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots"));
    QDir().mkpath(dir);
    for (const bool dark : {false, true}) {
        state().setDark(dark);
        applyDeskTheme(*qApp);
        for (const QSize size : {QSize(1180, 720), QSize(1440, 900)}) {
            auto screen = shown();
            // 1180x720 leaves 924x598 for the screen, and 1440x900 leaves 1184x778.
            screen->resize(size.width() - 256, size.height() - 56 - 40 - 26);
            QApplication::processEvents();
            EXPECT_TRUE(screen->grab().save(QDir(dir).filePath(
                QStringLiteral("about-%1-%2x%3.png").arg(dark ? "dark" : "light").arg(size.width()).arg(size.height()))));
        }
    }
    // qApp outlives this test, so a dark theme left here would reach later tests in the same
    // process.
    state().setDark(false);
    applyDeskTheme(*qApp);
}

} // namespace
} // namespace tillora::test
