/*
 * Checks the database that OfflineDb::open() leaves behind, both for a new file and for one made
 * to look older. The upgrade tests share one path: open, take an index, column or rule away, put
 * old rows or indexes in, close, open again, then read back what the second open restored. The
 * close in the middle is needed because the upgrade is expected of the next open. names() and
 * columns() ask SQLite itself, so the checks see what is in the file and not what the code
 * declares. The other tests write rows to a new file to see its defaults, triggers and unique
 * rules at work.
 */
#include "store/day_sums.h"
#include "store/errors.h"
#include "store/offline_db.h"
#include "store/schema.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tillora {
namespace {

using test::DataFolderTest;

// Leaves out SQLite's own objects, such as the automatic indexes behind UNIQUE and PRIMARY KEY,
// which have no idx_ prefix and cannot be dropped. The result is sorted by name, so two lists can
// be compared directly.
std::vector<std::string> names(Db& db, const std::string& type) {
    std::vector<std::string> out;
    for (const auto& r : db.query("SELECT name FROM sqlite_master WHERE type=? AND name NOT LIKE 'sqlite_%' "
                                  "ORDER BY name",
                                  {type}))
        out.push_back(asText(r["name"]));
    return out;
}

std::vector<std::string> columns(Db& db, const std::string& table) {
    std::vector<std::string> out;
    for (const auto& r : db.query("PRAGMA table_info(" + table + ")")) out.push_back(asText(r["name"]));
    return out;
}

class SchemaTest : public DataFolderTest {};

TEST_F(SchemaTest, a_new_file_has_every_table_index_and_trigger) {
    Db& db = OfflineDb::open();
    // An FTS5 table brings 5 helper tables that sqlite_master lists like ordinary ones, so the sum
    // is 51 + 6 + 4 + 1 + 2 + 1 = 65.
    const auto tables = names(db, "table");
    // 51, the till's search index (its trigram table and the 5 tables it
    // keeps), the sales' 4 day-sums tables and the mark of a sale whose
    // lines are being written, the VAT and hourly day sums, and the answers kept
    // for retried writes.
    EXPECT_EQ(tables.size(), 65u);
    for (const auto& t : baseTables()) EXPECT_NE(std::find(tables.begin(), tables.end(), t.name), tables.end()) << t.name;
    EXPECT_EQ(baseTables().size(), 31u);
    // Among them the update that gives an undated sale the time it was recorded.
    EXPECT_EQ(migrationStatements().size(), 107u);

    const auto indexes = names(db, "index");
    EXPECT_EQ(indexes.size(), 82u);
    // rfind from position 0 can match only at the start, so this is a prefix test.
    for (const auto& i : indexes) EXPECT_EQ(i.rfind("idx_", 0), 0u) << i;
    // The day-sums triggers are added from their own statements, so a new one there needs no
    // change here; a new trigger from elsewhere has to be added to this list by hand. The list is
    // sorted afterwards because names() returns its names in order.
    std::vector<std::string> triggers = {"audit_no_delete",       "audit_no_update",       "controlled_no_delete",
                                         "controlled_no_update",  "product_search_delete", "product_search_insert",
                                         "product_search_update"};
    for (const SchemaStatement& st : daySumsStatements())
        if (st.sql.rfind("CREATE TRIGGER", 0) == 0) triggers.push_back(st.name);
    std::sort(triggers.begin(), triggers.end());
    EXPECT_EQ(names(db, "trigger"), triggers);
    EXPECT_EQ(db.userVersion(), 1);
    // The journal mode is stored in the file, but synchronous belongs to the connection and is not
    // carried over by the file.
    EXPECT_EQ(asText(db.scalar("PRAGMA journal_mode")), "wal");
    EXPECT_EQ(asInt(db.scalar("PRAGMA synchronous")), 2); // FULL
}

// A file written before an index existed gets it at its next open, and an
// index that was replaced goes.
TEST_F(SchemaTest, an_older_file_gains_every_index_at_open) {
    Db& fresh = OfflineDb::open();
    const auto wanted = names(fresh, "index");
    for (const auto& i : wanted) fresh.exec("DROP INDEX " + i);
    // The final comparison is by name: if any of these five is not in the wanted list, the open
    // must have dropped it.
    fresh.exec("CREATE INDEX idx_sales_number ON sales(business_id, CAST(SUBSTR(invoiceNumber, 3) AS INTEGER))");
    fresh.exec("CREATE INDEX idx_purchase_details_stock ON purchase_details(stock_id)");
    fresh.exec("CREATE INDEX idx_sales_period_figures ON sales(business_id, saleDate, totalAmount, paidAmount, "
               "dueAmount, lossProfit, discountAmount)");
    fresh.exec("CREATE INDEX idx_loyalty_party ON loyalty_ledger(party_id)");
    fresh.exec("CREATE INDEX idx_due_collects_party ON due_collects(party_id, paymentDate)");
    OfflineDb::close();
    Db& db = OfflineDb::open();
    EXPECT_EQ(names(db, "index"), wanted);
}

TEST_F(SchemaTest, customer_returns_of_an_older_file_gain_their_refund_at_open) {
    Db& old = OfflineDb::open();
    // SQLite refuses to drop a column that an index or trigger still uses, so these go before
    // refund does. Each day-sums statement is taken to make either a trigger or a table.
    old.exec("DROP INDEX idx_sale_returns_day");
    // A file from before the refunds had no day sums either (they read them).
    for (const SchemaStatement& st : daySumsStatements())
        old.exec((st.sql.rfind("CREATE TRIGGER", 0) == 0 ? "DROP TRIGGER " : "DROP TABLE ") + st.name);
    old.exec("ALTER TABLE sale_returns DROP COLUMN refund");
    // This row is there before the column comes back, so the open has to give an existing row its
    // value.
    old.exec("INSERT INTO sale_returns (business_id, sale_id, invoice_no) VALUES (1, 1, 'SR-00001')");
    OfflineDb::close();
    Db& db = OfflineDb::open();
    // ALTER TABLE ADD COLUMN puts a column last, so the restored one is found at the back.
    EXPECT_EQ(columns(db, "sale_returns").back(), "refund");
    EXPECT_EQ(db.number("SELECT refund FROM sale_returns"), 0) << "a return from before counts no refund";
}

// A sale's payment keeps its M-Pesa code in a field of its own; the sales
// of an older file gain the field at open, their notes untouched.
TEST_F(SchemaTest, sale_payments_of_an_older_file_gain_their_mpesa_code_and_keep_their_notes) {
    Db& old = OfflineDb::open();
    old.exec("DROP INDEX idx_sale_payments_mpesa");
    old.exec("ALTER TABLE sale_payment_types DROP COLUMN mpesa_code");
    // The note holds text in the form of a code on purpose: the open must not copy it into the new
    // field, which stays NULL.
    old.exec("INSERT INTO sales (business_id, invoiceNumber, meta) VALUES (1, 'S-00001', '{\"notes\":\"Ref: QAB1234567\"}')");
    old.exec("INSERT INTO sale_payment_types (sale_id, payment_type_id, amount) VALUES (1, 1, 50)");
    OfflineDb::close();
    Db& db = OfflineDb::open();
    EXPECT_EQ(columns(db, "sale_payment_types").back(), "mpesa_code");
    EXPECT_TRUE(db.scalar("SELECT mpesa_code FROM sale_payment_types").is_null());
    EXPECT_EQ(asText(db.scalar("SELECT meta FROM sales")), "{\"notes\":\"Ref: QAB1234567\"}");
    EXPECT_EQ(db.number("SELECT amount FROM sale_payment_types"), 50);
}

TEST_F(SchemaTest, parties_gain_the_ten_columns_at_the_end_in_order) {
    Db& db = OfflineDb::open();
    // The first 13 columns end at updated_at and the ten newer ones start at credit_limit. A
    // column added to an older file can only go last, so a new file needs this same order for the
    // two to agree.
    EXPECT_EQ(columns(db, "parties"),
              (std::vector<std::string>{"id", "name", "business_id", "email", "type", "phone", "due",
                                        "opening_balance", "address", "image", "status", "created_at", "updated_at",
                                        "credit_limit", "dob", "sex", "id_no", "allergies", "conditions",
                                        "current_meds", "insurer", "member_no", "medical_notes"}));
    const auto cr = columns(db, "controlled_register");
    EXPECT_EQ(std::vector<std::string>(cr.end() - 2, cr.end()), (std::vector<std::string>{"party_id", "patient_phone"}));
    const auto rx = columns(db, "prescriptions");
    EXPECT_EQ(rx.back(), "party_id");
}

TEST_F(SchemaTest, new_rows_take_the_declared_defaults) {
    Db& db = OfflineDb::open();
    // DEFAULT VALUES names no column, so the values read back below come from the schema alone.
    db.exec("INSERT INTO stocks DEFAULT VALUES; INSERT INTO products DEFAULT VALUES; "
            "INSERT INTO sales DEFAULT VALUES; INSERT INTO parties DEFAULT VALUES; INSERT INTO users DEFAULT VALUES");
    const Json stock = *db.queryOne("SELECT * FROM stocks");
    // Json treats 0 and 0.0 as equal, so the float type is checked apart from the value.
    EXPECT_TRUE(stock["productStock"].is_number_float());
    EXPECT_EQ(stock["productStock"], 0.0);
    EXPECT_EQ(stock["sales_price"], 0);
    const Json product = *db.queryOne("SELECT tax_type, product_type FROM products");
    EXPECT_EQ(product["tax_type"], "exclusive");
    EXPECT_EQ(product["product_type"], "single");
    const Json sale = *db.queryOne("SELECT status, discount_type FROM sales");
    EXPECT_EQ(sale["status"], "final");
    EXPECT_EQ(sale["discount_type"], "flat");
    const Json party = *db.queryOne("SELECT type, status, credit_limit FROM parties");
    EXPECT_EQ(party["type"], "Retailer");
    EXPECT_EQ(party["status"], 1);
    EXPECT_EQ(party["credit_limit"], 0);
    EXPECT_EQ(db.scalar("SELECT role FROM users"), "shop-owner");
}

TEST_F(SchemaTest, the_activity_log_is_append_only_while_its_business_exists) {
    Db& db = OfflineDb::open();
    db.run("INSERT INTO businesses (companyName) VALUES ('Afya')");
    db.run("INSERT INTO audit_log (business_id, action) VALUES (1, 'Sale')");
    // Both statements must fail with the log's own message, hence the catch in place of
    // EXPECT_THROW. ADD_FAILURE is reached only when no error came, and lets the loop go on to the
    // next statement.
    for (const char* sql : {"UPDATE audit_log SET action='x'", "DELETE FROM audit_log"}) {
        try {
            db.run(sql);
            ADD_FAILURE() << sql << " was allowed";
        } catch (const DbError& e) {
            EXPECT_NE(std::string(e.what()).find("The activity log cannot be changed"), std::string::npos);
        }
    }
    // With the business gone, its log may be deleted but still not updated. The count of 1 shows
    // that the log row did not go with the business.
    db.run("DELETE FROM businesses WHERE id=1");
    EXPECT_THROW(db.run("UPDATE audit_log SET action='x'"), DbError);
    EXPECT_EQ(db.run("DELETE FROM audit_log"), 1);
}

TEST_F(SchemaTest, an_mpesa_code_is_recorded_once_per_business) {
    Db& db = OfflineDb::open();
    db.run("INSERT INTO mpesa_messages (business_id, code) VALUES (1, 'QAB12')");
    // The same code under another business is allowed; the pair of business and code is what must
    // be unique.
    db.run("INSERT INTO mpesa_messages (business_id, code) VALUES (2, 'QAB12')");
    EXPECT_THROW(db.run("INSERT INTO mpesa_messages (business_id, code) VALUES (1, 'QAB12')"), DbError);
}

// A business has at most one open shift. A file written before that rule
// with two open ones still opens: the older is closed (its row kept), the
// newer stays open, and a second open shift is refused from then on.
TEST_F(SchemaTest, one_open_shift_per_business_and_older_files_keep_their_newest_open) {
    Db& fresh = OfflineDb::open();
    // Without this index the file accepts Amina's and Baraka's open shifts together, both for
    // business 1.
    fresh.exec("DROP INDEX idx_shifts_one_open");
    fresh.exec("INSERT INTO shifts (business_id, opened_by, opened_at) VALUES (1, 'Amina', '2026-03-01 08:00:00'), "
               "(1, 'Baraka', '2026-03-02 08:00:00'), (2, 'Chebet', '2026-03-02 09:00:00')");
    OfflineDb::close();
    Db& db = OfflineDb::open();
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM shifts"), 3);
    EXPECT_EQ(db.text("SELECT group_concat(opened_by) FROM (SELECT opened_by FROM shifts WHERE closed_at IS NULL "
                      "ORDER BY id)"),
              "Baraka,Chebet");
    // The closed shift gets its own opening time as its closing time, not the time of the upgrade.
    EXPECT_EQ(db.text("SELECT closed_at FROM shifts WHERE opened_by = 'Amina'"), "2026-03-01 08:00:00");
    EXPECT_THROW(db.run("INSERT INTO shifts (business_id, opened_at) VALUES (1, '2026-03-03 08:00:00')"), DbError);
    db.run("INSERT INTO shifts (business_id, opened_at) VALUES (3, '2026-03-03 08:00:00')");
    // Closing Baraka's shift frees business 1 for a new one. The three open at the end are
    // Chebet's for business 2 and the new ones for 3 and 1.
    db.run("UPDATE shifts SET closed_at = '2026-03-03 18:00:00' WHERE business_id = 1 AND closed_at IS NULL");
    db.run("INSERT INTO shifts (business_id, opened_at) VALUES (1, '2026-03-04 08:00:00')");
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM shifts WHERE closed_at IS NULL"), 3);
}

} // namespace
} // namespace tillora
