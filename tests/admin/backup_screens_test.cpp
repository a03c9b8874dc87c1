// The Backup & Restore page and the Restore page: what they list, who may
// switch the backup off or replace all data, the backups they make and the
// restores they run through to the restart.
#include "admin/backup/backup_data.h"
#include "admin/backup/restore_page.h"
#include "admin/backup/auto_backup.h"
#include "admin/backup/backup_page.h"
#include "admin/admin_upkeep.h"
#include "admin/backup/restore.h"
#include "desk/navigation/alerts.h"
#include "desk/kit/kit_fixture.h"
#include "desk/session/manager_pin.h"
#include "platform/app_folders.h"
#include "platform/prefs.h"
#include "platform/restart.h"
#include "platform/secrets.h"
#include "support/tab_order.h"
#include "store/backup_archive.h"
#include "store/backup_job.h"
#include "store/offline_db.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>

#include <unistd.h>

namespace tillora::test {
namespace {

class ScriptedPickers final : public BackupFilePickers {
public:
    std::deque<std::optional<QString>> archives;
    std::deque<std::optional<QString>> folders;
    int folderQuestions = 0;
    std::optional<QString> openArchive(QWidget*) override { return next(archives); }
    std::optional<QString> chooseFolder(QWidget*) override {
        ++folderQuestions;
        return next(folders);
    }

private:
    static std::optional<QString> next(std::deque<std::optional<QString>>& q) {
        if (q.empty()) return std::nullopt;
        auto v = q.front();
        q.pop_front();
        return v;
    }
};

class BackupScreensTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        auto p = std::make_unique<ScriptedPickers>();
        pickers = p.get();
        BackupFilePickers::set(std::move(p));
        Restart::setForTests(
            [this](const QString&, const QStringList& arguments) {
                // What the new program will read: the file on disk, as it is
                // when the new program starts.
                tokenOnDiskAtRestart = tokenOnDisk();
                restartArguments = arguments;
                return ++restarts, true;
            },
            [](int) {});
        Prefs::instance().setString("desk_backup_dir", folder());
    }
    void TearDown() override {
        DeskRestore::resetForTests();
        DeskAutoBackup::resetForTests();
        OfflineDb::setMaintenance({});
        Restart::setForTests({}, {});
        BackupFilePickers::set(nullptr);
        KitTest::TearDown();
    }
    QString folder() const { return QDir(root()).filePath("Backups"); }

    template <typename Screen>
    std::unique_ptr<Screen> shown(QSize size = QSize(1180, 720)) {
        auto screen = std::make_unique<Screen>(window.get());
        screen->resize(size);
        window->show();
        screen->show();
        QApplication::processEvents();
        return screen;
    }
    static QString text(QWidget& in, const char* name) {
        auto* label = in.findChild<QLabel*>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("<missing>");
    }
    void confirmNext(bool yes, QString* title = nullptr) {
        answerNext([yes, title](QDialog& d) {
            if (title) *title = d.windowTitle();
            d.findChild<QPushButton*>(yes ? "confirm" : "cancel")->click();
        });
    }
    // Staff of the signed-in owner's business, with the owner's PIN 4321.
    void signInStaffWithManagerPin() {
        const int64_t biz = signIn();
        ManagerPin::setPin(db(), state().session()->userId, "4321");
        signInAndStart(user(biz, "Wanjiru", "staff"));
        DeskPerms::instance().load();
        ASSERT_FALSE(state().session()->isOwner());
    }
    // An archive of the data as it is now; then the data moves on.
    QString archiveNow() {
        db().exec("CREATE TABLE IF NOT EXISTS marks(n INTEGER)");
        db().exec("DELETE FROM marks");
        db().exec("INSERT INTO marks VALUES (7)");
        writeFile(OfflineDb::dataDir() + "/uploads/rx/scan.jpg", "scan in the backup");
        std::atomic<bool> stop{false};
        const QString archive = BackupJob::run({OfflineDb::databasePath(), OfflineDb::dataDir(), root() + "/Made",
                                                "2026-12-14-1800", 1765720800, 2000},
                                               stop)
                                    .archive;
        db().exec("UPDATE marks SET n=8");
        writeFile(OfflineDb::dataDir() + "/uploads/rx/scan.jpg", "scan made later");
        return archive;
    }
    int64_t markOnDisk() {
        auto file = Db::open(OfflineDb::databasePath(), Db::Options{.create = false, .readOnly = true});
        return asInt(file->scalar("SELECT n FROM marks"));
    }

    // Whether the preferences file on disk holds a sign-in, read by a reader
    // of its own as another process would.
    static bool tokenOnDisk() {
        QSettings file(Prefs::instance().filePath(), QSettings::IniFormat);
        return file.contains(QString::fromLatin1(SignInToken::kKey));
    }

    ScriptedPickers* pickers = nullptr;
    int restarts = 0;
    bool tokenOnDiskAtRestart = true;
    QStringList restartArguments;
};

TEST_F(BackupScreensTest, the_desk_page_lists_the_twelve_newest_archives_or_none_yet) {
    signIn();
    {
        auto screen = shown<BackupPage>();
        EXPECT_TRUE(screen->findChild<QLabel*>("backupNone"));
        EXPECT_EQ(text(*screen, "backupLastRun"), "No backup yet.");
        EXPECT_EQ(text(*screen, "backupFolder"), QDir::toNativeSeparators(folder()));
        // "Open" on a folder that does not exist does nothing.
        screen->findChild<QPushButton*>("backupOpenFolder")->click();
        EXPECT_TRUE(launched.empty());
    }
    for (int d = 1; d <= 20; ++d)
        writeFile(folder() + QString("/Tillora-Backup-2026-11-%1-0900.zip").arg(d, 2, 10, QChar('0')), QByteArray(13002342 / 20, 'z'));
    writeFile(folder() + "/notes.zip", "not one of ours");
    Prefs::instance().setString("desk_backup_last", "2026-11-20 09:00");
    auto screen = shown<BackupPage>();
    const auto rows = screen->findChildren<QWidget*>("backupArchiveRow");
    ASSERT_EQ(rows.size(), 12);
    EXPECT_TRUE(rows.front()->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly));
    QStringList first;
    for (QLabel* l : rows.front()->findChildren<QLabel*>()) first << l->text();
    EXPECT_TRUE(first.contains("Tillora-Backup-2026-11-20-0900.zip")) << first.join("|").toStdString();
    EXPECT_TRUE(first.contains("0.6 MB")) << first.join("|").toStdString();
    EXPECT_EQ(text(*screen, "backupLastRun"), "Last backup: 2026-11-20 09:00");
    rows.front()->findChild<QPushButton*>("backupShow")->click();
    ASSERT_EQ(launched.size(), 1u);
    screen->findChild<QPushButton*>("backupOpenFolder")->click();
    EXPECT_EQ(launched.size(), 2u);
}

TEST_F(BackupScreensTest, switching_the_backup_off_takes_an_owners_confirmation_or_a_managers_pin) {
    struct Case {
        const char* who;
        bool staff;
        bool confirm;
        std::vector<QString> pins;
        bool off;
    } cases[] = {
        {"owner cancels", false, false, {}, false},
        {"owner confirms", false, true, {}, true},
        {"staff without a PIN", true, true, {}, false},
        {"staff with a wrong PIN", true, true, {"1111"}, false},
        {"staff with the manager's PIN", true, true, {"4321"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        if (c.staff)
            signInStaffWithManagerPin();
        else
            signIn();
        DeskAutoBackup::instance().setEnabled(true);
        auto screen = shown<BackupPage>();
        confirmNext(c.confirm);
        dialogs->answers.push_back(c.pins);
        screen->findChild<QAbstractButton*>("backupSwitch")->click();
        QApplication::processEvents();
        EXPECT_EQ(DeskAutoBackup::instance().enabled(), !c.off);
        dialogs->answers.clear();
        // Switching on asks nothing.
        if (c.off) {
            screen = shown<BackupPage>();
            screen->findChild<QAbstractButton*>("backupSwitch")->click();
            EXPECT_TRUE(DeskAutoBackup::instance().enabled());
        }
    }
}

TEST_F(BackupScreensTest, back_up_now_and_change_folder_on_the_desk_page) {
    signIn();
    auto screen = shown<BackupPage>();
    pickers->folders = {std::nullopt, root() + "/USB"};
    screen->findChild<QPushButton*>("backupChangeFolder")->click();
    EXPECT_EQ(DeskAutoBackup::instance().folder(), folder());
    screen->findChild<QPushButton*>("backupChangeFolder")->click();
    EXPECT_EQ(DeskAutoBackup::instance().folder(), root() + "/USB");

    DeskAutoBackup::instance().setEnabled(false); // the button ignores the switch
    screen->findChild<QPushButton*>("backupNow")->click();
    EXPECT_TRUE(screen->busy());
    auto* button = screen->findChild<QPushButton*>("backupNow");
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(button->text().startsWith(QStringLiteral("Backing up\u2026")));
    DeskAutoBackup::instance().waitFor(60000);
    QApplication::processEvents();
    EXPECT_FALSE(screen->busy());
    ASSERT_TRUE(toast());
    EXPECT_TRUE(toast()->message().startsWith("Backup saved: Tillora-Backup-")) << toast()->message().toStdString();
    EXPECT_EQ(screen->findChildren<QWidget*>("backupArchiveRow").size(), 1);
    EXPECT_TRUE(QFileInfo(root() + "/USB").isDir());
}

// The page shows nothing of the database, so a committed write leaves it as
// it is; a backup made while it is open (the daily one here) is what changes
// it, shown at once, or when a hidden page shows again.
TEST_F(BackupScreensTest, the_desk_page_ignores_the_data_tick_and_shows_a_backup_made_while_it_is_open) {
    signIn();
    DeskAutoBackup::instance().setEnabled(true);
    auto screen = shown<BackupPage>();
    ASSERT_EQ(text(*screen, "backupLastRun"), "No backup yet.");
    const int loads = screen->loadCount();
    state().touch();
    QApplication::processEvents();
    EXPECT_EQ(screen->loadCount(), loads);

    DeskAutoBackup::instance().runIfDue(false);
    ASSERT_TRUE(DeskAutoBackup::instance().running());
    DeskAutoBackup::instance().waitFor(60000);
    QApplication::processEvents();
    EXPECT_EQ(text(*screen, "backupLastRun"), lastRunLine(DeskAutoBackup::lastRun()));
    EXPECT_NE(text(*screen, "backupLastRun"), "No backup yet.");
    EXPECT_EQ(screen->findChildren<QWidget*>("backupArchiveRow").size(), 1);

    // Hidden meanwhile: read again once shown.
    screen->hide();
    DeskAutoBackup::instance().backupNow();
    DeskAutoBackup::instance().waitFor(60000);
    QApplication::processEvents();
    EXPECT_EQ(screen->findChildren<QWidget*>("backupArchiveRow").size(), 1);
    screen->show();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(screen->findChildren<QWidget*>("backupArchiveRow").size(), 2);
}

// Both roads by which all data can go where the person chooses (the Restore
// page's backup offered for saving, the desk page's backup folder) pass the
// export gate: staff without the right "export" need a manager's PIN, asked
// before any archive is made or any folder is asked for.
TEST_F(BackupScreensTest, a_backup_to_a_place_of_ones_choosing_needs_the_export_right_or_a_managers_pin) {
    struct Case {
        const char* who;
        Json visibility; // of the staff member
        std::vector<QString> pins;
        bool allowed;
    } cases[] = {
        {"staff without the right", Json(), {}, false},
        {"staff with a wrong PIN", Json(), {"1111"}, false},
        {"staff with the manager's PIN", Json(), {"4321"}, true},
        {"staff with the right", Json{{"desk", {{"actions", {"export"}}}}}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        const int64_t biz = signIn();
        ManagerPin::setPin(db(), state().session()->userId, "4321");
        signInAndStart(user(biz, "Wanjiru", "staff", c.visibility));
        DeskPerms::instance().load();
        Prefs::instance().remove("tl_last_backup");
        const size_t questions = dialogs->asked.size();
        const size_t saves = saveDialog->asked.size();
        const int folderQuestions = pickers->folderQuestions;

        auto restore = shown<RestorePage>();
        dialogs->answers.push_back(c.pins);
        restore->findChild<QPushButton*>("restoreBackUp")->click();
        if (c.allowed) ASSERT_TRUE(DeskRestore::instance().waitFor(60000));
        QApplication::processEvents();
        EXPECT_FALSE(restore->busy());
        EXPECT_EQ(saveDialog->asked.size(), saves + (c.allowed ? 1 : 0));
        EXPECT_EQ(Prefs::instance().getString("tl_last_backup").isEmpty(), !c.allowed)
            << "no archive made when refused";

        auto desk = shown<BackupPage>();
        dialogs->answers.push_back(c.pins);
        pickers->folders = {root() + "/USB"};
        desk->findChild<QPushButton*>("backupChangeFolder")->click();
        EXPECT_EQ(pickers->folderQuestions, folderQuestions + (c.allowed ? 1 : 0));
        EXPECT_EQ(DeskAutoBackup::instance().folder(), c.allowed ? root() + "/USB" : folder());

        const bool asked = c.visibility.is_null();
        EXPECT_EQ(dialogs->asked.size(), questions + (asked ? 2 : 0));
        for (size_t i = questions; i < dialogs->asked.size(); ++i)
            EXPECT_TRUE(dialogs->asked[i].text.startsWith("Saving pharmacy data to a file is not allowed for your account."))
                << dialogs->asked[i].text.toStdString();
        dialogs->answers.clear();
        pickers->folders.clear();
        Prefs::instance().setString("desk_backup_dir", folder());
    }
}

// A backup that leaves attached files out is made of the rest, and says
// which files and why: in its message, on the page and in the alerts, until a
// backup holds everything again.
TEST_F(BackupScreensTest, a_backup_that_leaves_files_out_names_them_on_the_page_in_its_message_and_in_the_alerts) {
    signIn();
    DeskUpkeep::install(&AdminUpkeep::instance());
    struct Uninstall {
        ~Uninstall() { DeskUpkeep::install(nullptr); }
    } uninstall;
    const QString uploads = OfflineDb::dataDir() + "/uploads";
    writeFile(uploads + "/ok.png", "kept");
    writeFile(uploads + "/aux.jpg", "a device name on Windows");
    writeFile(uploads + "/rx/a:b.jpg", "a colon");
    const auto backUp = [&](BackupPage& screen) {
        screen.findChild<QPushButton*>("backupNow")->click();
        DeskAutoBackup::instance().waitFor(60000);
        QApplication::processEvents();
    };
    const auto alertTitles = [] {
        QStringList titles;
        for (const DeskAlert& a : loadAlerts()) titles << a.title + " | " + a.detail;
        return titles.join("\n");
    };
    auto screen = shown<BackupPage>();
    backUp(*screen);

    const QString aux = "uploads/aux.jpg: a name a backup cannot hold (a device name)";
    const QString colon = "uploads/rx/a:b.jpg: a name a backup cannot hold (a colon)";
    ASSERT_TRUE(toast());
    EXPECT_TRUE(toast()->isError());
    EXPECT_TRUE(toast()->message().startsWith("Backup saved without 2 attached files: Tillora-Backup-")) << toast()->message().toStdString();
    EXPECT_TRUE(toast()->message().endsWith(". Not in it: " + aux + "; " + colon + ".")) << toast()->message().toStdString();
    EXPECT_EQ(text(*screen, "backupLeftOut"),
              "The last backup left out 2 attached files: " + aux + "; " + colon + ". Rename or move them, then back up again.");
    EXPECT_TRUE(alertTitles().contains("The last backup left 2 attached files out | Not in it: " + aux + "; " + colon +
                                       ". Rename or move them, then back up again."))
        << alertTitles().toStdString();
    // The rest is in the archive; the day's backup counts as made.
    const QStringList archives = DeskAutoBackup::instance().list();
    ASSERT_EQ(archives.size(), 1);
    QStringList entries;
    const ArchiveReader reader(archives.front());
    for (const auto& e : reader.entries()) entries << e.name;
    EXPECT_EQ(entries, (QStringList{"tillora.db", "uploads/ok.png"}));
    EXPECT_TRUE(DeskAutoBackup::lastRun().has_value());

    // A linked uploads folder: nothing in it is packed, and the link is named.
    QDir().rename(uploads, OfflineDb::dataDir() + "/elsewhere");
    ASSERT_EQ(::symlink(QFile::encodeName(OfflineDb::dataDir() + "/elsewhere").constData(), QFile::encodeName(uploads).constData()), 0);
    setNow("2026-03-10 09:31:00");
    backUp(*screen);
    EXPECT_EQ(text(*screen, "backupLeftOut"), "The last backup left out 1 attached file: uploads: the uploads folder is a link to " +
                                                  OfflineDb::dataDir() + "/elsewhere; nothing in it was backed up. Rename or "
                                                                         "move them, then back up again.");

    // Put right, the next backup holds everything and the notes go.
    QFile::remove(uploads);
    QDir().rename(OfflineDb::dataDir() + "/elsewhere", uploads);
    QFile::remove(uploads + "/aux.jpg");
    QFile::remove(uploads + "/rx/a:b.jpg");
    setNow("2026-03-10 09:32:00");
    backUp(*screen);
    EXPECT_TRUE(toast()->message().startsWith("Backup saved: Tillora-Backup-")) << toast()->message().toStdString();
    EXPECT_FALSE(toast()->isError());
    EXPECT_EQ(screen->findChild<QLabel*>("backupLeftOut"), nullptr);
    EXPECT_FALSE(DeskAutoBackup::lastLeftOut().has_value());
    EXPECT_FALSE(alertTitles().contains("left")) << alertTitles().toStdString();
}

TEST_F(BackupScreensTest, the_restore_pages_backup_copies_the_open_database_without_closing_it) {
    signIn();
    auto screen = shown<RestorePage>();
    EXPECT_EQ(text(*screen, "restoreStatusTitle"), "No backup yet");
    EXPECT_FALSE(screen->findChild<QWidget*>("restoreCopies"));
    Db* handle = OfflineDb::handle();
    screen->findChild<QPushButton*>("restoreBackUp")->click();
    EXPECT_TRUE(screen->busy());
    EXPECT_EQ(screen->findChild<QPushButton*>("restoreBackUp")->text(), "Working");
    ASSERT_TRUE(DeskRestore::instance().waitFor(60000));
    QApplication::processEvents();
    // The shared handle stayed open the whole time: nothing holding it dangles.
    EXPECT_EQ(OfflineDb::handle(), handle);
    EXPECT_FALSE(screen->busy());
    ASSERT_EQ(saveDialog->asked.size(), 1u);
    const QString made = QFileInfo(saveDialog->asked[0].proposed).fileName();
    EXPECT_TRUE(made.startsWith("Tillora-Backup-"));
    // The whole database never stays behind in the temporary folder once offered.
    EXPECT_FALSE(QFileInfo::exists(QDir(AppFolders::temporary()).filePath(made)));
    EXPECT_EQ(text(*screen, "restoreStatusTitle"), "Last backup");
    EXPECT_FALSE(Prefs::instance().getString("tl_last_backup").isEmpty());
    EXPECT_TRUE(Prefs::instance().getString("desk_backup_last").isEmpty());
}

TEST_F(BackupScreensTest, a_restore_from_an_archive_replaces_the_data_forgets_the_sign_in_and_restarts) {
    signIn();
    const QString who = state().session()->userName;
    ASSERT_FALSE(who.isEmpty());
    Prefs::instance().sync();
    ASSERT_TRUE(tokenOnDisk());
    const QString archive = archiveNow();
    auto screen = shown<RestorePage>();
    pickers->archives = {archive};
    QString asked;
    // The restore finds the file open on no connection but the program's.
    closeSeedDb();
    confirmNext(true, &asked);
    screen->findChild<QPushButton*>("restoreFromFile")->click();
    EXPECT_EQ(asked, "Replace all data on this computer?");
    EXPECT_TRUE(screen->busy());
    ASSERT_TRUE(DeskRestore::instance().waitFor(60000));
    EXPECT_EQ(restarts, 1);
    EXPECT_TRUE(SignInToken::load().isEmpty());
    // The sign-in had left the file on disk before the new program started,
    // and the new program is told which process to wait for.
    EXPECT_FALSE(tokenOnDiskAtRestart);
    ASSERT_EQ(restartArguments.size(), 1);
    EXPECT_EQ(Restart::replacedProcess({restartArguments[0].toStdString()}), QCoreApplication::applicationPid());
    // Nothing reopens the swapped file under the program that is ending.
    EXPECT_FALSE(OfflineDb::handle());
    EXPECT_THROW(OfflineDb::open(), UserError);
    EXPECT_EQ(markOnDisk(), 7);
    EXPECT_EQ(readFile(OfflineDb::dataDir() + "/uploads/rx/scan.jpg"), "scan in the backup");
    // The restored data's activity log says what came back, and who brought it.
    auto file = Db::open(OfflineDb::databasePath(), Db::Options{.create = false, .readOnly = true});
    const auto row = file->queryOne("SELECT action, user_name FROM audit_log ORDER BY id DESC LIMIT 1");
    ASSERT_TRUE(row);
    EXPECT_EQ(asText((*row)["action"]),
              "Restored from Tillora-Backup-2026-12-14-1800.zip, made " +
                  QLocale(QLocale::English)
                      .toString(QDateTime::fromSecsSinceEpoch(1765720800), "dd MMM yyyy, HH:mm")
                      .toStdString());
    EXPECT_EQ(asText((*row)["user_name"]), who.toStdString());
}

TEST_F(BackupScreensTest, refused_restores_change_nothing_and_say_why) {
    struct Case {
        const char* what;
        bool staff;
        bool confirm;
        std::vector<QString> pins;
        const char* file; // "archive": the good one
        const char* toast; // "" for none
    } cases[] = {
        {"cancelled at the question", false, false, {}, "archive", ""},
        {"staff without the manager's PIN", true, true, {}, "archive", ""},
        {"a zip without the database", false, true, {}, "nodb", "That file is not a Tillora backup."},
        {"a file that is not a zip", false, true, {}, "text", "That file is not a readable zip archive."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.staff)
            signInStaffWithManagerPin();
        else
            signIn();
        QString file = archiveNow();
        if (QLatin1String(c.file) == "nodb") {
            writeFile(root() + "/shop.db", "x");
            file = root() + "/nodb.zip";
            BackupArchive::write(file, {{"shop.db", root() + "/shop.db"}}, 1765720800);
        } else if (QLatin1String(c.file) == "text") {
            file = root() + "/notes.zip";
            writeFile(file, "a note, not an archive");
        }
        auto screen = shown<RestorePage>();
        pickers->archives = {file};
        confirmNext(c.confirm);
        dialogs->answers.push_back(c.pins);
        screen->findChild<QPushButton*>("restoreFromFile")->click();
        ASSERT_TRUE(DeskRestore::instance().waitFor(60000));
        QApplication::processEvents();
        dialogs->answers.clear();
        EXPECT_EQ(restarts, 0);
        EXPECT_FALSE(screen->busy());
        EXPECT_EQ(db().scalar("SELECT n FROM marks"), 8);
        EXPECT_EQ(readFile(OfflineDb::dataDir() + "/uploads/rx/scan.jpg"), "scan made later");
        if (*c.toast) {
            ASSERT_TRUE(toast());
            EXPECT_EQ(toast()->message(), c.toast);
        }
    }
}

TEST_F(BackupScreensTest, a_swap_that_fails_opens_the_old_database_again_and_starts_the_backup_timer) {
    signIn();
    const QString archive = archiveNow();
    // A folder stands where the archive's scan must go.
    QFile::remove(OfflineDb::dataDir() + "/uploads/rx/scan.jpg");
    QDir().mkpath(OfflineDb::dataDir() + "/uploads/rx/scan.jpg");
    std::optional<QString> error;
    DeskRestore::instance().restoreArchive(archive, [&](const QString& e) { error = e; });
    ASSERT_TRUE(DeskRestore::instance().waitFor(60000));
    ASSERT_TRUE(error.has_value());
    EXPECT_FALSE(error->isEmpty());
    EXPECT_EQ(restarts, 0);
    EXPECT_FALSE(OfflineDb::inMaintenance());
    EXPECT_FALSE(DeskAutoBackup::instance().paused());
    EXPECT_EQ(db().scalar("SELECT n FROM marks"), 8);
    EXPECT_EQ(integrity(db()), "ok");
}

TEST_F(BackupScreensTest, daily_copies_are_listed_by_date_and_one_is_restored_after_its_question) {
    signIn();
    archiveNow();
    const QString copies = OfflineDb::snapshotDir(OfflineDb::dataDir());
    QDir().mkpath(copies);
    {
        std::atomic<bool> stop{false};
        db().exec("UPDATE marks SET n=5");
        ASSERT_EQ(OfflineDb::checkedCopy(OfflineDb::databasePath(), copies + "/tillora-2026-12-14.db", 2000, stop),
                  OfflineDb::Snapshot::copied);
        db().exec("UPDATE marks SET n=8");
    }
    auto screen = shown<RestorePage>();
    ASSERT_TRUE(screen->findChild<QWidget*>("restoreCopies"));
    EXPECT_TRUE(screen->findChildren<QWidget*>("restoreCopyRow").isEmpty());
    // The card counts its copies with their noun: never a bare "1." that
    // reads as the first point of a list.
    QStringList head;
    for (QLabel* l : screen->findChild<QWidget*>("restoreCopiesToggle")->findChildren<QLabel*>()) head << l->text();
    EXPECT_TRUE(head.contains("1 copy. These stay on this computer, so still send a backup elsewhere.")) << head.join(" / ").toStdString();
    screen->findChild<QPushButton*>("restoreCopiesToggle")->click();
    const auto rows = screen->findChildren<QWidget*>("restoreCopyRow");
    ASSERT_EQ(rows.size(), 1);
    QStringList texts;
    for (QLabel* l : rows[0]->findChildren<QLabel*>()) texts << l->text();
    EXPECT_TRUE(texts.contains("2026-12-14"));

    QString asked;
    confirmNext(true, &asked);
    // The restore finds the file open on no connection but the program's.
    closeSeedDb();
    rows[0]->findChild<QPushButton*>("restoreCopy")->click();
    EXPECT_EQ(asked, "Go back to 2026-12-14?");
    ASSERT_TRUE(DeskRestore::instance().waitFor(60000));
    EXPECT_EQ(restarts, 1);
    EXPECT_FALSE(tokenOnDiskAtRestart);
    EXPECT_EQ(markOnDisk(), 5);
    // Attached files are not touched by a daily copy.
    EXPECT_EQ(readFile(OfflineDb::dataDir() + "/uploads/rx/scan.jpg"), "scan made later");
}

// The restore's questions throw away what is on this computer: Enter, as
// they open and on the button that has the keyboard, answers Cancel.
TEST_F(BackupScreensTest, enter_on_a_restore_question_does_not_restore) {
    const std::function<bool()> questions[] = {
        [&] { return DeskRestore::confirmCopy(window.get(), "2026-12-14"); },
        [&] { return DeskRestore::confirmArchive(window.get()); },
    };
    for (const auto& ask : questions) {
        QString title;
        QWidget* focused = nullptr;
        answerNext([&](QDialog& d) {
            title = d.windowTitle();
            d.show();
            QApplication::processEvents();
            focused = d.focusWidget();
            press(focused ? focused : &d, Qt::Key_Return);
        });
        EXPECT_FALSE(ask()) << "Enter restored";
        ASSERT_NE(focused, nullptr) << title.toStdString();
        EXPECT_EQ(focused->objectName(), "cancel") << title.toStdString();
    }
}

// A person at the keyboard: Tab walks the Restore page's buttons in reading
// order, Space runs them, and the focus stays on the page while it is
// rebuilt around a backup, so the next Tab still reaches the restore.
TEST_F(BackupScreensTest, the_restore_page_is_worked_with_tab_and_space) {
    signIn();
    const QString archive = archiveNow();
    auto screen = shown<RestorePage>();
    const auto focused = [&] { return window->focusWidget(); };
    const auto press = [&](Qt::Key key) {
        QWidget* at = focused() ? focused() : window.get();
        QTest::keyClick(at, key);
        QApplication::processEvents();
    };
    auto* backUp = screen->findChild<QPushButton*>("restoreBackUp");
    ASSERT_TRUE(backUp);
    EXPECT_TRUE(tabOrderFollowsTheEye(screen.get(), backUp));
    backUp->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Tab);
    ASSERT_TRUE(focused());
    EXPECT_EQ(focused()->objectName(), "restoreFromFile");

    // "Back up now" from the keyboard: the page is rebuilt twice around it
    // and the keyboard stays on the button that was pressed.
    press(Qt::Key_Backtab);
    ASSERT_TRUE(focused());
    ASSERT_EQ(focused()->objectName(), "restoreBackUp");
    press(Qt::Key_Space);
    EXPECT_TRUE(screen->busy());
    ASSERT_TRUE(DeskRestore::instance().waitFor(60000));
    QApplication::processEvents();
    EXPECT_FALSE(screen->busy());
    EXPECT_EQ(saveDialog->asked.size(), 1u);
    ASSERT_TRUE(focused());
    EXPECT_EQ(focused()->objectName(), "restoreBackUp");
    press(Qt::Key_Tab);
    ASSERT_TRUE(focused());
    EXPECT_EQ(focused()->objectName(), "restoreFromFile");

    // Space on "Restore from a backup" asks the picker; cancelled, the keyboard stays there.
    pickers->archives = {std::nullopt};
    press(Qt::Key_Space);
    EXPECT_TRUE(pickers->archives.empty()) << "the picker was not asked";
    ASSERT_TRUE(focused());
    EXPECT_EQ(focused()->objectName(), "restoreFromFile");
    // The restore finds the file open on no connection but the program's.
    closeSeedDb();
    pickers->archives = {archive};
    confirmNext(true);
    press(Qt::Key_Space);
    EXPECT_TRUE(pickers->archives.empty()) << "the picker was not asked";
    ASSERT_TRUE(DeskRestore::instance().waitFor(60000));
    EXPECT_EQ(restarts, 1);
}

// The daily copies: the section's toggle and each copy's "Restore" are
// stops of the same walk, below the two large buttons.
TEST_F(BackupScreensTest, the_daily_copies_are_opened_and_reached_from_the_keyboard) {
    signIn();
    writeFile(OfflineDb::snapshotDir(OfflineDb::dataDir()) + "/tillora-2026-12-14.db", "x");
    auto screen = shown<RestorePage>();
    auto* toggle = screen->findChild<QPushButton*>("restoreCopiesToggle");
    ASSERT_TRUE(toggle);
    toggle->setFocus(Qt::TabFocusReason);
    QTest::keyClick(toggle, Qt::Key_Space);
    QApplication::processEvents();
    ASSERT_EQ(screen->findChildren<QWidget*>("restoreCopyRow").size(), 1);
    ASSERT_TRUE(window->focusWidget());
    EXPECT_EQ(window->focusWidget()->objectName(), "restoreCopiesToggle");
    const std::vector<TabStop> walk =
        walkTabChain(screen.get(), screen->findChild<QPushButton*>("restoreBackUp"));
    QStringList names;
    for (const TabStop& s : walk)
        if (s.widget) names << s.widget->objectName();
    EXPECT_EQ(names, QStringList({"restoreBackUp", "restoreFromFile", "restoreCopiesToggle", "restoreCopy"}))
        << names.join(", ").toStdString();
}

// The desktop page: every button in reading order, "Back up now" first.
TEST_F(BackupScreensTest, the_desk_page_is_worked_with_tab) {
    signIn();
    writeFile(folder() + "/Tillora-Backup-2026-11-20-0900.zip", "z");
    auto screen = shown<BackupPage>();
    const std::vector<TabStop> walk = walkTabChain(screen.get(), screen->findChild<QPushButton*>("backupNow"));
    QStringList names;
    for (const TabStop& s : walk)
        if (s.widget) names << s.widget->objectName();
    EXPECT_EQ(names, QStringList({"backupNow", "backupSwitch", "backupChangeFolder", "backupOpenFolder", "backupShow",
                                  "backupOpenRestore"}))
        << names.join(", ").toStdString();

    // "Back up now" from the keyboard: disabled while it runs, and the
    // keyboard is back on it once the page has read the new archive.
    screen->findChild<QPushButton*>("backupNow")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(window->focusWidget(), Qt::Key_Space);
    QApplication::processEvents();
    EXPECT_TRUE(screen->busy());
    DeskAutoBackup::instance().waitFor(60000);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_FALSE(screen->busy());
    EXPECT_EQ(screen->findChildren<QWidget*>("backupArchiveRow").size(), 2);
    ASSERT_TRUE(window->focusWidget());
    EXPECT_EQ(window->focusWidget()->objectName(), "backupNow");
}

TEST_F(BackupScreensTest, screenshots_in_both_palettes) {
    signIn();
    const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots"));
    QDir().mkpath(dir);
    // Long names where they can be long: a deep folder, the archives.
    Prefs::instance().setString("desk_backup_dir",
                                root() + "/A very long folder name for the pharmacy backups on the USB drive/Tillora Backups");
    for (int d = 1; d <= 14; ++d)
        writeFile(DeskAutoBackup::instance().folder() + QString("/Tillora-Backup-2026-11-%1-0900.zip").arg(d, 2, 10, QChar('0')),
                  QByteArray(200000, 'z'));
    Prefs::instance().setString("desk_backup_last", "2026-11-14 09:00");
    Prefs::instance().setString("tl_last_backup", "14 Nov 2026, 09:00");
    const QString copies = OfflineDb::snapshotDir(OfflineDb::dataDir());
    for (const char* day : {"2026-12-13", "2026-12-14"}) writeFile(copies + "/tillora-" + day + ".db", "x");
    for (const bool dark : {false, true}) {
        state().setDark(dark);
        applyDeskTheme(*qApp);
        for (const QSize size : {QSize(1180, 720), QSize(1440, 900)}) {
            const QSize inner(size.width() - 256, size.height() - 56 - 40 - 26);
            const QString suffix = QStringLiteral("%1-%2x%3.png").arg(dark ? "dark" : "light").arg(size.width()).arg(size.height());
            auto desk = shown<BackupPage>(inner);
            EXPECT_TRUE(desk->grab().save(QDir(dir).filePath("backup-" + suffix)));
            auto restore = shown<RestorePage>(inner);
            restore->findChild<QPushButton*>("restoreCopiesToggle")->click();
            QApplication::processEvents();
            EXPECT_TRUE(restore->grab().save(QDir(dir).filePath("restore-" + suffix)));
        }
    }
    state().setDark(false);
    applyDeskTheme(*qApp);
}

} // namespace
} // namespace tillora::test
