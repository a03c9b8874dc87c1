// The database is checked before it is trusted: a WAL beside it that is not
// its own, or is damaged, is never replayed into it. It is moved aside as it
// was, the database stays byte for byte as it was (nothing migrated), and
// the open says why. The WAL a kill leaves is the database's own and is
// replayed as SQLite always does.
#include "platform/app_folders.h"
#include "store/db_check.h"
#include "store/errors.h"
#include "store/offline_db.h"
#include "store/start_steps.h"
#include "support/failing_disk.h"
#include "support/test_support.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <gtest/gtest.h>

#include <optional>

namespace tillora {
namespace {

using test::DataFolderTest;
using test::readFile;
using test::writeFile;

QByteArray hashOf(const QString& path) {
    return QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256);
}

const char* const kBeside[] = {"", "-wal", "-shm", "-state"};

class DbCheckTest : public DataFolderTest {
protected:
    QString dbPath() const { return QDir(supportDir()).filePath("tillora_offline.db"); }

    // The files of the open database as they stand on the disk this moment:
    // what a kill leaves (the page cache holds every write the program made).
    QMap<QString, QByteArray> image(const QString& path) const {
        QMap<QString, QByteArray> files;
        for (const char* end : kBeside)
            if (QFileInfo::exists(path + end)) files.insert(QString::fromLatin1(end), readFile(path + end));
        return files;
    }
    // Puts files of an image in place of those beside the database.
    void putBack(const QString& path, const QMap<QString, QByteArray>& files, QStringList which = {}) const {
        if (which.isEmpty()) which = files.keys();
        for (const QString& end : which) {
            QFile::remove(path + end);
            if (files.contains(end)) writeFile(path + end, files[end]);
        }
    }
    // The shop closed the way the program closes it: one medicine unit in it.
    void cleanShop() const {
        OfflineDb::open().run("INSERT INTO units (unitName) VALUES ('Tablet')");
        OfflineDb::close();
        ASSERT_FALSE(QFileInfo::exists(dbPath() + "-wal"));
    }
    // The files kept aside by the refusal: name -> bytes.
    QMap<QString, QByteArray> keptAside() const {
        QMap<QString, QByteArray> kept;
        QDirIterator it(DbCheck::damagedDir(supportDir()), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            kept.insert(QFileInfo(file).fileName(), readFile(file));
        }
        return kept;
    }

    // Opens with the WAL beside the database and expects the refusal: the
    // WAL kept aside byte for byte, the database untouched.
    void expectRefused(DatabaseRefused::Kind kind) {
        const QByteArray wal = readFile(dbPath() + "-wal");
        ASSERT_FALSE(wal.isEmpty());
        const QByteArray before = hashOf(dbPath());
        std::optional<DatabaseRefused> refused;
        try {
            OfflineDb::open();
        } catch (const DatabaseRefused& e) {
            refused = e;
        }
        ASSERT_TRUE(refused) << "the open took the WAL";
        EXPECT_EQ(refused->kind(), kind);
        EXPECT_EQ(OfflineDb::handle(), nullptr);
        EXPECT_EQ(hashOf(dbPath()), before) << "the database was written before its check passed";
        EXPECT_FALSE(QFileInfo::exists(dbPath() + "-wal"));
        const auto kept = keptAside();
        ASSERT_TRUE(kept.contains("tillora_offline.db-wal"));
        EXPECT_EQ(kept["tillora_offline.db-wal"], wal);
        EXPECT_TRUE(QFileInfo(refused->keptIn()).isDir());
        EXPECT_TRUE(refused->message().contains(QDir::toNativeSeparators(refused->keptIn())))
            << refused->message().toStdString();
    }

    int64_t units(const char* name) { return OfflineDb::open().count("SELECT COUNT(*) FROM units WHERE unitName=?", {name}); }
};

TEST_F(DbCheckTest, a_wal_from_another_database_is_kept_aside_and_never_replayed) {
    cleanShop();
    // Another pharmacy's database, killed with its WAL full of commits.
    const QString other = QDir(root()).filePath("other/tillora_offline.db");
    QDir().mkpath(QFileInfo(other).absolutePath());
    QMap<QString, QByteArray> foreign;
    {
        auto db = Db::open(other);
        db->exec("PRAGMA journal_mode=WAL");
        db->exec("CREATE TABLE users (id INTEGER PRIMARY KEY, email TEXT)");
        for (int i = 0; i < 5; ++i) db->run("INSERT INTO users (email) VALUES (?)", {"x" + std::to_string(i) + "@other.ke"});
        foreign = image(other);
    }
    putBack(dbPath(), foreign, {"-wal", "-shm"});
    expectRefused(DatabaseRefused::Kind::foreignWal);
    // The next start opens the shop as it was closed.
    EXPECT_EQ(units("Tablet"), 1);
    EXPECT_EQ(test::DataFolderTest::integrity(OfflineDb::open()), "ok");
}

TEST_F(DbCheckTest, an_old_wal_of_the_same_shop_is_kept_aside_and_never_replayed) {
    cleanShop();
    OfflineDb::open().run("INSERT INTO units (unitName) VALUES ('Capsule')");
    const auto earlier = image(dbPath());
    OfflineDb::open().run("INSERT INTO units (unitName) VALUES ('Syrup')");
    OfflineDb::close();
    putBack(dbPath(), earlier, {"-wal", "-shm"});
    expectRefused(DatabaseRefused::Kind::foreignWal);
    EXPECT_EQ(units("Syrup"), 1);
    EXPECT_EQ(test::DataFolderTest::integrity(OfflineDb::open()), "ok");
}

TEST_F(DbCheckTest, a_wal_damaged_before_later_commits_is_kept_aside_and_never_replayed) {
    cleanShop();
    for (const char* name : {"Capsule", "Syrup", "Cream"})
        OfflineDb::open().run("INSERT INTO units (unitName) VALUES (?)", {name});
    const auto killed = image(dbPath());
    OfflineDb::close();
    putBack(dbPath(), killed);
    // One byte of the first frame's page changed: SQLite would replay
    // nothing of it and drop the commits after it without a word.
    QByteArray wal = readFile(dbPath() + "-wal");
    const DbCheck::Wal before = DbCheck::readWal(dbPath() + "-wal");
    ASSERT_TRUE(before.headerOk);
    ASSERT_GE(before.commits, 3);
    ASSERT_FALSE(before.damaged);
    wal[32 + 24 + 200] = static_cast<char>(wal[32 + 24 + 200] ^ 0x5a);
    writeFile(dbPath() + "-wal", wal);
    EXPECT_TRUE(DbCheck::readWal(dbPath() + "-wal").damaged);
    expectRefused(DatabaseRefused::Kind::damagedWal);
}

TEST_F(DbCheckTest, the_wal_a_kill_leaves_is_replayed_and_the_sale_is_there) {
    cleanShop();
    OfflineDb::open().run("INSERT INTO units (unitName) VALUES ('Sold before the kill')");
    const auto killed = image(dbPath());
    ASSERT_TRUE(killed.contains("-wal"));
    OfflineDb::close();
    putBack(dbPath(), killed);
    // Even without the -shm index (a power cut may lose it): the record
    // beside the database names the WAL's salts.
    QFile::remove(dbPath() + "-shm");
    EXPECT_EQ(DbCheck::check(supportDir(), dbPath()), DbCheck::Outcome::checked);
    EXPECT_EQ(units("Sold before the kill"), 1);
    EXPECT_FALSE(QFileInfo::exists(DbCheck::damagedDir(supportDir())));

    // And with its -shm, as the kill left both.
    OfflineDb::open().run("INSERT INTO units (unitName) VALUES ('Second sale')");
    const auto again = image(dbPath());
    OfflineDb::close();
    putBack(dbPath(), again);
    EXPECT_EQ(units("Second sale"), 1);
    EXPECT_FALSE(QFileInfo::exists(DbCheck::damagedDir(supportDir())));
}

// Another pharmacy's WAL that fits this file page for page (its database a
// copy of this one, as a shop set up from another's copy is): SQLite's
// quick check finds nothing wrong with the mix, so only the proof of
// ownership keeps it out. Neither a record that cannot be read nor an -shm
// that came with the WAL is such a proof.
TEST_F(DbCheckTest, a_foreign_wal_is_refused_without_a_record_that_names_it) {
    cleanShop();
    const QMap<QString, QByteArray> closed = image(dbPath());
    OfflineDb::open();
    const QMap<QString, QByteArray> killed = image(dbPath()); // the record of a run that did not end
    OfflineDb::close();
    ASSERT_TRUE(killed["-state"].contains(R"("closed":false)"));

    const QString other = QDir(root()).filePath("other/tillora_offline.db");
    QDir().mkpath(QFileInfo(other).absolutePath());
    writeFile(other, closed[""]);
    QMap<QString, QByteArray> foreign;
    {
        auto db = Db::open(other);
        db->exec("PRAGMA journal_mode=WAL");
        db->run("INSERT INTO units (unitName) VALUES ('Mombasa Other Pharmacy')");
        foreign = image(other);
    }
    ASSERT_TRUE(foreign.contains("-wal") && foreign.contains("-shm"));

    const QByteArray record = closed["-state"];
    const struct {
        const char* name;
        std::optional<QByteArray> record; // none: no record at all
    } cases[] = {
        {"record missing", std::nullopt},
        {"record garbage", QByteArray("#\xff\x13 not a record {")},
        {"record truncated", record.left(record.size() / 2)},
        {"record of a killed run, the foreign -shm beside the WAL", killed["-state"]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(DbCheck::damagedDir(supportDir())).removeRecursively();
        putBack(dbPath(), closed);
        putBack(dbPath(), foreign, {"-wal", "-shm"});
        QFile::remove(DbCheck::statePath(dbPath()));
        if (c.record) writeFile(DbCheck::statePath(dbPath()), *c.record);
        ASSERT_EQ(DbCheck::quickCheck(dbPath(), true), "ok") << "the mix would pass SQLite's own check";
        expectRefused(DatabaseRefused::Kind::foreignWal);
        EXPECT_TRUE(keptAside().contains("tillora_offline.db-shm"));
        // The next start opens the shop as it was, without the other one's rows.
        EXPECT_EQ(units("Mombasa Other Pharmacy"), 0);
        EXPECT_EQ(units("Tablet"), 1);
        EXPECT_EQ(test::DataFolderTest::integrity(OfflineDb::open()), "ok");
        OfflineDb::close();
    }
}

// A connection that begins a new WAL (after a checkpoint emptied it, without
// having begun one itself) draws both salts at random: nothing could foresee
// them, so the record must name them before the header holding them reaches
// the disk. Then a kill at any point after it, with or without the -shm,
// leaves a WAL the record proves.
TEST_F(DbCheckTest, a_new_wal_is_named_in_the_record_before_its_header_reaches_the_disk) {
    test::FailingDisk disk;
    QStringList seen; // for each header written beside the database: whether the record named it then
    const QByteArray wal = QFileInfo(dbPath()).absoluteFilePath().toUtf8() + "-wal";
    test::FailingDisk::onWalHeader([&](const char* file, const unsigned char* header) {
        if (wal != file) return;
        const QString salt = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(header) + 16, 8).toHex());
        const QByteArray record = readFile(DbCheck::statePath(dbPath()));
        seen << (record.contains(QString("\"salt\":\"%1-%2\"").arg(salt.left(8), salt.mid(8)).toUtf8()) ? "named" : "not named");
    });
    for (const int commits : {1, 2}) {
        SCOPED_TRACE(std::to_string(commits) + " commit(s) in the new WAL");
        seen.clear();
        cleanShop();
        Db& shop = OfflineDb::open();
        shop.run("INSERT INTO units (unitName) VALUES ('Before the checkpoint')");
        const auto checkpoint = shop.queryOne("PRAGMA wal_checkpoint(TRUNCATE)");
        ASSERT_TRUE(checkpoint);
        ASSERT_EQ(asInt(checkpoint->value("busy", Json())), 0);
        QMap<QString, QByteArray> killed;
        {
            auto till = Db::open(dbPath());
            for (int i = 1; i <= commits; ++i)
                till->run("INSERT INTO units (unitName) VALUES (?)",
                          {"Sale " + std::to_string(commits) + "." + std::to_string(i)});
            killed = image(dbPath());
        }
        OfflineDb::close();
        EXPECT_FALSE(seen.isEmpty());
        EXPECT_FALSE(seen.contains("not named")) << seen.join(", ").toStdString();
        for (const bool withShm : {true, false}) {
            SCOPED_TRACE(withShm ? "with the -shm" : "without the -shm");
            putBack(dbPath(), killed);
            if (!withShm) QFile::remove(dbPath() + "-shm");
            ASSERT_EQ(DbCheck::readWal(dbPath() + "-wal").commits, commits);
            EXPECT_EQ(DbCheck::check(supportDir(), dbPath()), DbCheck::Outcome::checked);
            for (int i = 1; i <= commits; ++i)
                EXPECT_EQ(units(("Sale " + std::to_string(commits) + "." + std::to_string(i)).c_str()), 1);
            EXPECT_FALSE(QFileInfo::exists(DbCheck::damagedDir(supportDir())));
            OfflineDb::close();
        }
    }
}

// When the record cannot be written no new WAL begins: the write fails as on
// a disk error and nothing of it is left to replay unproven.
TEST_F(DbCheckTest, no_wal_begins_when_its_salts_cannot_be_recorded) {
    cleanShop();
    Db& shop = OfflineDb::open();
    shop.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    ASSERT_EQ(QFileInfo(dbPath() + "-wal").size(), 0);
    const QString blocked = DbCheck::statePath(dbPath()) + ".part";
    ASSERT_TRUE(QDir().mkpath(blocked)); // the record's passing name taken by a folder
    EXPECT_THROW(shop.run("INSERT INTO units (unitName) VALUES ('Unrecorded')"), DbError);
    EXPECT_EQ(QFileInfo(dbPath() + "-wal").size(), 0);
    ASSERT_TRUE(QDir(blocked).removeRecursively());
    shop.run("INSERT INTO units (unitName) VALUES ('Recorded')");
    const DbCheck::Wal now = DbCheck::readWal(dbPath() + "-wal");
    ASSERT_TRUE(now.headerOk);
    EXPECT_TRUE(readFile(DbCheck::statePath(dbPath()))
                    .contains(QString("%1-%2").arg(now.salt1, 8, 16, QChar('0')).arg(now.salt2, 8, 16, QChar('0')).toUtf8()));
    EXPECT_EQ(units("Unrecorded"), 0);
    EXPECT_EQ(units("Recorded"), 1);
}

// A kill between the record of a new WAL's salts and its header leaves the
// WAL before it, whose every page the database already holds (SQLite begins
// a WAL anew only once the old one is wholly checkpointed): set aside, the
// open goes on, nothing lost.
TEST_F(DbCheckTest, the_wal_before_the_recorded_one_is_set_aside_when_the_database_holds_it) {
    cleanShop();
    Db& shop = OfflineDb::open();
    shop.exec("PRAGMA wal_autocheckpoint=0");
    shop.run("INSERT INTO units (unitName) VALUES ('Checkpointed')");
    const auto checkpoint = shop.queryOne("PRAGMA wal_checkpoint(PASSIVE)");
    ASSERT_TRUE(checkpoint);
    ASSERT_EQ(asInt(checkpoint->value("log", Json())), asInt(checkpoint->value("checkpointed", Json())));
    const auto before = image(dbPath());
    shop.run("INSERT INTO units (unitName) VALUES ('In the new WAL')");
    const auto after = image(dbPath());
    OfflineDb::close();
    writeFile(QDir(root()).filePath("old-wal"), before["-wal"]);
    writeFile(QDir(root()).filePath("new-wal"), after["-wal"]);
    const DbCheck::Wal was = DbCheck::readWal(QDir(root()).filePath("old-wal"));
    const DbCheck::Wal next = DbCheck::readWal(QDir(root()).filePath("new-wal"));
    ASSERT_GT(was.commits, 0);
    ASSERT_EQ(next.salt1, was.salt1 + 1) << "the WAL began anew";
    ASSERT_EQ(before[""], after[""]);

    putBack(dbPath(), before);
    putBack(dbPath(), after, {"-state"});
    EXPECT_EQ(DbCheck::check(supportDir(), dbPath()), DbCheck::Outcome::setAside);
    EXPECT_FALSE(QFileInfo::exists(dbPath() + "-wal"));
    EXPECT_EQ(units("Checkpointed"), 1);
    EXPECT_EQ(test::DataFolderTest::integrity(OfflineDb::open()), "ok");
}

TEST_F(DbCheckTest, a_clean_close_is_trusted_and_a_changed_or_damaged_file_is_checked) {
    cleanShop();
    EXPECT_EQ(DbCheck::check(supportDir(), dbPath()), DbCheck::Outcome::trusted);
    // A page of a table overwritten after the close: the quick check finds
    // it, and a copy of the file is kept aside.
    int64_t root = 0;
    {
        root = asInt(OfflineDb::open().scalar("SELECT rootpage FROM sqlite_master WHERE name='currencies'"));
        OfflineDb::close();
    }
    ASSERT_GT(root, 1);
    QByteArray file = readFile(dbPath());
    const int pageSize = 4096;
    for (int i = 0; i < 64; ++i) file[static_cast<qsizetype>((root - 1) * pageSize + i)] = static_cast<char>(0xff);
    writeFile(dbPath(), file);
    {
        // Changed later, as a damage found at the next start is.
        QFile touched(dbPath());
        ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
        touched.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
    }
    const QByteArray before = hashOf(dbPath());
    try {
        OfflineDb::open();
        FAIL() << "a damaged file opened";
    } catch (const DatabaseRefused& e) {
        EXPECT_EQ(e.kind(), DatabaseRefused::Kind::damagedDatabase);
        EXPECT_EQ(readFile(QDir(e.keptIn()).filePath("tillora_offline.db")), file);
    }
    EXPECT_EQ(hashOf(dbPath()), before);
}

// The check after a kill reads the whole file, which takes long on a large
// pharmacy: it is a step the splash names, moved on as the pages are read,
// and nothing is left named once the open has ended.
TEST_F(DbCheckTest, the_check_after_a_kill_says_how_far_it_has_read) {
    {
        Db& db = OfflineDb::open();
        Db::Transaction tx(db);
        for (int i = 0; i < 20000; ++i) db.run("INSERT INTO units (unitName) VALUES (?)", {"Unit " + std::to_string(i)});
        tx.commit();
    }
    const auto killed = image(dbPath());
    OfflineDb::close();
    putBack(dbPath(), killed);

    StartSteps::clear();
    EXPECT_EQ(DbCheck::check(supportDir(), dbPath()), DbCheck::Outcome::checked);
    const StartProgress at = StartSteps::now();
    EXPECT_EQ(at.step, StartStep::checking);
    EXPECT_GT(at.done, 0.3) << "the pages read were reported";
    EXPECT_LT(at.done, 1.0);

    putBack(dbPath(), killed);
    EXPECT_EQ(units("Unit 19999"), 1);
    EXPECT_EQ(StartSteps::now().step, StartStep::none);
}

} // namespace
} // namespace tillora
