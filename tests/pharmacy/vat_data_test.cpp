// The regulatory details (the receipt note, the stored record, the PIN's
// shape, the order of the two writes) and the VAT month with its sales
// register: figures, returns netted out, month steps and the workbook read
// back by a second reader.
#include "pharmacy/vat_data.h"

#include "desk/formats.h"
#include "desk/kit/files.h"
#include "store/offline_db.h"
#include "store/xlsx_reader.h"
#include "support/shop_builders.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace tillora {
namespace {

TEST(RegulatoryNote, pieces_join_with_two_spaces_and_leave_out_what_is_missing) {
    struct Case {
        PharmacyProfile p;
        const char* note;
    };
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
    EXPECT_EQ(ppbRecordValue({"", " L ", " S", "R "}).toStdString(), "L\nS\nR");
    EXPECT_EQ(ppbRecordValue({"", "", "", "R"}).toStdString(), "\n\nR");
}

TEST(KraPin, is_sent_trimmed_in_capitals_and_a_wrong_shape_is_noticed) {
    EXPECT_EQ(kraPinOf("  p051234567x ").toStdString(), "P051234567X");
    const std::pair<const char*, bool> cases[] = {
        {"P051234567X", true}, {" a123456789b ", true}, {"", true},           {"P05123456X", false},
        {"12345678901", false}, {"P0512345678X", false}, {"P05123 4567X", false}, {"PIN", false},
    };
    for (const auto& [pin, right] : cases) EXPECT_EQ(kraPinLooksRight(pin), right) << pin;
}

TEST(VatMonths, stepping_crosses_years_both_ways) {
    EXPECT_EQ(monthKey(shiftMonth(QDate(2026, 1, 31), -1)).toStdString(), "2025-12");
    EXPECT_EQ(monthKey(shiftMonth(QDate(2026, 12, 15), 1)).toStdString(), "2027-01");
    EXPECT_EQ(shiftMonth(QDate(2026, 3, 31), 0), QDate(2026, 3, 1));
}

TEST(VatMonths, returns_take_their_share_of_the_vat) {
    EXPECT_DOUBLE_EQ(vatAfterReturns(16, 100, 0), 16);
    EXPECT_DOUBLE_EQ(vatAfterReturns(16, 50, 50), 8);
    EXPECT_DOUBLE_EQ(vatAfterReturns(16, 0, 100), 0);
}

class VatData : public test::DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        db = &OfflineDb::open();
        shop = test::ownerWithPharmacy(*db);
        product = test::addProduct("Amoxicillin 500mg", {{"B1", 500, "2028-01-01", 5, 10}});
    }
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
    const Json business = Api::get("business")["data"];
    EXPECT_EQ(business["invoice_note"], "PPB Licence: L1  Pharmacist: S1 R1");
    EXPECT_EQ(business["note_label"], "Regulatory");
    // The sign-in has ended: the route refuses, and the record written
    // before stays as it was.
    db->run("DELETE FROM api_tokens");
    EXPECT_ANY_THROW(savePharmacyProfile(*db, shop.businessId, {"", "NEW", "", ""}));
    EXPECT_EQ(db->text("SELECT v FROM app_kv WHERE k = ?", {ppbKey(shop.businessId)}), "L1\nS1\nR1");
    const PharmacyProfile back = loadPharmacyProfile(*db, shop.businessId);
    EXPECT_EQ(back.kraPin.toStdString(), "P051234567X");
    EXPECT_EQ(back.licence.toStdString(), "L1");
    EXPECT_EQ(back.superintendent.toStdString(), "S1");
    EXPECT_EQ(back.registration.toStdString(), "R1");
}

TEST_F(VatData, a_month_adds_its_own_sales_and_purchases_and_walk_ins_are_named) {
    const int64_t amina = test::addParty("Amina Otieno");
    sale(2, "2026-03-10T09:30:00", 3.2, amina);
    sale(1, "2026-03-31T23:59:00", 1.6);
    sale(5, "2026-04-01T00:00:00", 8);
    sale(5, "2026-02-28T23:00:00", 8);
    const int64_t supplier = test::addParty("Dawa Ltd", "Supplier");
    const int64_t p = test::addPurchase(supplier, {{product, "B1", 3, 5}}, shop.cash, 15, "2026-03-05T10:00:00");
    db->run("UPDATE purchases SET tax_amount = 2 WHERE id = ?", {p});

    const VatMonth m = loadVatMonth(*db, shop.businessId, "2026-03");
    EXPECT_DOUBLE_EQ(m.sales, 30);
    EXPECT_NEAR(m.outputVat, 4.8, 1e-9);
    EXPECT_DOUBLE_EQ(m.purchases, 15);
    EXPECT_DOUBLE_EQ(m.inputVat, 2);
    ASSERT_EQ(m.rows.size(), 2u);
    EXPECT_EQ(m.rows[0]["customer"], "Amina Otieno");
    EXPECT_EQ(m.rows[1]["customer"], "Walk-in");
    EXPECT_EQ(m.rows[1]["day"], "2026-03-31");

    const VatMonth empty = loadVatMonth(*db, shop.businessId, "2025-12");
    EXPECT_TRUE(empty.rows.empty());
    EXPECT_DOUBLE_EQ(empty.difference(), 0);
}

TEST_F(VatData, a_customer_return_lowers_the_output_vat_with_the_sales) {
    const int64_t id = sale(4, "2026-03-10T09:30:00", 6.4);
    const Json line = *db->queryOne("SELECT id FROM sale_details WHERE sale_id = ?", {id});
    Api::post("sales-return", Json{{"sale_id", id}, {"sale_detail_id", {line["id"]}}, {"return_qty", {1}},
                                   {"return_amount", {10}}, {"return_date", "2026-03-11"}});
    const VatMonth m = loadVatMonth(*db, shop.businessId, "2026-03");
    EXPECT_DOUBLE_EQ(m.sales, 30);
    EXPECT_NEAR(m.outputVat, 4.8, 1e-9);
    EXPECT_NEAR(asNum(m.rows[0]["tax_amount"]), 4.8, 1e-9);
}

// The month's returns are added up once for all its sales: each return
// lowers only its own sale, two returns of one sale add up, and returns of
// another month's sales change nothing.
TEST_F(VatData, each_sale_of_the_month_keeps_the_vat_of_what_was_not_returned) {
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
    giveBack(february, 5, 50, "2026-03-02");
    const VatMonth m = loadVatMonth(*db, shop.businessId, "2026-03");
    ASSERT_EQ(m.rows.size(), 2u);
    EXPECT_EQ(asInt(m.rows[0]["id"]), twice);
    EXPECT_NEAR(asNum(m.rows[0]["tax_amount"]), 3.2, 1e-9) << "half of the sale kept";
    EXPECT_EQ(asInt(m.rows[1]["id"]), kept);
    EXPECT_NEAR(asNum(m.rows[1]["tax_amount"]), 3.2, 1e-9);
    EXPECT_NEAR(m.outputVat, 6.4, 1e-9);
    EXPECT_FALSE(m.rows[0].contains("returned"));
}

TEST_F(VatData, the_sales_register_reads_back_in_a_second_reader) {
    sale(2, "2026-03-10T09:30:00", 3.2, test::addParty(std::string(80, 'N')));
    sale(1, "2026-03-12T09:30:00", 0);
    const VatMonth m = loadVatMonth(*db, shop.businessId, "2026-03");
    const QString path = QDir(supportDir()).filePath(salesRegisterFileName(m.key));
    EXPECT_EQ(salesRegisterFileName("2026-03").toStdString(), "Sales_Register_2026-03.xlsx");
    writeWorkbook(path, std::nullopt, salesRegisterHeader(), salesRegisterCells(m.rows));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::vector<XlsxRow> rows = XlsxReader(file.readAll()).rows(0);
    ASSERT_EQ(rows.size(), 3u);
    QStringList header;
    for (const XlsxCell& c : rows[0]) header << c.text;
    EXPECT_EQ(header.join(QLatin1Char('|')).toStdString(), "Invoice|Date|Customer|Total (KES)|VAT (KES)|Payment");
    EXPECT_EQ(rows[1][1].text.toStdString(), "2026-03-10");
    EXPECT_EQ(rows[1][2].text, QString(80, 'N'));
    EXPECT_EQ(rows[1][3].kind, XlsxCell::Kind::Number);
    EXPECT_DOUBLE_EQ(rows[1][3].number, 20);
    EXPECT_DOUBLE_EQ(rows[1][4].number, 3.2);
    EXPECT_EQ(rows[2][2].text.toStdString(), "Walk-in");
    EXPECT_EQ(rows[2][4].kind, XlsxCell::Kind::Number);
    EXPECT_EQ(rows[2][0].kind, XlsxCell::Kind::Text);
}

} // namespace
} // namespace tillora
