/*
 * Checks the controlled drug register through the database itself: movements go in by
 * appendControlledEntry or recordSaleRegisters and are read back with SQL. The fixture opens the
 * database, adds two businesses and turns each movement into one string, so balances and refusals
 * fit the same table of steps. Balances build up within a test, so the order of the movements
 * matters. The database has a part to keep as well: it must refuse edits and find a balance by
 * index.
 */
#include "store/register_rows.h"

#include "store/errors.h"
#include "store/offline_db.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace tillora {
namespace {

class ControlledRegister : public test::DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        db = &OfflineDb::open();
        db->run("INSERT INTO businesses (id, companyName) VALUES (1, 'Afya'), (2, 'Other')");
    }
    // Adds a movement; the balance written, or the refusal's message.
    std::string move(const QString& drug, const QString& direction, double quantity, int64_t business = 1) {
        try {
            // A UserError leaves this block before commit(), so tx ends uncommitted; the row
            // counts in the tests check that nothing stays. Other exceptions are not caught and
            // fail the test.
            Db::Transaction tx(*db);
            const Json row = appendControlledEntry(*db, business,
                                                   Json{{"drug_name", sstr(drug)},
                                                        {"direction", sstr(direction)},
                                                        {"quantity", quantity},
                                                        {"entry_date", "2026-12-14"}});
            tx.commit();
            // A row without a balance would print as -1, which no test expects. Twelve digits hide
            // a floating-point tail, so 0.1 + 0.2 prints 0.3 either way; it is the next step,
            // taking 0.3 away, that would show a leftover instead of 0.
            return QString::number(row.value("balance", -1.0), 'g', 12).toStdString();
        } catch (const UserError& e) {
            return e.message().toStdString();
        }
    }
    int64_t rows() { return db->count("SELECT COUNT(*) FROM controlled_register"); }
    Db* db = nullptr;
};

TEST_F(ControlledRegister, movements_keep_one_running_balance_per_drug) {
    struct Step {
        QString drug, direction;
        double quantity;
        std::string want;
    };
    const std::string none = "Only 0 of Pethidine 50mg is on the register. Record the receipt first.";
    // Each step starts from the balance the accepted ones left: 100 - 30 = 70, then 70 - 70 = 0,
    // so the next 1 is refused. A refusal quotes the name with its blanks tidied: the tab in
    // morphine\t10mg comes back as a space.
    const std::vector<Step> steps = {
        {"Pethidine 50mg", "Dispensed", 5, none}, // nothing received yet
        {"Pethidine 50mg", "Received", 100, "100"},
        {"Pethidine 50mg", "Dispensed", 30, "70"},
        {"Pethidine 50mg", "Destroyed", 70, "0"}, // the whole balance may leave
        {"Pethidine 50mg", "Dispensed", 1, none},
        {"Pethidine 50mg", "Received", -50, "Enter a quantity above 0."},
        {"Pethidine 50mg", "Dispensed", -50, "Enter a quantity above 0."},
        {"Pethidine 50mg", "Received", 0, "Enter a quantity above 0."},
        {"Pethidine 50mg", "Received", 0.0001, "Enter a quantity above 0."}, // rounds to 0
        {"Pethidine 50mg", "Received", 0.1, "0.1"},
        {"Pethidine 50mg", "Received", 0.2, "0.3"}, // not 0.30000000000000004
        {"Pethidine 50mg", "Dispensed", 0.3, "0"},
        // Capitals and blanks do not make another drug; a strength does.
        {"Morphine 10mg", "Received", 12.6, "12.6"},
        {"  MORPHINE   10MG ", "Dispensed", 2.6, "10"},
        {"morphine\t10mg", "Dispensed", 10.4, "Only 10 of morphine 10mg is on the register. Record the receipt first."},
        {"Morphine 10 mg", "Dispensed", 1, "Only 0 of Morphine 10 mg is on the register. Record the receipt first."},
        {"Diazepam 5mg", "Received", 12.6, "12.6"},
        {"Diazepam 5mg", "Dispensed", 13, "Only 13 of Diazepam 5mg is on the register. Record the receipt first."},
    };
    int64_t written = 0;
    for (const Step& s : steps) {
        const std::string got = move(s.drug, s.direction, s.quantity);
        EXPECT_EQ(got, s.want) << s.drug.toStdString() << " " << s.direction.toStdString() << " " << s.quantity;
        // A wanted balance starts with a digit and a refusal with a letter, so this counts the
        // rows that should exist.
        if (!s.want.empty() && std::isdigit(static_cast<unsigned char>(s.want[0]))) ++written;
        EXPECT_EQ(rows(), written) << "a refused movement writes nothing";
    }
    EXPECT_EQ(db->text("SELECT drug_name FROM controlled_register WHERE id = (SELECT MAX(id) FROM controlled_register "
                       "WHERE lower(drug_name) = 'morphine 10mg')"),
              "MORPHINE 10MG");
    // Another business keeps its own balances.
    EXPECT_EQ(move("Pethidine 50mg", "Dispensed", 1, 2),
              "Only 0 of Pethidine 50mg is on the register. Record the receipt first.");
}

TEST_F(ControlledRegister, the_database_refuses_changes_and_deletes) {
    ASSERT_EQ(move("Pethidine 50mg", "Received", 100), "100");
    EXPECT_THROW(db->run("UPDATE controlled_register SET balance = 1000"), std::exception);
    EXPECT_THROW(db->run("DELETE FROM controlled_register"), std::exception);
    EXPECT_EQ(db->number("SELECT balance FROM controlled_register"), 100);
    // Rows whose business is gone may go with it.
    db->run("DELETE FROM businesses WHERE id = 1");
    // This would throw, as above, if it ran before the delete on businesses.
    db->run("DELETE FROM controlled_register WHERE business_id = 1");
    EXPECT_EQ(rows(), 0);
}

TEST_F(ControlledRegister, the_balance_look_up_reads_the_index) {
    const auto plan = db->query("EXPLAIN QUERY PLAN SELECT balance FROM controlled_register WHERE business_id = 1 "
                                "AND lower(drug_name) = lower('x') ORDER BY id DESC LIMIT 1");
    std::string detail;
    for (const Json& r : plan) detail += r.value("detail", std::string()) + "\n";
    // SQLite's plan names the index it uses and mentions a TEMP B-TREE when it has to sort. With
    // the first and without the second, the newest row comes straight off the index.
    EXPECT_NE(detail.find("idx_controlled_drug"), std::string::npos) << detail;
    EXPECT_EQ(detail.find("TEMP B-TREE"), std::string::npos) << detail;
}

TEST_F(ControlledRegister, a_sale_continues_the_registers_balance_and_writes_all_rows_or_none) {
    ASSERT_EQ(move("Pethidine 50mg", "Received", 20), "20");
    SaleRegisterInput sale;
    sale.businessId = 1;
    sale.invoiceNo = "S-00007";
    sale.stamp = "2026-12-14 10:30:00";
    sale.userName = "Wanjiru";
    sale.patient = "Amina";
    sale.prescriber = "Dr Otieno";
    // The last field marks a line for the register. Amoxil has false and adds no entry, which the
    // final count of 3 confirms: the receipt of 20, the sale of 5 and the movement of 15.
    sale.lines = {{1, "Amoxil 500mg", 21, false}, {2, "pethidine  50MG", 5, true}};
    recordSaleRegisters(*db, sale);
    const auto rx = db->queryOne("SELECT rx_no, rx_date, items, patient_sex, notes FROM prescriptions");
    ASSERT_TRUE(rx);
    EXPECT_EQ(rx->value("rx_no", std::string()), "S-00007"); // no number typed: the invoice's
    EXPECT_EQ(rx->value("rx_date", std::string()), "2026-12-14");
    EXPECT_EQ(rx->value("items", std::string()), "Amoxil 500mg x 21\npethidine  50MG x 5");
    EXPECT_TRUE(rx->value("patient_sex", Json()).is_null());
    EXPECT_EQ(db->number("SELECT balance FROM controlled_register ORDER BY id DESC LIMIT 1"), 15);
    // An entry typed on the register goes on from the sale's row.
    EXPECT_EQ(move("Pethidine 50mg", "Dispensed", 15), "0");

    // A sale the register does not cover leaves neither row.
    sale.invoiceNo = "S-00008";
    sale.rxNo = "RX-9";
    // The lines are unchanged, so this asks for 5 from a balance of 0. The test opens no
    // transaction, so leaving no prescription behind is up to recordSaleRegisters.
    EXPECT_THROW(recordSaleRegisters(*db, sale), UserError);
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM prescriptions"), 1);
    EXPECT_EQ(rows(), 3);
}

} // namespace
} // namespace tillora
