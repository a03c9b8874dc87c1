#include "platform/app_folders.h"
#include "store/assets.h"
#include "store/errors.h"
#include "store/offline_db.h"
#include "support/test_support.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace tillora {
namespace {

using test::DataFolderTest;

QByteArray fileHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

class OfflineDbTest : public DataFolderTest {
protected:
    QString dbPath() const { return QDir(supportDir()).filePath("tillora_offline.db"); }
    QString backups() const { return OfflineDb::snapshotDir(supportDir()); }
    void reopenOn(const QString& day) {
        OfflineDb::close();
        setNow(day + " 08:00:00");
        OfflineDb::open();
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
}

TEST_F(OfflineDbTest, the_newest_fourteen_copies_remain) {
    OfflineDb::open();
    // Thirteen older copies and one stray ".db" file: it counts among the 14,
    // and by its name it sorts below the dated copies, so it goes first.
    QDir().mkpath(backups());
    for (int d = 1; d <= 13; ++d)
        ASSERT_TRUE(QFile::copy(dbPath(), QDir(backups()).filePath(QString("tillora-2026-02-%1.db").arg(d, 2, 10, QChar('0')))));
    QFile::copy(dbPath(), QDir(backups()).filePath("manual.db"));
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
    OfflineDb::open();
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
