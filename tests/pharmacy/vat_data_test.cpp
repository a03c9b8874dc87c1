// The regulatory details (the receipt note, the stored record, the PIN's
// shape, the order of the two writes) and the VAT month with its sales
// register: figures, returns netted out, month steps and the workbook read
// back by a second reader.
#include "pharmacy/vat_data.h"

#include "desk/formats.h"
#include "desk/kit/files.h"
#include "store/offline_db.h"
#include "store/xlsx_reader.h"
#include "support/random_pharmacy.h"
#include "support/shop_builders.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>

#include <map>

#include <gtest/gtest.h>

namespace tillora {
namespace {

TEST(RegulatoryNote, pieces_join_with_two_spaces_and_leave_out_what_is_missing) {
    struct Case {
        PharmacyProfile p;
        const char* note;
    };
    // The profile's fields are PIN, licence, superintendent and registration, in that order. A
    // registration number without a name is left out, as it would stand beside nobody, and the PIN
    // has no part in the note.
    const Case cases[] = {
        {{"", "PPB/123", "Jane Wambui", "P1234"}, "PPB Licence: PPB/123  Pharmacist: Jane Wambui P1234"},
        {{"", "", "Jane Wambui", ""}, "Pharmacist: Jane Wambui"},
        {{"", "", "", "P1234"}, ""},
        {{"", " PPB/9 ", "", ""}, "PPB Licence: PPB/9"},
        {{"", "", "", ""}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(regulatoryNote(c.p).toStdString(), c.note);
}

TEST(RegulatoryNote, the_record_keeps_three_trimmed_parts) {
    // The parts are told apart by their line, so an empty one keeps its line: a registration alone
    // is stored as two line breaks and then R. Dropping the empty lines would make it read back as
    // the licence.
    EXPECT_EQ(ppbRecordValue({"", " L ", " S", "R "}).toStdString(), "L\nS\nR");
    EXPECT_EQ(ppbRecordValue({"", "", "", "R"}).toStdString(), "\n\nR");
}

TEST(KraPin, is_sent_trimmed_in_capitals_and_a_wrong_shape_is_noticed) {
    EXPECT_EQ(kraPinOf("  p051234567x ").toStdString(), "P051234567X");
    // The right shape is a letter, nine digits and a letter, after trimming and in either case. An
    // empty PIN passes because the field may be left blank. The wrong ones have eight or ten
    // digits, a space inside, or no letters at the ends.
    const std::pair<const char*, bool> cases[] = {
        {"P051234567X", true}, {" a123456789b ", true}, {"", true},           {"P05123456X", false},
        {"12345678901", false}, {"P0512345678X", false}, {"P05123 4567X", false}, {"PIN", false},
    };
    for (const auto& [pin, right] : cases) EXPECT_EQ(kraPinLooksRight(pin), right) << pin;
}

TEST(VatMonths, stepping_crosses_years_both_ways) {
    // The result is the first day of the month reached, so a start on the 31st cannot spill over
    // or be cut short in a shorter month. A step of 0 also goes to the first.
    EXPECT_EQ(monthKey(shiftMonth(QDate(2026, 1, 31), -1)).toStdString(), "2025-12");
    EXPECT_EQ(monthKey(shiftMonth(QDate(2026, 12, 15), 1)).toStdString(), "2027-01");
    EXPECT_EQ(shiftMonth(QDate(2026, 3, 31), 0), QDate(2026, 3, 1));
}

TEST(VatMonths, returns_take_their_share_of_the_vat) {
    // The second figure is what is left of the sale and the third what came back, so the full sale
    // is their sum: 16 * 50 / (50 + 50) = 8. A sale returned whole has 0 left and carries no VAT.
    EXPECT_DOUBLE_EQ(vatAfterReturns(16, 100, 0), 16);
    EXPECT_DOUBLE_EQ(vatAfterReturns(16, 50, 50), 8);
    EXPECT_DOUBLE_EQ(vatAfterReturns(16, 0, 100), 0);
}

// Each test starts with an owner, a pharmacy and one product in a batch of 500 that sells at 10,
// so a sale's total is ten times its quantity and the expected figures can be worked out in the
// head.
class VatData : public test::DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        db = &OfflineDb::open();
        shop = test::ownerWithPharmacy(*db);
        product = test::addProduct("Amoxicillin 500mg", {{"B1", 500, "2028-01-01", 5, 10}});
    }
    // The VAT is written over the sale afterwards, so a test sets it freely and does not depend on
    // a tax rate. A party of 0 makes a walk-in sale.
    int64_t sale(double quantity, const std::string& date, double vat, int64_t party = 0) {
        const int64_t id = test::addSale({{product, "B1", quantity, 10}}, shop.cash, quantity * 10, party, date);
        db->run("UPDATE sales SET tax_amount = ? WHERE id = ?", {vat, id});
        return id;
    }
    Db* db = nullptr;
    test::Pharmacy shop;
    int64_t product = 0;
};

TEST_F(VatData, a_refused_business_update_leaves_the_old_regulator_record) {
    savePharmacyProfile(*db, shop.businessId, {"p051234567x", "L1", "S1", "R1"});
    EXPECT_EQ(db->text("SELECT tax_no FROM businesses WHERE id = ?", {shop.businessId}), "P051234567X");
    // The note on the receipts is read through the business route, which shows that the save went
    // to both places: the business and the regulator record.
    const Json business = Api::get("business")["data"];
    EXPECT_EQ(business["invoice_note"], "PPB Licence: L1  Pharmacist: S1 R1");
    EXPECT_EQ(business["note_label"], "Regulatory");
    // The sign-in has ended: the route refuses, and the record written
    // before stays as it was.
    db->run("DELETE FROM api_tokens");
    // The business update has to come before the record is written. In the other order the refused
    // call would already have stored "NEW" as the licence.
    EXPECT_ANY_THROW(savePharmacyProfile(*db, shop.businessId, {"", "NEW", "", ""}));
    EXPECT_EQ(db->text("SELECT v FROM app_kv WHERE k = ?", {ppbKey(shop.businessId)}), "L1\nS1\nR1");
    // The PIN comes back from the business and the other three from the record. The refused call
    // carried an empty PIN, and that did not clear the stored one either.
    const PharmacyProfile back = loadPharmacyProfile(*db, shop.businessId);
    EXPECT_EQ(back.kraPin.toStdString(), "P051234567X");
    EXPECT_EQ(back.licence.toStdString(), "L1");
    EXPECT_EQ(back.superintendent.toStdString(), "S1");
    EXPECT_EQ(back.registration.toStdString(), "R1");
}

TEST_F(VatData, a_month_adds_its_own_sales_and_purchases_and_walk_ins_are_named) {
    const int64_t amina = test::addParty("Amina Otieno");
    // March holds these two sales, 20 + 10 = 30 with 3.2 + 1.6 = 4.8 VAT. The next two lie just
    // outside it, at the first minute of April and in the last hour of February.
    sale(2, "2026-03-10T09:30:00", 3.2, amina);
    sale(1, "2026-03-31T23:59:00", 1.6);
    sale(5, "2026-04-01T00:00:00", 8);
    sale(5, "2026-02-28T23:00:00", 8);
    const int64_t supplier = test::addParty("Dawa Ltd", "Supplier");
    // Three units at a cost of 5 make 15. The tax is set by hand, as in sale().
    const int64_t p = test::addPurchase(supplier, {{product, "B1", 3, 5}}, shop.cash, 15, "2026-03-05T10:00:00");
    db->run("UPDATE purchases SET tax_amount = 2 WHERE id = ?", {p});

    const VatMonth m = loadVatMonth(*db, shop.businessId, "2026-03");
    EXPECT_DOUBLE_EQ(m.sales, 30);
    EXPECT_NEAR(m.outputVat, 4.8, 1e-9);
    EXPECT_DOUBLE_EQ(m.purchases, 15);
    EXPECT_DOUBLE_EQ(m.inputVat, 2);
    EXPECT_EQ(m.count, 2);
    const std::vector<Json> rows = loadSalesRegister(*db, shop.businessId, "2026-03");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["customer"], "Amina Otieno");
    EXPECT_EQ(rows[1]["customer"], "Walk-in");
    // The day is the date part of the sale's time, so a sale one minute before midnight still
    // belongs to the 31st.
    EXPECT_EQ(rows[1]["day"], "2026-03-31");

    // A month without any trade gives zeros and an empty register and is not an error.
    const VatMonth empty = loadVatMonth(*db, shop.businessId, "2025-12");
    EXPECT_EQ(empty.count, 0);
    EXPECT_TRUE(loadSalesRegister(*db, shop.businessId, "2025-12").empty());
    EXPECT_DOUBLE_EQ(empty.difference(), 0);
}

TEST_F(VatData, a_customer_return_lowers_the_output_vat_with_the_sales) {
    // Four units make 40 with 6.4 VAT. One unit is given back for 10, so 30 is left and the VAT
    // becomes 6.4 * 30 / 40 = 4.8, in the month and in the register alike.
    const int64_t id = sale(4, "2026-03-10T09:30:00", 6.4);
    // The return names the sale's line and not just the sale, so the line's id is looked up first.
    // The result is used unchecked: the sale must have a line.
    const Json line = *db->queryOne("SELECT id FROM sale_details WHERE sale_id = ?", {id});
    Api::post("sales-return", Json{{"sale_id", id}, {"sale_detail_id", {line["id"]}}, {"return_qty", {1}},
                                   {"return_amount", {10}}, {"return_date", "2026-03-11"}});
    const VatMonth m = loadVatMonth(*db, shop.businessId, "2026-03");
    EXPECT_DOUBLE_EQ(m.sales, 30);
    EXPECT_NEAR(m.outputVat, 4.8, 1e-9);
    EXPECT_NEAR(asNum(loadSalesRegister(*db, shop.businessId, "2026-03").at(0)["tax_amount"]), 4.8, 1e-9);
}

// The month's returns are added up once for all its sales: each return
// lowers only its own sale, two returns of one sale add up, and returns of
// another month's sales change nothing.
TEST_F(VatData, each_sale_of_the_month_keeps_the_vat_of_what_was_not_returned) {
    // The route takes lists, one place for each returned line. These sales have a single line, so
    // each list holds one value.
    const auto giveBack = [&](int64_t sale, double quantity, double amount, const std::string& day) {
        const Json line = *db->queryOne("SELECT id FROM sale_details WHERE sale_id = ?", {sale});
        Api::post("sales-return", Json{{"sale_id", sale}, {"sale_detail_id", {line["id"]}}, {"return_qty", {quantity}},
                                       {"return_amount", {amount}}, {"return_date", day}});
    };
    const int64_t twice = sale(4, "2026-03-10T09:30:00", 6.4);
    const int64_t kept = sale(2, "2026-03-11T09:30:00", 3.2);
    const int64_t february = sale(5, "2026-02-27T09:30:00", 8);
    giveBack(twice, 1, 10, "2026-03-11");
    giveBack(twice, 1, 10, "2026-03-12");
    // The whole February sale comes back in March. A return follows the month of its sale and not
    // its own date, so the March figures stay as they are.
    giveBack(february, 5, 50, "2026-03-02");
    const VatMonth m = loadVatMonth(*db, shop.businessId, "2026-03");
    const std::vector<Json> rows = loadSalesRegister(*db, shop.businessId, "2026-03");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(asInt(rows[0]["id"]), twice);
    // 40 less two returns of 10 leaves 20, so the VAT is 6.4 * 20 / 40 = 3.2. The other sale has
    // the same 3.2, which is why the ids are checked as well.
    EXPECT_NEAR(asNum(rows[0]["tax_amount"]), 3.2, 1e-9) << "half of the sale kept";
    EXPECT_EQ(asInt(rows[1]["id"]), kept);
    EXPECT_NEAR(asNum(rows[1]["tax_amount"]), 3.2, 1e-9);
    EXPECT_NEAR(m.outputVat, 6.4, 1e-9);
    // The sum of the returns serves the calculation and must not appear as a field of the
    // register's rows.
    EXPECT_FALSE(rows[0].contains("returned"));
}

// The month's figures as they were read from its sales, one by one, before
// the day sums kept them.
VatMonth vatMonthFromSales(Db& db, int64_t businessId, const std::string& k) {
    // Sales, output VAT and count are filled here. The purchase side keeps its starting values, so
    // callers must not compare it.
    VatMonth m;
    // The end mark sorts after the dash that follows the month in a date, so the range takes in
    // each day of it. The substr test in the queries then keeps to the exact month.
    const std::string to = k + "\x7f";
    std::map<int64_t, double> returned;
    // The sums are grouped by sale before they are used, so a sale with several returns is not
    // counted several times. The month tested is that of the sale.
    for (const Json& r : db.query("SELECT r.sale_id AS sale, SUM(d.return_amount) AS amount FROM sale_return_details d "
                                  "JOIN sale_returns r ON r.id = d.sale_return_id JOIN sales s ON s.id = r.sale_id "
                                  "WHERE s.business_id = ? AND s.saleDate >= ? AND s.saleDate < ? AND "
                                  "substr(s.saleDate, 1, 7) = ? GROUP BY r.sale_id",
                                  {businessId, k, to, k}))
        returned[asInt(r["sale"])] = asNum(r.value("amount", Json()));
    for (const Json& s : db.query("SELECT id, totalAmount, tax_amount FROM sales WHERE business_id = ? AND saleDate >= ? "
                                  "AND saleDate < ? AND substr(saleDate, 1, 7) = ? ORDER BY id",
                                  {businessId, k, to, k})) {
        const double total = asNum(s.value("totalAmount", Json()));
        const auto back = returned.find(asInt(s["id"]));
        m.sales += total;
        // totalAmount is what is left after returns, so the returned amount is passed beside it to
        // find the full sale again. A sale without returns passes 0 and keeps its whole VAT.
        m.outputVat += vatAfterReturns(asNum(s.value("tax_amount", Json())), total,
                                       back == returned.end() ? 0.0 : back->second);
        ++m.count;
    }
    return m;
}

// On a random pharmacy every month of the year gives the figures its sales
// give, and so does each month again after its sales were changed in every
// way the sums follow: tax rewritten, returns taken back, a sale moved to
// another month, a sale deleted.
TEST_F(VatData, the_months_figures_from_the_day_sums_are_those_of_their_sales) {
    const test::RandomPharmacy p = test::fillRandomPharmacy(*db, shop, 2026);
    // With few returns the comparison below would prove little, so the test stops unless there are
    // more than twenty.
    ASSERT_GT(db->count("SELECT COUNT(*) FROM sale_returns"), 20);
    // Compares three readings of each month: the sales one by one, the figures of loadVatMonth and
    // the sum over the register. The traces name the stage and the month in a failure.
    const auto same = [&](const char* when) {
        SCOPED_TRACE(when);
        int withVat = 0;
        for (int month = 1; month <= 12; ++month) {
            const QString key = QStringLiteral("2026-%1").arg(month, 2, 10, QLatin1Char('0'));
            SCOPED_TRACE(key.toStdString());
            const VatMonth want = vatMonthFromSales(*db, shop.businessId, key.toStdString());
            const VatMonth got = loadVatMonth(*db, shop.businessId, key);
            EXPECT_EQ(got.count, want.count);
            EXPECT_NEAR(got.sales, want.sales, 1e-6);
            EXPECT_NEAR(got.outputVat, want.outputVat, 1e-6);
            double registerVat = 0;
            for (const Json& r : loadSalesRegister(*db, shop.businessId, key)) registerVat += asNum(r["tax_amount"]);
            EXPECT_NEAR(registerVat, want.outputVat, 1e-6);
            if (want.outputVat > 0) ++withVat;
        }
        // Months without VAT would agree at zero whatever the code did, so at least three must
        // have some.
        EXPECT_GE(withVat, 3);
    };
    same("as sold and returned");

    // The changes are made in the tables directly, so the sums have to follow the rows themselves
    // and not just the app's own routes.
    db->run("UPDATE sales SET tax_amount = tax_amount * 2 WHERE id % 7 = 0");
    db->run("UPDATE sale_return_details SET return_amount = return_amount / 2 WHERE id % 3 = 0");
    db->run("DELETE FROM sale_return_details WHERE id % 5 = 0");
    db->run("DELETE FROM sale_returns WHERE id % 4 = 0");
    // The new date has a space where the other tests write a T. The month is read from the first
    // seven characters, which are the same in both forms.
    db->run("UPDATE sales SET saleDate = '2026-04-02 10:00:00' WHERE id = ?", {p.sales[3]});
    Api::del("sales/" + QString::number(p.sales[5]));
    same("after changes");
}

TEST_F(VatData, the_sales_register_reads_back_in_a_second_reader) {
    sale(2, "2026-03-10T09:30:00", 3.2, test::addParty(std::string(80, 'N')));
    // A walk-in sale without VAT covers the two cells that could easily come out blank.
    sale(1, "2026-03-12T09:30:00", 0);
    const QString path = QDir(supportDir()).filePath(salesRegisterFileName("2026-03"));
    EXPECT_EQ(salesRegisterFileName("2026-03").toStdString(), "Sales_Register_2026-03.xlsx");
    writeWorkbook(path, std::nullopt, salesRegisterHeader(),
                  salesRegisterCells(loadSalesRegister(*db, shop.businessId, "2026-03")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::vector<XlsxRow> rows = XlsxReader(file.readAll()).rows(0);
    // One header row and the two sales. The assertion protects the indexing below.
    ASSERT_EQ(rows.size(), 3u);
    QStringList header;
    for (const XlsxCell& c : rows[0]) header << c.text;
    EXPECT_EQ(header.join(QLatin1Char('|')).toStdString(), "Invoice|Date|Customer|Total (KES)|VAT (KES)|Payment");
    EXPECT_EQ(rows[1][1].text.toStdString(), "2026-03-10");
    EXPECT_EQ(rows[1][2].text, QString(80, 'N'));
    // Amounts must be stored as numbers, or a spreadsheet could not add them up. That holds for a
    // VAT of 0 as well, while the invoice stays text.
    EXPECT_EQ(rows[1][3].kind, XlsxCell::Kind::Number);
    EXPECT_DOUBLE_EQ(rows[1][3].number, 20);
    EXPECT_DOUBLE_EQ(rows[1][4].number, 3.2);
    EXPECT_EQ(rows[2][2].text.toStdString(), "Walk-in");
    EXPECT_EQ(rows[2][4].kind, XlsxCell::Kind::Number);
    EXPECT_EQ(rows[2][0].kind, XlsxCell::Kind::Text);
}

} // namespace
} // namespace tillora
