#include "platform/app_folders.h"
#include "platform/prefs.h"
#include "store/assets.h"
#include "store/errors.h"
#include "store/helpers.h"
#include "store/offline_db.h"
#include "store/till_identity.h"
#include "support/test_support.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>

#ifndef _WIN32
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tillora {
namespace {

using test::DataFolderTest;
using test::AsAnotherUser;
using test::writeFile;

QByteArray fileHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

class OfflineDbTest : public DataFolderTest {
protected:
    QString dbPath() const { return QDir(supportDir()).filePath("tillora_offline.db"); }
    QString backups() const { return OfflineDb::snapshotDir(supportDir()); }
    // A start of the program on a day: the open, then the day's copy that
    // the program makes once its window is up.
    OfflineDb::Snapshot reopenOn(const QString& day) {
        OfflineDb::close();
        setNow(day + " 08:00:00");
        OfflineDb::open();
        return OfflineDb::dailySnapshot(supportDir(), dbPath());
    }
};

TEST_F(OfflineDbTest, first_run_creates_the_folder_and_fills_the_reference_lists) {
    Db& db = OfflineDb::open();
    EXPECT_EQ(&db, &OfflineDb::open()); // one handle for the process
    EXPECT_EQ(OfflineDb::dataDir(), supportDir());
    EXPECT_EQ(OfflineDb::databasePath(), dbPath());
    EXPECT_TRUE(QFileInfo(QDir(supportDir()).filePath("uploads")).isDir());
    EXPECT_TRUE(OfflineDb::snapshots().isEmpty()); // nothing to copy on the first run

    const auto kes = db.queryOne("SELECT symbol, is_default, status FROM currencies WHERE code='KES'");
    ASSERT_TRUE(kes);
    EXPECT_EQ((*kes)["symbol"], "KSh");
    EXPECT_EQ((*kes)["is_default"], 1);
    EXPECT_EQ((*kes)["status"], 1);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM currencies WHERE is_default=1"), 1);
    EXPECT_GE(asInt(db.scalar("SELECT COUNT(*) FROM currencies")), 5);
    EXPECT_FALSE(db.scalar("SELECT name FROM business_categories WHERE id=1").is_null());
    EXPECT_FALSE(QFileInfo::exists(dbPath() + ".new")); // built under a passing name, then named
}

TEST_F(OfflineDbTest, one_snapshot_a_day_the_first_of_the_day) {
    OfflineDb::open().run("INSERT INTO units (unitName) VALUES ('Tablet')");
    reopenOn("2026-03-11");
    const QString snap = QDir(backups()).filePath("tillora-2026-03-11.db");
    ASSERT_EQ(OfflineDb::snapshots(), QStringList{snap});

    OfflineDb::open().run("INSERT INTO units (unitName) VALUES ('Bottle')");
    reopenOn("2026-03-11"); // a restart the same day keeps the morning copy
    auto copy = Db::open(snap);
    EXPECT_EQ(copy->scalar("SELECT COUNT(*) FROM units"), 1);
    EXPECT_EQ(test::DataFolderTest::integrity(*copy), "ok");
    EXPECT_FALSE(QFileInfo::exists(snap + ".tmp"));
    // A file on its own (no WAL): it opens read-only from a USB stick.
    QFile header(snap);
    ASSERT_TRUE(header.open(QIODevice::ReadOnly));
    EXPECT_EQ(header.read(20).mid(18, 2), QByteArray("\x01\x01", 2));
}

// Sets a file's modification time, as a copy made at that local time has it.
void setMadeAt(const QString& path, const QString& localTime) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::fromString(localTime, "yyyy-MM-dd HH:mm"), QFileDevice::FileModificationTime));
}

TEST_F(OfflineDbTest, the_newest_fourteen_copies_remain) {
    OfflineDb::open();
    // Thirteen older copies (made by a version that recorded nothing beside
    // them) and one stray ".db" file: it counts among the 14, and by its
    // modification time it is the oldest, so it goes first.
    QDir().mkpath(backups());
    for (int d = 1; d <= 13; ++d) {
        const QString copy = QDir(backups()).filePath(QString("tillora-2026-02-%1.db").arg(d, 2, 10, QChar('0')));
        ASSERT_TRUE(QFile::copy(dbPath(), copy));
        setMadeAt(copy, QString("2026-02-%1 08:00").arg(d, 2, 10, QChar('0')));
    }
    QFile::copy(dbPath(), QDir(backups()).filePath("manual.db"));
    setMadeAt(QDir(backups()).filePath("manual.db"), "2026-01-15 08:00");
    writeFile(QDir(backups()).filePath("notes.txt"), "not a copy");
    ASSERT_EQ(OfflineDb::snapshots().size(), 14);

    reopenOn("2026-03-11");
    const QStringList left = OfflineDb::snapshots();
    ASSERT_EQ(left.size(), 14);
    EXPECT_TRUE(left.first().endsWith("tillora-2026-03-11.db"));
    EXPECT_FALSE(QFileInfo::exists(QDir(backups()).filePath("manual.db")));
    EXPECT_TRUE(QFileInfo::exists(QDir(backups()).filePath("tillora-2026-02-01.db")));
    EXPECT_TRUE(QFileInfo::exists(QDir(backups()).filePath("notes.txt")));
}

// Fourteen copies already kept (two cut short beside them, with later
// names), then starts on days whose clock reading jumps about: each day's
// copy is made and stays, so do the earlier days' copies of the run, and
// fourteen good copies remain.
TEST_F(OfflineDbTest, the_rotation_keeps_the_fourteen_newest_made_copies_whatever_the_clock_says) {
    struct Case {
        const char* what;
        QString earlier;   // the fourteen earlier copies' days, "%1" the day 01..14
        QStringList cut;   // copies cut short, with later names
        QStringList days;  // the clock's readings at the starts that follow
    };
    const std::vector<Case> cases = {
        {"the clock ran a year ahead, then was put right", "2027-02-%1", {}, {"2026-03-11", "2026-03-12", "2026-03-13"}},
        {"the clock runs behind", "2026-02-%1", {}, {"2025-01-01", "2025-01-02", "2025-01-03"}},
        {"the clock jumps", "2026-02-%1", {}, {"2026-03-11", "2027-01-01", "2025-06-01", "2026-03-12"}},
        {"damaged copies with later names", "2026-02-%1", {"2027-01-01", "2027-01-02"}, {"2026-03-11", "2026-03-12"}},
    };
    OfflineDb::open().run("INSERT INTO units (unitName) VALUES ('Tablet')");
    OfflineDb::close();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(backups()).removeRecursively();
        QDir().mkpath(backups());
        for (int d = 1; d <= 14; ++d) {
            const QString day = c.earlier.arg(d, 2, 10, QChar('0'));
            const QString copy = QDir(backups()).filePath("tillora-" + day + ".db");
            ASSERT_TRUE(QFile::copy(dbPath(), copy));
            setMadeAt(copy, day + " 08:00");
        }
        QStringList cut;
        for (const QString& day : c.cut) {
            cut << QDir(backups()).filePath("tillora-" + day + ".db");
            QFile whole(dbPath());
            ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
            writeFile(cut.last(), whole.read(whole.size() / 2));
            setMadeAt(cut.last(), day + " 08:00");
        }

        QStringList ours;
        for (const QString& day : c.days) {
            SCOPED_TRACE(day.toStdString());
            ASSERT_EQ(reopenOn(day), OfflineDb::Snapshot::copied);
            ours << QDir(backups()).filePath("tillora-" + day + ".db");
            const QStringList left = OfflineDb::snapshots();
            for (const QString& mine : ours) EXPECT_TRUE(left.contains(mine)) << mine.toStdString();
            int good = 0;
            for (const QString& copy : left)
                if (!cut.contains(copy)) {
                    auto db = Db::open(copy, Db::Options{.create = false, .readOnly = true});
                    EXPECT_EQ(integrity(*db), "ok") << copy.toStdString();
                    ++good;
                }
            EXPECT_EQ(good, 14);
        }
        // The cut copies rank above the oldest good copy kept: they stay, uncounted.
        for (const QString& copy : cut) EXPECT_TRUE(QFileInfo::exists(copy)) << copy.toStdString();
        OfflineDb::close();
    }
}

// Garbage over pages in the middle of the file: it still opens (its schema
// is whole), but a page of a table is damaged, as a bad sector leaves it:
// the file's time of change stays, so the open trusts the clean close.
void damagePages(const QString& file) {
    const QDateTime changed = QFileInfo(file).lastModified();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 pages = f.size() / 4096;
    ASSERT_GT(pages, 8);
    f.seek((pages - 4) * 4096);
    f.write(QByteArray(2 * 4096, '\x5a'));
    f.flush();
    ASSERT_TRUE(f.setFileTime(changed, QFileDevice::FileModificationTime));
}

TEST_F(OfflineDbTest, a_damaged_database_never_pushes_a_good_copy_out) {
    Db& db = OfflineDb::open();
    for (int i = 0; i < 400; ++i)
        db.run("INSERT INTO units (unitName) VALUES (?)", {std::string(200, 'a' + i % 26) + std::to_string(i)});
    // Fourteen good days of copies.
    for (int d = 1; d <= 14; ++d)
        ASSERT_EQ(reopenOn(QString("2026-02-%1").arg(d, 2, 10, QChar('0'))), OfflineDb::Snapshot::copied);
    const QStringList good = OfflineDb::snapshots();
    ASSERT_EQ(good.size(), 14);
    EXPECT_EQ(OfflineDb::damagedSnapshot(), std::nullopt);

    OfflineDb::close();
    damagePages(dbPath());
    // Seventeen days on the damaged file: every copy fails its check, stays
    // apart, and the fourteen good copies remain as they were.
    for (int d = 1; d <= 17; ++d) {
        const QString day = QString("2026-03-%1").arg(d, 2, 10, QChar('0'));
        SCOPED_TRACE(day.toStdString());
        ASSERT_EQ(reopenOn(day), OfflineDb::Snapshot::damaged);
        EXPECT_EQ(OfflineDb::snapshots(), good);
        const QString apart = QDir(OfflineDb::damagedSnapshotDir(supportDir())).filePath("tillora-" + day + ".db");
        EXPECT_EQ(OfflineDb::damagedSnapshot(), std::optional<QString>(apart));
        // Only the newest damaged copy is kept; no unfinished file is left.
        EXPECT_EQ(QDir(OfflineDb::damagedSnapshotDir(supportDir())).entryList(QDir::Files), QStringList{QFileInfo(apart).fileName()});
        EXPECT_EQ(QDir(backups()).entryList({"*.tmp"}, QDir::Files), QStringList());
    }
    for (const QString& copy : good) {
        auto c = Db::open(copy);
        EXPECT_EQ(integrity(*c), "ok") << copy.toStdString();
    }

    // A good copy put back in place of the file: the next day's copy is whole
    // again, takes its place, and the database no longer needs attention.
    OfflineDb::close();
    for (const char* end : {"", "-wal", "-shm"}) QFile::remove(dbPath() + end);
    ASSERT_TRUE(QFile::copy(good.first(), dbPath()));
    ASSERT_EQ(reopenOn("2026-03-18"), OfflineDb::Snapshot::copied);
    const QStringList after = OfflineDb::snapshots();
    ASSERT_EQ(after.size(), 14);
    EXPECT_TRUE(after.first().endsWith("tillora-2026-03-18.db"));
    EXPECT_FALSE(after.contains(good.last())); // the oldest good copy makes way only now
    EXPECT_EQ(OfflineDb::damagedSnapshot(), std::nullopt);
}

TEST_F(OfflineDbTest, the_days_copy_is_made_on_a_worker_after_the_open) {
    Db& db = OfflineDb::open();
    db.run("INSERT INTO businesses (companyName) VALUES ('Afya Chemist')");
    db.run("INSERT INTO units (unitName) VALUES ('Tablet')");
    OfflineDb::close();
    setNow("2026-03-11 08:00:00");
    Db& again = OfflineDb::open();
    EXPECT_TRUE(OfflineDb::snapshots().isEmpty()) << "the open makes no copy itself";

    std::optional<OfflineDb::Snapshot> outcome;
    OfflineDb::startDailySnapshot([&outcome](OfflineDb::Snapshot s) { outcome = s; });
    again.run("INSERT INTO units (unitName) VALUES ('Bottle')"); // the till goes on meanwhile
    OfflineDb::waitForDailySnapshot();
    ASSERT_EQ(outcome, std::optional(OfflineDb::Snapshot::copied));
    const QStringList snaps = OfflineDb::snapshots();
    ASSERT_EQ(snaps.size(), 1);
    EXPECT_TRUE(snaps.first().endsWith("tillora-2026-03-11.db"));
    auto copy = Db::open(snaps.first());
    EXPECT_EQ(integrity(*copy), "ok");
    EXPECT_GE(asInt(copy->scalar("SELECT COUNT(*) FROM units")), 1);

    // The next day, in the same process (a restore and no restart): a copy
    // that ended earlier stands in no later one's way.
    setNow("2026-03-12 08:00:00");
    outcome.reset();
    OfflineDb::startDailySnapshot([&outcome](OfflineDb::Snapshot s) { outcome = s; });
    OfflineDb::waitForDailySnapshot();
    EXPECT_EQ(outcome, std::optional(OfflineDb::Snapshot::copied));
    EXPECT_EQ(OfflineDb::snapshots().size(), 2);
}

TEST_F(OfflineDbTest, closing_while_the_copy_runs_stops_it_and_leaves_no_half_copy) {
    Db& db = OfflineDb::open();
    {
        Db::Transaction tx(db);
        db.run("INSERT INTO businesses (companyName) VALUES ('Afya Chemist')");
        for (int i = 0; i < 20000; ++i)
            db.run("INSERT INTO units (unitName) VALUES (?)", {std::string(400, 'x') + std::to_string(i)});
        tx.commit();
    }
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        for (const QString& f : QDir(backups()).entryList(QDir::Files)) QFile::remove(QDir(backups()).filePath(f));
        OfflineDb::open();
        std::optional<OfflineDb::Snapshot> outcome;
        OfflineDb::startDailySnapshot([&outcome](OfflineDb::Snapshot s) { outcome = s; });
        OfflineDb::close(); // the end of the program, or a restore
        ASSERT_TRUE(outcome.has_value()) << "close returned before the worker ended";
        EXPECT_TRUE(*outcome == OfflineDb::Snapshot::cancelled || *outcome == OfflineDb::Snapshot::copied);
        EXPECT_EQ(QDir(backups()).entryList({"*.tmp*"}, QDir::Files), QStringList());
        for (const QString& copy : OfflineDb::snapshots()) {
            auto c = Db::open(copy);
            EXPECT_EQ(integrity(*c), "ok");
        }
    }
}

TEST_F(OfflineDbTest, a_snapshot_of_a_file_left_with_its_wal_holds_the_committed_rows) {
    // A run that ended without closing (a power cut) leaves committed rows in
    // the WAL beside the file; a copy of the file alone would lose them.
    Db& db = OfflineDb::open();
    db.exec("PRAGMA wal_autocheckpoint=0");
    for (int i = 0; i < 50; ++i) db.run("INSERT INTO units (unitName) VALUES (?)", {"u" + std::to_string(i)});

    QTemporaryDir other;
    AppFolders::setRoot(other.path());
    const QString support = AppFolders::appSupport();
    QDir().mkpath(support);
    ASSERT_TRUE(QFile::copy(QDir(root()).filePath("support/tillora_offline.db"), QDir(support).filePath("tillora_offline.db")));
    ASSERT_TRUE(QFile::copy(QDir(root()).filePath("support/tillora_offline.db-wal"), QDir(support).filePath("tillora_offline.db-wal")));
    OfflineDb::close();

    setNow("2026-03-11 08:00:00");
    EXPECT_EQ(OfflineDb::dailySnapshot(support, QDir(support).filePath("tillora_offline.db")),
              OfflineDb::Snapshot::copied);
    const QStringList snaps = OfflineDb::snapshots();
    ASSERT_EQ(snaps.size(), 1);
    auto copy = Db::open(snaps.first());
    EXPECT_EQ(copy->scalar("SELECT COUNT(*) FROM units"), 50);
    EXPECT_EQ(integrity(*copy), "ok");
    OfflineDb::close();
    AppFolders::setRoot(root());
}

TEST_F(OfflineDbTest, snapshots_of_a_machine_without_copies_is_empty) {
    EXPECT_TRUE(OfflineDb::snapshots().isEmpty());
    EXPECT_EQ(OfflineDb::snapshotDir("/x/y"), "/x/y/auto_backups");
}

TEST_F(OfflineDbTest, close_then_open_runs_the_migration_again_without_change) {
    Db& db = OfflineDb::open();
    const auto before = db.query("SELECT type, name, sql FROM sqlite_master ORDER BY name");
    OfflineDb::close();
    EXPECT_EQ(OfflineDb::handle(), nullptr);
    Db& again = OfflineDb::open();
    EXPECT_EQ(again.query("SELECT type, name, sql FROM sqlite_master ORDER BY name"), before);
    EXPECT_EQ(again.scalar("SELECT COUNT(*) FROM currencies WHERE code='KES'"), 1); // not seeded twice
}

// A file holding rows without the planner's statistics (an older program's,
// a restored one) has them once opened.
TEST_F(OfflineDbTest, an_open_gathers_the_statistics_a_file_lacks) {
    Db& db = OfflineDb::open();
    for (int i = 0; i < 25; ++i)
        db.run("INSERT INTO products (business_id, productName) VALUES (1, ?)", {"Medicine " + std::to_string(i)});
    // The file as a program without statistics left it (a new file has
    // those of the marks its migrations leave).
    db.exec("DROP TABLE IF EXISTS sqlite_stat1");
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM sqlite_master WHERE name = 'sqlite_stat1'"), 0);
    OfflineDb::close();
    Db& again = OfflineDb::open();
    EXPECT_EQ(again.text("SELECT stat FROM sqlite_stat1 WHERE idx = 'idx_products_business'"), "25 25");
    EXPECT_EQ(again.count("SELECT COUNT(*) FROM sqlite_stat1 WHERE tbl = 'sales'"), 0) << "no sale to learn from";
}

TEST_F(OfflineDbTest, an_older_file_gains_exactly_the_missing_columns) {
    OfflineDb::open();
    OfflineDb::close();
    {
        // The shape of a file written before the patient details and the
        // register links existed.
        auto old = Db::open(dbPath());
        old->exec("DROP TABLE parties; DROP TABLE controlled_register;"
                  "CREATE TABLE parties (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, business_id INTEGER, "
                  "email TEXT, type TEXT DEFAULT 'Retailer', phone TEXT, due REAL DEFAULT 0.00, "
                  "opening_balance REAL DEFAULT 0.00, address TEXT, image TEXT, status INTEGER DEFAULT 1, "
                  "created_at TEXT, updated_at TEXT, dob TEXT);"
                  "INSERT INTO parties (name, dob) VALUES ('Wanjiru', '1990-01-01');"
                  "CREATE TABLE controlled_register (id INTEGER PRIMARY KEY AUTOINCREMENT, drug_name TEXT, "
                  "patient_phone TEXT);");
    }
    Db& db = OfflineDb::open();
    const Json p = *db.queryOne("SELECT * FROM parties");
    EXPECT_EQ(p["dob"], "1990-01-01");
    EXPECT_EQ(p["credit_limit"], 0);
    EXPECT_TRUE(p["medical_notes"].is_null());
    EXPECT_EQ(p.size(), 23u);
    const auto cr = db.query("PRAGMA table_info(controlled_register)");
    ASSERT_EQ(cr.size(), 4u); // party_id added; its own patient_phone kept once
    EXPECT_EQ(cr[3]["name"], "party_id");
}

// A file from before the sales kept the moment they were made opens, gains
// the column, and its sales read their business date as that moment.
TEST_F(OfflineDbTest, an_older_files_sales_read_their_date_as_the_moment_they_were_made) {
    OfflineDb::open();
    OfflineDb::close();
    {
        auto old = Db::open(dbPath());
        old->exec("DROP TABLE sales;"
                  "CREATE TABLE sales (id INTEGER PRIMARY KEY AUTOINCREMENT, business_id INTEGER, party_id INTEGER, "
                  "user_id INTEGER, dueAmount REAL DEFAULT 0.00, totalAmount REAL DEFAULT 0.00, "
                  "paidAmount REAL DEFAULT 0.00, lossProfit REAL DEFAULT 0.00, discountAmount REAL DEFAULT 0.00, "
                  "invoiceNumber TEXT, saleDate TEXT, paymentType TEXT, payment_type_id INTEGER, meta TEXT, "
                  "created_at TEXT, updated_at TEXT);"
                  "INSERT INTO sales (business_id, invoiceNumber, saleDate, totalAmount) "
                  "VALUES (1, 'S-00001', '2025-06-02 14:05:00', 80);");
    }
    Db& db = OfflineDb::open();
    const Json s = *db.queryOne("SELECT * FROM sales");
    EXPECT_TRUE(s["sold_at"].is_null());
    EXPECT_EQ(saleMoment(s), "2025-06-02 14:05:00");
    EXPECT_EQ(integrity(db), "ok");
}

// A file from before tills were named opens, gains the till of its sales,
// shifts and activity rows, and those rows read as the main till's.
TEST_F(OfflineDbTest, an_older_files_rows_read_as_the_main_tills) {
    OfflineDb::open();
    OfflineDb::close();
    {
        auto old = Db::open(dbPath());
        old->exec("INSERT INTO sales (business_id, invoiceNumber, saleDate, totalAmount) "
                  "VALUES (1, 'S-00001', '2025-06-02 14:05:00', 80);"
                  "INSERT INTO shifts (business_id, opened_by, opened_at) VALUES (1, 'Amina', '2025-06-02 08:00:00');"
                  "INSERT INTO audit_log (business_id, at, action) VALUES (1, '2025-06-02 08:00:00', 'Opened shift');");
        for (const char* table : {"sales", "shifts", "audit_log"})
            old->exec(std::string("ALTER TABLE ") + table + " DROP COLUMN till");
    }
    Db& db = OfflineDb::open();
    for (const char* table : {"sales", "shifts", "audit_log"}) {
        SCOPED_TRACE(table);
        const Json row = *db.queryOne(std::string("SELECT * FROM ") + table);
        ASSERT_TRUE(row.contains("till"));
        EXPECT_TRUE(row["till"].is_null());
        EXPECT_EQ(TillIdentity::ofRow(textOf(row["till"])), "Main till");
    }
    EXPECT_EQ(integrity(db), "ok");
}

TEST(MergeList, joins_two_lists_each_item_once) {
    struct Case {
        QString a, b, want;
    };
    const std::vector<Case> cases = {
        {"Penicillin; Sulfa", "penicillin, Aspirin", "Penicillin, Sulfa, Aspirin"},
        {"", "", ""},
        {"  ", " , ;\n", ""},
        {"Asthma\nDiabetes", "", "Asthma, Diabetes"},
        {"", "Hypertension", "Hypertension"},
    };
    for (const auto& c : cases) EXPECT_EQ(OfflineDb::mergeList(c.a, c.b), c.want) << c.a.toStdString();
}

class PatientMergeTest : public OfflineDbTest {
protected:
    void SetUp() override {
        OfflineDbTest::SetUp();
        db = &OfflineDb::open();
    }
    int64_t party(const std::string& name, const Json& phone, const std::string& type = "Retailer", int64_t biz = 1) {
        db->run("INSERT INTO parties (business_id, name, phone, type) VALUES (?, ?, ?, ?)", {biz, name, phone, type});
        return db->lastInsertId();
    }
    void patient(const Json& fields) {
        Json row = {{"business_id", 1}, {"created_at", "2024-05-01 10:00:00"}};
        for (const auto& [k, v] : fields.items()) row[k] = v;
        std::string names, marks;
        Args args;
        for (const auto& [k, v] : row.items()) {
            names += (names.empty() ? "" : ",") + k;
            marks += marks.empty() ? "?" : ",?";
            args.push_back(v);
        }
        db->run("INSERT INTO patients (" + names + ") VALUES (" + marks + ")", args);
    }
    Json partyRow(int64_t id) { return *db->queryOne("SELECT * FROM parties WHERE id=?", {id}); }
    Db* db = nullptr;
};

TEST_F(PatientMergeTest, a_patient_joins_the_customer_with_the_same_number) {
    const int64_t supplier = party("Dawa Supplies", "0712345678", "Supplier");
    const int64_t first = party("Mary Wanjiku", "+254 712 345 678");
    const int64_t second = party("M. Wanjiku", "254712345678");
    db->run("UPDATE parties SET allergies='Sulfa; Penicillin', medical_notes='Diabetic', insurer='  ' WHERE id=?",
            {first});
    patient({{"patient_name", "Mary W"}, {"phone", "0712 345 678"}, {"allergies", "penicillin, Aspirin"},
             {"insurer", "NHIF"}, {"dob", "1980-02-03"}, {"notes", "Prefers syrups"}});
    OfflineDb::migrate(*db);

    const Json merged = partyRow(first);
    EXPECT_EQ(merged["allergies"], "Sulfa, Penicillin, Aspirin");
    EXPECT_EQ(merged["insurer"], "NHIF"); // blank customer value takes the patient's
    EXPECT_EQ(merged["dob"], "1980-02-03");
    EXPECT_EQ(merged["medical_notes"], "Diabetic. Prefers syrups. Also recorded as Mary W");
    EXPECT_TRUE(partyRow(second)["allergies"].is_null());
    EXPECT_TRUE(partyRow(supplier)["allergies"].is_null());
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM patients"), 0);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM parties"), 3);
}

TEST_F(PatientMergeTest, a_patient_without_a_match_becomes_a_new_customer) {
    party("Dawa Supplies", "0712345678", "Supplier");
    party("Other business", "0712345678", "Retailer", 2);
    patient({{"patient_name", "John Otieno"}, {"phone", "0712345678"}, {"sex", "M"}});
    patient({{"patient_name", nullptr}, {"phone", nullptr}, {"notes", nullptr}});
    OfflineDb::migrate(*db);

    const auto made = db->query("SELECT * FROM parties WHERE business_id=1 AND type='Retailer' ORDER BY id");
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]["name"], "John Otieno");
    EXPECT_EQ(made[0]["phone"], "0712345678");
    EXPECT_EQ(made[0]["sex"], "M");
    EXPECT_EQ(made[0]["status"], 1);
    EXPECT_EQ(made[0]["created_at"], "2024-05-01 10:00:00");
    EXPECT_EQ(made[0]["updated_at"], "2024-05-01 10:00:00");
    EXPECT_EQ(made[1]["name"], "");
    EXPECT_EQ(made[1]["medical_notes"], "");
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM patients"), 0);
}

TEST_F(PatientMergeTest, same_name_adds_no_also_recorded_note) {
    const int64_t id = party("MARY WANJIKU", "0712345678");
    patient({{"patient_name", "Mary Wanjiku"}, {"phone", "712345678"}});
    OfflineDb::migrate(*db);
    EXPECT_EQ(partyRow(id)["medical_notes"], "");
    EXPECT_EQ(partyRow(id)["allergies"], "");
}

// --- files that cannot be used ---

class BadFileTest : public OfflineDbTest {};

TEST_F(BadFileTest, a_file_that_is_no_database_is_named_and_left_untouched) {
    writeFile(dbPath(), QByteArray("These are the pharmacy's notes, not a database.\n").repeated(200));
    const QByteArray before = fileHash(dbPath());
    try {
        OfflineDb::open();
        FAIL() << "opened";
    } catch (const UserError& e) {
        EXPECT_TRUE(e.message().contains(dbPath())) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("not a Tillora database"));
    }
    EXPECT_EQ(OfflineDb::handle(), nullptr);
    EXPECT_EQ(fileHash(dbPath()), before);
    EXPECT_FALSE(QFileInfo::exists(dbPath() + "-wal"));
    EXPECT_TRUE(OfflineDb::snapshots().isEmpty()); // nothing unreadable is kept as a copy
    EXPECT_TRUE(QDir(backups()).entryList(QDir::Files).isEmpty());
}

TEST_F(BadFileTest, a_damaged_file_is_named_and_left_untouched) {
    OfflineDb::open();
    OfflineDb::close();
    QFile f(dbPath());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(100); // the schema page after the file header
    f.write(QByteArray(3900, '\x5a'));
    f.close();
    const QByteArray before = fileHash(dbPath());
    setNow("2026-03-11 08:00:00");
    try {
        OfflineDb::open();
        FAIL() << "opened";
    } catch (const UserError& e) {
        EXPECT_TRUE(e.message().contains(dbPath())) << e.message().toStdString();
    }
    EXPECT_EQ(OfflineDb::handle(), nullptr);
    EXPECT_EQ(fileHash(dbPath()), before);
}

TEST_F(BadFileTest, an_empty_file_is_reported_and_not_made_a_new_database) {
    OfflineDb::open();
    OfflineDb::close();
    // The file's data is gone (a full disk, a copy that stopped at nothing);
    // the WAL beside it may still hold what was last written.
    writeFile(dbPath(), QByteArray());
    writeFile(dbPath() + "-wal", QByteArray("what the last run wrote"));
    try {
        OfflineDb::open();
        FAIL() << "opened";
    } catch (const UserError& e) {
        EXPECT_TRUE(e.message().contains(dbPath())) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("is empty (0 bytes)"));
        EXPECT_TRUE(e.message().contains(backups()));
    }
    EXPECT_EQ(OfflineDb::handle(), nullptr);
    EXPECT_EQ(QFileInfo(dbPath()).size(), 0);
    EXPECT_EQ(QFileInfo(dbPath() + "-wal").size(), 23);
}

TEST_F(BadFileTest, a_file_locked_by_another_program_is_reported_as_in_use) {
    OfflineDb::open();
    OfflineDb::close();
    auto other = Db::open(dbPath());
    other->exec("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; INSERT INTO units (unitName) VALUES ('x');");
    OfflineDb::setBusyTimeout(50);
    try {
        OfflineDb::open();
        FAIL() << "opened";
    } catch (const UserError& e) {
        EXPECT_TRUE(e.message().contains("in use by another program")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(dbPath()));
    }
    EXPECT_EQ(OfflineDb::handle(), nullptr);
    other->exec("ROLLBACK");
    other.reset();
    OfflineDb::setBusyTimeout(5000);
    EXPECT_NO_THROW(OfflineDb::open());
}

#ifndef _WIN32
int modeOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return -1;
    return static_cast<int>(info.st_mode & 07777);
}

void setMode(const QString& path, int mode) { ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)), 0); }

// A file or folder this user may not write, or may not even read, is named
// with what is wrong, never SQLite's bare "unable to open database file";
// no restore is offered, since it would write into that same folder.
TEST_F(BadFileTest, a_file_or_folder_that_cannot_be_written_or_read_is_named_at_open) {
    struct Case {
        const char* name;
        int folderMode;
        int fileMode;
        bool namesFile;
        bool namesFolder;
        std::vector<const char*> says;
    };
    const std::vector<Case> cases = {
        {"the file is read-only", 0777, 0444, true, false, {"cannot write to the database file"}},
        {"the folder is read-only", 0555, 0666, false, true, {"cannot write to its data folder"}},
        {"the file may not be read", 0777, 0200, true, true, {"may not read the database file", "(Permission denied)"}},
        {"the folder may not be opened", 0700, 0600, false, true, {"may not open Tillora's data folder", "(Permission denied)"}},
    };
    OfflineDb::open().run("INSERT INTO units (unitName) VALUES ('Tablet')");
    OfflineDb::close();
    // Another user must reach the folder at all.
    setMode(root(), 0755);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setMode(dbPath(), c.fileMode);
        setMode(supportDir(), c.folderMode);
        std::optional<QString> message;
        bool outOfReach = false;
        {
            AsAnotherUser other;
            try {
                OfflineDb::open();
            } catch (const DataOutOfReach& e) {
                message = e.message();
                outOfReach = true;
            } catch (const UserError& e) {
                message = e.message();
            }
            OfflineDb::close();
        }
        setMode(supportDir(), 0700);
        setMode(dbPath(), 0600);
        ASSERT_TRUE(message) << "opened without a word";
        EXPECT_EQ(message->contains("\"" + dbPath() + "\""), c.namesFile) << message->toStdString();
        EXPECT_EQ(message->contains("\"" + supportDir() + "\""), c.namesFolder) << message->toStdString();
        for (const char* part : c.says) EXPECT_TRUE(message->contains(part)) << message->toStdString();
        EXPECT_FALSE(message->contains("unable to open")) << message->toStdString();
        EXPECT_TRUE(outOfReach) << "a restore offered where it cannot help";
    }
    // Put right, the file opens with its rows.
    EXPECT_EQ(OfflineDb::open().scalar("SELECT COUNT(*) FROM units"), 1);
}

TEST_F(BadFileTest, a_read_only_disk_is_named_at_open_not_taken_for_a_missing_right) {
    // A disk of its own (a tmpfs: mounting needs root, which the test
    // machines are; elsewhere the test is skipped), remounted read-only as a
    // disk that found errors remounts itself.
    const QString disk = root() + "/disk";
    QDir().mkpath(disk);
    if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64m", "tmpfs", disk}) != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here (not root)";
    struct Unmount {
        QString at;
        ~Unmount() {
            OfflineDb::close();
            Prefs::reset();
            QProcess::execute("umount", {at});
        }
    } unmount{disk};
    OfflineDb::close();
    AppFolders::setRoot(disk);
    OfflineDb::open().run("INSERT INTO units (unitName) VALUES ('Tablet')");
    OfflineDb::close();
    Prefs::reset();
    ASSERT_EQ(QProcess::execute("mount", {"-o", "remount,ro", disk}), 0);
    std::optional<QString> message;
    try {
        OfflineDb::open();
    } catch (const UserError& e) {
        message = e.message();
    }
    ASSERT_TRUE(message) << "opened without a word";
    EXPECT_TRUE(message->contains("is read-only")) << message->toStdString();
    EXPECT_FALSE(message->contains("Give this user")) << message->toStdString();
    AppFolders::setRoot(root());
}

TEST_F(OfflineDbTest, the_data_is_kept_to_its_owner) {
    Db& db = OfflineDb::open();
    db.run("INSERT INTO units (unitName) VALUES ('Tablet')");
    EXPECT_EQ(modeOf(supportDir()), 0700);
    for (const char* end : {"", "-wal", "-shm"}) EXPECT_EQ(modeOf(dbPath() + end), 0600) << end;
    ASSERT_EQ(reopenOn("2026-03-11"), OfflineDb::Snapshot::copied);
    EXPECT_EQ(modeOf(OfflineDb::snapshots().first()), 0600);

    // A data folder left open to everyone by an earlier version is closed
    // again at the next open.
    OfflineDb::close();
    setMode(supportDir(), 0755);
    setMode(dbPath(), 0644);
    OfflineDb::open();
    EXPECT_EQ(modeOf(supportDir()), 0700);
    EXPECT_EQ(modeOf(dbPath()), 0600);
}
#endif

TEST_F(BadFileTest, a_reference_list_with_an_unknown_key_fails_and_the_next_open_retries) {
    QTemporaryDir assets;
    writeFile(QDir(assets.path()).filePath("seed/reference.json"),
              R"({"currencies":[{"name":"Kenyan Shilling","code":"KES","colour":"green"}],"business_categories":[]})");
    Assets::setRoot(assets.path());
    try {
        OfflineDb::open();
        FAIL() << "opened";
    } catch (const UserError& e) {
        EXPECT_TRUE(e.message().contains("unknown column \"colour\"")) << e.message().toStdString();
    }
    // Nothing half-done is handed out: the next open runs the seed again.
    EXPECT_EQ(OfflineDb::handle(), nullptr);
    Assets::setRoot({});
    Db& db = OfflineDb::open();
    EXPECT_EQ(db.scalar("SELECT symbol FROM currencies WHERE code='KES'"), "KSh");
    EXPECT_EQ(integrity(db), "ok");
}

TEST_F(BadFileTest, an_unreadable_reference_list_names_the_asset) {
    QTemporaryDir assets;
    writeFile(QDir(assets.path()).filePath("seed/reference.json"), "{ not json");
    Assets::setRoot(assets.path());
    try {
        OfflineDb::open();
        FAIL() << "opened";
    } catch (const UserError& e) {
        EXPECT_TRUE(e.message().contains("reference.json")) << e.message().toStdString();
    }
    EXPECT_EQ(OfflineDb::handle(), nullptr);
}

} // namespace
} // namespace tillora
