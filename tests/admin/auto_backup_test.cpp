// The automatic backup: when it makes an archive, what it records, the one
// run at a time, and what an automatic failure leaves for the reminder.
#include "admin/backup/auto_backup.h"
#include "desk/state.h"
#include "platform/app_folders.h"
#include "platform/prefs.h"
#include "store/backup_archive.h"
#include "store/offline_db.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace tillora {
namespace {

using test::DataFolderTest;
using test::writeFile;

// Runs the DeskAutoBackup singleton against a test data folder with a clock the tests set by hand.
// A run is started with a callback, waited for, and then judged by its outcome, the archives in
// the folder and the records kept in the preferences. Because the singleton and its state outlive
// a single test, it is reset after each one, before the data folder is torn down.
class DeskAutoBackupTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        // The clock is fixed before anything is written, since archive names and the recorded
        // times follow it. The backup folder is set under root() so that runs stay out of the
        // documents folder, which an empty setting would use.
        setNow("2026-12-15 01:00:00");
        OfflineDb::open();
        Prefs::instance().setString("desk_backup_dir", QDir(root()).filePath("Backups"));
    }
    void TearDown() override {
        DeskAutoBackup::resetForTests();
        DataFolderTest::TearDown();
    }
    DeskAutoBackup& backup() { return DeskAutoBackup::instance(); }

    // Starts a run through `call` and waits for its outcome.
    template <typename Call>
    DeskAutoBackup::Outcome outcomeOf(Call&& call) {
        // The callback writes to this local, so the run has to finish before the function returns.
        // If no outcome arrives, the check fails and the caller gets an Outcome with the error "no
        // outcome" instead of reading an empty optional.
        std::optional<DeskAutoBackup::Outcome> got;
        call([&](const DeskAutoBackup::Outcome& o) { got = o; });
        backup().waitFor(60000);
        EXPECT_TRUE(got.has_value());
        return got.value_or(DeskAutoBackup::Outcome{{}, "no outcome", {}});
    }
    // A check that finds nothing due must still call done, with an empty archive path; otherwise
    // outcomeOf reports a missing outcome.
    DeskAutoBackup::Outcome runIfDue(bool onClose) {
        return outcomeOf([&](auto done) { backup().runIfDue(onClose, done); });
    }
    DeskAutoBackup::Outcome now() {
        return outcomeOf([&](auto done) { backup().backupNow(done); });
    }
    // A write to the database, as any sale or setting makes.
    void change(const QString& value) {
        OfflineDb::open().run("INSERT OR REPLACE INTO app_kv (k, v) VALUES (?, ?)", {std::string("test_change"), value.toStdString()});
    }
    QStringList entriesOf(const QString& archive) {
        QStringList names;
        const ArchiveReader reader(archive);
        for (const auto& e : reader.entries()) names << e.name;
        return names;
    }
};

TEST_F(DeskAutoBackupTest, a_backup_records_its_time_and_holds_the_database_and_the_attached_files) {
    const auto first = now();
    ASSERT_TRUE(first.ok()) << first.error.toStdString();
    // The name carries the time to the minute: 01:00 becomes 0100. The clock is therefore moved on
    // before the second backup, which gives that archive a name of its own.
    EXPECT_EQ(QFileInfo(first.archive).fileName(), "Tillora-Backup-2026-12-15-0100.zip");
    EXPECT_EQ(entriesOf(first.archive), QStringList{"tillora.db"}); // an empty uploads folder adds nothing
    // One run leaves two records in different formats: the one lastRun() reads and the display
    // text under tl_last_backup.
    EXPECT_EQ(DeskAutoBackup::lastRun(), std::optional<QString>("2026-12-15 01:00"));
    EXPECT_EQ(Prefs::instance().getString("tl_last_backup"), "15 Dec 2026, 01:00");

    writeFile(OfflineDb::dataDir() + "/uploads/logo.png", "L");
    writeFile(OfflineDb::dataDir() + "/uploads/rx/scan.jpg", "S");
    setNow("2026-12-15 01:05:00");
    const auto second = now();
    ASSERT_TRUE(second.ok()) << second.error.toStdString();
    EXPECT_EQ(entriesOf(second.archive), (QStringList{"tillora.db", "uploads/logo.png", "uploads/rx/scan.jpg"}));
    // The list is newest first.
    EXPECT_EQ(backup().list(), (QStringList{second.archive, first.archive}));
}

TEST_F(DeskAutoBackupTest, the_daily_check_and_the_close_follow_the_switch_and_the_date) {
    // Off: neither the check nor the close makes one; the button still does.
    backup().setEnabled(false);
    EXPECT_TRUE(runIfDue(false).archive.isEmpty());
    EXPECT_TRUE(runIfDue(true).archive.isEmpty());
    EXPECT_TRUE(backup().list().isEmpty());
    EXPECT_TRUE(now().ok());
    EXPECT_EQ(backup().list().size(), 1);

    backup().setEnabled(true);
    // The button has already made an archive dated 15 December, yet the check below makes another:
    // what counts is this recorded time, not the files in the folder.
    Prefs::instance().setString("desk_backup_last", "2026-12-14 18:00");
    setNow("2026-12-15 09:00:00");
    EXPECT_FALSE(runIfDue(false).archive.isEmpty()) << "yesterday's backup: one is due";
    setNow("2026-12-15 12:00:00");
    EXPECT_TRUE(runIfDue(false).archive.isEmpty()) << "made today: none due";
    setNow("2026-12-15 18:00:00");
    EXPECT_TRUE(runIfDue(true).archive.isEmpty()) << "nothing changed since the last backup";
    change("sold");
    EXPECT_FALSE(runIfDue(true).archive.isEmpty()) << "a change, then a close: one is made";
    // The three are the button's at 01:00, the daily one at 09:00 and the close at 18:00.
    EXPECT_EQ(backup().list().size(), 3);
}

// Closes make an archive only after a change, and keep their own few: a
// month of daily history is never pushed out by a day of closes.
TEST_F(DeskAutoBackupTest, closes_back_up_only_changes_and_never_push_out_the_daily_history) {
    const auto today = runIfDue(false);
    ASSERT_TRUE(today.ok()) << today.error.toStdString();
    const QString folder = backup().folder();
    // Today's archive plus kKept - 1 copies under November names fill the daily history exactly to
    // its limit, so a close counted against it would push a day out.
    for (int day = 1; day < DeskAutoBackup::kKept; ++day)
        ASSERT_TRUE(QFile::copy(today.archive, QDir(folder).filePath(
                                                   QStringLiteral("Tillora-Backup-2026-11-%1-0100.zip").arg(day, 2, 10, QLatin1Char('0')))));
    const QStringList days = backup().list();
    ASSERT_EQ(days.size(), DeskAutoBackup::kKept);

    setNow("2026-12-15 09:00:00");
    EXPECT_TRUE(runIfDue(true).archive.isEmpty()) << "closed with no change";
    EXPECT_TRUE(runIfDue(true).archive.isEmpty()) << "closed again with no change";
    EXPECT_EQ(backup().list(), days);

    QStringList closes;
    for (int i = 0; i < 5; ++i) {
        // The hours run from 10:00 to 14:00, giving each close its own minute and so its own name.
        setNow(QStringLiteral("2026-12-15 1%1:00:00").arg(i));
        change(QString::number(i));
        const auto made = runIfDue(true);
        ASSERT_TRUE(made.ok()) << made.error.toStdString();
        EXPECT_TRUE(made.archive.endsWith(QStringLiteral("-close.zip"))) << made.archive.toStdString();
        // Prepending keeps the newest close first, so closes[0] ends as the 14:00 one and the last
        // loop checks that the newest closes survive. That loop needs kKeptAtClose to be no more
        // than the five made here.
        closes.prepend(made.archive);
        EXPECT_TRUE(runIfDue(true).archive.isEmpty()) << "the close after it, nothing changed";
    }
    const QStringList kept = backup().list();
    for (const QString& day : days) EXPECT_TRUE(kept.contains(day)) << day.toStdString();
    EXPECT_EQ(kept.size(), DeskAutoBackup::kKept + DeskAutoBackup::kKeptAtClose);
    for (int i = 0; i < DeskAutoBackup::kKeptAtClose; ++i) EXPECT_TRUE(kept.contains(closes[i])) << i;
}

TEST_F(DeskAutoBackupTest, a_second_backup_while_one_runs_fails_at_once_and_the_first_completes) {
    std::optional<DeskAutoBackup::Outcome> first, second;
    backup().backupNow([&](const auto& o) { first = o; });
    backup().backupNow([&](const auto& o) { second = o; });
    // No wait comes before this check: the refusal has to reach the callback before backupNow
    // returns.
    ASSERT_TRUE(second.has_value()) << "answered at once";
    EXPECT_EQ(second->error, "A backup is already running.");
    EXPECT_TRUE(backup().waitFor(60000));
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(first->ok()) << first->error.toStdString();
    EXPECT_FALSE(backup().running());
}

TEST_F(DeskAutoBackupTest, an_empty_folder_setting_uses_the_documents_folder_and_creates_it) {
    Prefs::instance().setString("desk_backup_dir", "");
    const QString expected = QDir(AppFolders::documents()).filePath("Tillora Backups");
    // folder() already gives the default path here; the run below is what has to create it.
    EXPECT_EQ(backup().folder(), expected);
    const auto made = now();
    ASSERT_TRUE(made.ok()) << made.error.toStdString();
    EXPECT_EQ(QFileInfo(made.archive).absolutePath(), expected);
}

TEST_F(DeskAutoBackupTest, an_automatic_failure_is_kept_for_the_reminder_until_a_backup_succeeds) {
    // A plain file in the place of a parent folder makes creating usb/Backups fail whatever rights
    // the user running the test has.
    writeFile(QDir(root()).filePath("usb"), "a file where the drive's folder should be");
    backup().setFolder(QDir(root()).filePath("usb/Backups"));
    const auto failed = runIfDue(true);
    EXPECT_FALSE(failed.ok());
    ASSERT_TRUE(DeskAutoBackup::lastError().has_value());
    EXPECT_TRUE(DeskAutoBackup::lastError()->contains("cannot be created")) << DeskAutoBackup::lastError()->toStdString();
    EXPECT_EQ(DeskAutoBackup::lastRun(), std::nullopt) << "a failed run records no time";

    backup().setFolder(QDir(root()).filePath("Backups"));
    EXPECT_TRUE(runIfDue(true).ok());
    EXPECT_EQ(DeskAutoBackup::lastError(), std::nullopt);
}

TEST_F(DeskAutoBackupTest, a_close_that_runs_out_of_time_leaves_a_whole_archive_or_none) {
    Db& db = OfflineDb::open();
    db.exec("CREATE TABLE filler(b BLOB)");
    db.exec("BEGIN");
    // 600 rows of 16000 random bytes make about 9.6 MB that hardly compresses, so the backup has
    // real work to do when its time runs out. One transaction keeps the inserts quick.
    for (int i = 0; i < 600; ++i) db.exec("INSERT INTO filler VALUES (randomblob(16000))");
    db.exec("COMMIT");
    bool heard = false;
    backup().runIfDue(true, [&](const auto&) { heard = true; });
    // With no time allowed the run may be cut short or may just have finished. Both are accepted,
    // but the callback must have been called and nothing may still be running.
    backup().waitFor(0);
    EXPECT_TRUE(heard);
    EXPECT_FALSE(backup().running());
    // Hidden files are listed too, so a partly written archive under a dot name would also be
    // found.
    const QStringList names = QDir(backup().folder()).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : names) EXPECT_TRUE(name.endsWith(".zip")) << name.toStdString();
    // An empty list passes, as no archive is a valid result; one that is listed must open and have
    // the database as its first entry.
    for (const QString& archive : backup().list()) EXPECT_EQ(entriesOf(archive).front(), "tillora.db");
    // The working copy of the database in the data folder must be gone as well, even after a run
    // that was stopped.
    for (const QString& name : QDir(OfflineDb::dataDir()).entryList(QDir::Files))
        EXPECT_FALSE(name.startsWith("backup-copy-")) << name.toStdString();
}

TEST_F(DeskAutoBackupTest, nothing_is_uploaded_while_no_one_is_signed_in) {
    QStringList uploaded;
    backup().setUploadHook([&](const QString& archive) { uploaded << archive; });
    // The test means nothing with a session present, so this stops it early. The archive itself is
    // still made; only the upload hook must stay silent.
    ASSERT_FALSE(DeskState::instance().session().has_value());
    EXPECT_TRUE(now().ok());
    EXPECT_TRUE(uploaded.isEmpty());
}

} // namespace
} // namespace tillora
