// A database that cannot be opened leaves a way back on the start screen:
// "Restore a daily copy" and "Restore a backup file" right there, by
// keyboard, through the restore job; the restored program asks for a
// sign-in, and the damaged file is kept aside.
#include "admin/backup/auto_backup.h"
#include "admin/backup/backup_data.h"
#include "admin/backup/restore.h"
#include "app/start_failure.h"
#include "app/tillora_desktop.h"
#include "app/window.h"
#include "desk/kit/dialog.h"
#include "platform/secrets.h"
#include "platform/prefs.h"
#include "platform/restart.h"
#include "shell_fixture.h"
#include "store/db_check.h"
#include "store/offline_db.h"
#include "store/restore_job.h"
#include "support/waits.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>

#include <sys/stat.h>

namespace tillora::test {

namespace {

class NoArchive final : public BackupFilePickers {
public:
    int asked = 0;
    std::optional<QString> openArchive(QWidget*) override { return ++asked, std::nullopt; }
    std::optional<QString> chooseFolder(QWidget*) override { return std::nullopt; }
};

} // namespace

class StartRestoreTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        TilloraDesktop::setSplashMinimumForTests(0);
        TilloraDesktop::setCrossFadeForTests(false);
        window->resize(AppWindow::kWidth, AppWindow::kHeight);
        new QVBoxLayout(window.get());
        window->layout()->setContentsMargins(0, 0, 0, 0);
        auto p = std::make_unique<NoArchive>();
        pickers = p.get();
        BackupFilePickers::set(std::move(p));
        Restart::setForTests([this](const QString&, const QStringList&) { return ++restarts, true; },
                             [this](int code) { exitCode = code; });
    }
    void TearDown() override {
        delete root.data();
        settle();
        DeskRestore::resetForTests();
        OfflineDb::setMaintenance({});
        Restart::setForTests({}, {});
        BackupFilePickers::set(nullptr);
        TilloraDesktop::setSplashMinimumForTests(-1);
        TilloraDesktop::setCrossFadeForTests(true);
        ShellTest::TearDown();
    }
    void startProgram() {
        root = new TilloraDesktop(window.get());
        window->layout()->addWidget(root);
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(waitFor([this] { return root->ready(); }));
        settle();
    }
    QPushButton* button(const char* name) const { return root->findChild<QPushButton*>(QLatin1String(name)); }
    static void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* at = QApplication::focusWidget();
        ASSERT_NE(at, nullptr);
        QTest::keyClick(at, k, mods);
        QApplication::processEvents();
    }

    QPointer<TilloraDesktop> root;
    NoArchive* pickers = nullptr;
    int restarts = 0;
    int exitCode = -1;
};

TEST_F(StartRestoreTest, a_damaged_database_is_brought_back_from_the_start_screen_by_keyboard) {
    // The shop: a signed-in owner, a medicine unit, an attached file and a
    // preference; this morning's daily copy holds them.
    signIn();
    db().run("INSERT INTO units (unitName) VALUES ('In the daily copy')");
    const QString dataDir = OfflineDb::dataDir();
    const QString path = OfflineDb::databasePath();
    writeFile(dataDir + "/uploads/rx/scan.jpg", "a prescription scan");
    Prefs::instance().setString("desk_lang", "en");
    Prefs::instance().setBool("desk_dark", false);
    ASSERT_EQ(OfflineDb::dailySnapshot(dataDir, path), OfflineDb::Snapshot::copied);
    const int64_t root1 = asInt(db().scalar("SELECT rootpage FROM sqlite_master WHERE name='units'"));
    closeSeedDb();
    OfflineDb::close();

    // Later the file is damaged: a page of a table overwritten.
    QByteArray file = readFile(path);
    for (int i = 0; i < 64; ++i) file[static_cast<qsizetype>((root1 - 1) * 4096 + i)] = static_cast<char>(0xff);
    writeFile(path, file);
    {
        // Changed later, as a damage found at the next start is.
        QFile touched(path);
        ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
        touched.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
    }

    startProgram();
    ASSERT_EQ(root->screenKey(), "failed");
    auto* reason = root->findChild<QLabel*>("startFailureReason");
    ASSERT_NE(reason, nullptr);
    // It says the file is damaged and where a copy of it is kept.
    const QString kept = QDir::toNativeSeparators(DbCheck::damagedDir(dataDir));
    EXPECT_TRUE(reason->text().contains(kept)) << reason->text().toStdString();
    QString keptCopy;
    for (QDirIterator it(DbCheck::damagedDir(dataDir), {"tillora_offline.db"}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        keptCopy = it.next();
    EXPECT_EQ(readFile(keptCopy), file);

    // Both ways back are offered, the first with the keyboard; Tab walks them.
    QPushButton* copy = button("startFailureRestoreCopy");
    QPushButton* archive = button("startFailureRestoreFile");
    ASSERT_TRUE(copy && archive && button("startFailureClose"));
    EXPECT_TRUE(copy->isVisible() && archive->isVisible());
    EXPECT_EQ(copy->text(), "Restore a daily copy");
    EXPECT_EQ(archive->text(), "Restore a backup file");
    ASSERT_TRUE(waitFor([copy] { return copy->hasFocus(); }, 5000));
    key(Qt::Key_Tab);
    EXPECT_TRUE(archive->hasFocus());
    // A backup file: the system's file question (cancelled here).
    key(Qt::Key_Return);
    EXPECT_EQ(pickers->asked, 1);
    key(Qt::Key_Backtab);
    ASSERT_TRUE(copy->hasFocus());

    // The daily copy: chosen in the list with Enter, the question answered
    // on its "Restore" button.
    QStringList listed;
    answerNext([&listed](QDialog& d) {
        auto* list = d.findChild<QListWidget*>("startFailureCopies");
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->count(); ++i) listed << list->item(i)->text();
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Return);
    });
    QString question;
    answerNext([&question](QDialog& d) {
        question = d.windowTitle();
        auto* confirm = d.findChild<QPushButton*>("confirm");
        confirm->setFocus();
        QTest::keyClick(confirm, Qt::Key_Space);
    });
    key(Qt::Key_Return);
    EXPECT_EQ(listed.size(), 1);
    EXPECT_TRUE(question.startsWith("Go back to ")) << question.toStdString();
    ASSERT_TRUE(DeskRestore::instance().waitFor(120000));
    auto* status = root->findChild<QLabel*>("startFailureStatus");
    ASSERT_EQ(restarts, 1) << (status ? status->text().toStdString() : "");
    EXPECT_EQ(exitCode, 0);

    // The restarted program: the shop is back, asking for a sign-in.
    OfflineDb::setMaintenance({});
    closeSeedDb();
    OfflineDb::close();
    Db& back = OfflineDb::open();
    EXPECT_EQ(back.count("SELECT COUNT(*) FROM units WHERE unitName='In the daily copy'"), 1);
    EXPECT_EQ(asText(back.scalar("PRAGMA integrity_check")), "ok");
    EXPECT_EQ(readFile(dataDir + "/uploads/rx/scan.jpg"), "a prescription scan");
    EXPECT_EQ(Prefs::instance().getString("desk_lang"), "en");
    EXPECT_FALSE(Prefs::instance().getBool("desk_dark", true));
    EXPECT_TRUE(SignInToken::load().isEmpty());
    // The damaged file is also the restore's safety copy.
    EXPECT_FALSE(QDir(RestoreJob::safetyDir(dataDir)).isEmpty());
}

// A backup still running when the database is closed (a restore, the
// program's end) ends without reading the closed session's settings: no
// upload, no read through the closed connection.
TEST_F(StartRestoreTest, a_backup_that_ends_after_the_database_closed_uploads_nothing) {
    signIn();
    QStringList uploaded;
    DeskAutoBackup::instance().setUploadHook([&](const QString& archive) { uploaded << archive; });
    bool ended = false;
    DeskAutoBackup::instance().backupNow([&](const DeskAutoBackup::Outcome&) { ended = true; });
    closeSeedDb();
    OfflineDb::close();
    ASSERT_TRUE(waitFor([&] { return ended; }));
    EXPECT_TRUE(uploaded.isEmpty());
    DeskAutoBackup::resetForTests();
}

// A database this user of the computer may not read: the start screen says
// so and names the data folder, and offers only "Close Tillora", which has
// the keyboard: a restore would be written into that same folder.
TEST_F(StartRestoreTest, a_database_this_user_may_not_read_offers_only_to_close) {
    signIn();
    const QString dataDir = OfflineDb::dataDir();
    const QString path = OfflineDb::databasePath();
    ASSERT_EQ(OfflineDb::dailySnapshot(dataDir, path), OfflineDb::Snapshot::copied);
    closeSeedDb();
    OfflineDb::close();
    const auto setMode = [](const QString& file, mode_t mode) { ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), mode), 0); };
    setMode(DataFolderTest::root(), 0755);
    setMode(dataDir, 0777);
    setMode(path, 0200);
    {
        AsAnotherUser other;
        startProgram();
    }
    setMode(path, 0600);
    setMode(dataDir, 0700);
    ASSERT_EQ(root->screenKey(), "failed");
    auto* reason = root->findChild<QLabel*>("startFailureReason");
    ASSERT_NE(reason, nullptr);
    EXPECT_TRUE(reason->text().contains("may not read the database file")) << reason->text().toStdString();
    EXPECT_TRUE(reason->text().contains("\"" + QDir::toNativeSeparators(dataDir) + "\"")) << reason->text().toStdString();
    EXPECT_FALSE(reason->text().contains("unable to open")) << reason->text().toStdString();
    EXPECT_FALSE(button("startFailureRestoreCopy")->isVisible());
    EXPECT_FALSE(button("startFailureRestoreFile")->isVisible());
    ASSERT_TRUE(button("startFailureClose")->isVisible());
    EXPECT_TRUE(waitFor([this] { return button("startFailureClose")->hasFocus(); }, 5000));
}

} // namespace tillora::test
