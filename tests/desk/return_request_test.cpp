// The return forms: built from the document as stored now, carrying what the
// store will record (a bill discount and tax count, the refund is never more
// than was paid), refusing bad quantities before anything is sent.
#include "desk/selling/return_request.h"
#include "store/helpers.h"
#include "store/sales_fixture.h"

#include <QDateTime>

#include <map>

namespace tillora {
namespace {

using test::expectRefused;

class ReturnRequestTest : public test::ShopTest {
protected:
    // A sale of 10 amoxicillin at 100 (a line discount, a bill discount and
    // tax as given), `paid` paid in cash, the rest on the customer.
    int64_t sold(double paid, double lineDiscount = 0, double billDiscount = 0, double tax = 0,
                 const Json& party = Json(), double profit = 200) {
        Json l = line(amoxil, nullptr, 10, 100, profit);
        l["discount"] = lineDiscount;
        Json s = sale(Json::array({l}), 1000 - lineDiscount - billDiscount + tax, paid,
                      party.is_null() ? Json(customer) : party);
        s["discountAmount"] = billDiscount;
        s["tax_amount"] = tax;
        const Json answer = Api::post("sales", s)["data"];
        lineId = asInt(answer["details"][0]["id"]);
        return asInt(answer["id"]);
    }
    ReturnForm build(int64_t saleId, const QString& typed) {
        return buildSaleReturn(*db, 1, saleId, {{lineId, typed}}, QDateTime(QDate(2026, 3, 10), QTime(15, 4, 5, 120)));
    }
    static std::map<std::string, std::string> fields(const ReturnForm& f) {
        std::map<std::string, std::string> out;
        for (const auto& [k, v] : f.fields) out[k] = v;
        return out;
    }
    int64_t lineId = 0;
};

TEST_F(ReturnRequestTest, the_form_carries_what_the_store_records_discounts_and_tax_included) {
    struct Case {
        const char* name;
        double paid, lineDiscount, billDiscount, tax;
        const char* qty;
        double value, refund, newDue, newPaid, newTotal;
    };
    const std::vector<Case> cases = {
        // The fault: all of a 1,000 sale with a 100 bill discount once said
        // 1,000 back, though 900 was paid.
        {"bill discount, all back", 900, 0, 100, 0, "10", 900, 900, 0, 0, 0},
        {"bill discount and tax, half back", 1060, 0, 100, 160, "5", 530, 530, 0, 530, 530},
        {"line discount of 50, 4 of 10", 950, 50, 0, 0, "4", 380, 380, 0, 570, 570},
        {"300 owed, 500 back", 700, 0, 0, 0, "5", 500, 200, 0, 500, 500},
        {"worth less than owed: no refund", 700, 0, 0, 0, "2", 200, 0, 100, 700, 800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db->run("UPDATE parties SET due=0");
        db->run("UPDATE stocks SET productStock=10 WHERE id=?", {amoxilBatch});
        const int64_t id = sold(c.paid, c.lineDiscount, c.billDiscount, c.tax);
        const ReturnForm form = build(id, c.qty);
        EXPECT_DOUBLE_EQ(form.value, c.value);
        EXPECT_DOUBLE_EQ(form.refund, c.refund);
        EXPECT_DOUBLE_EQ(form.newDue, c.newDue);
        EXPECT_DOUBLE_EQ(form.newPaid, c.newPaid);
        EXPECT_DOUBLE_EQ(form.newTotal, c.newTotal);
        EXPECT_EQ(fields(form)["return_amount[0]"], QString::number(c.value, 'f', 2).toStdString());

        // What the form showed is what the store records: invoice, customer
        // balance and drawer agree.
        const double due = dueOf(customer), position = cashPosition();
        Api::form("sales-return", form.fields);
        const Json after = Api::get("sales/" + QString::number(id))["data"];
        EXPECT_DOUBLE_EQ(num(after["dueAmount"]), c.newDue);
        EXPECT_DOUBLE_EQ(num(after["paidAmount"]), c.newPaid);
        EXPECT_DOUBLE_EQ(num(after["totalAmount"]), c.newTotal);
        EXPECT_DOUBLE_EQ(due - dueOf(customer), form.dueCut);
        EXPECT_DOUBLE_EQ(position - cashPosition(), c.refund);
        EXPECT_DOUBLE_EQ(num(db->scalar("SELECT refund FROM sale_returns ORDER BY id DESC LIMIT 1")), c.refund);
    }
}

TEST_F(ReturnRequestTest, every_line_is_sent_with_the_profit_it_keeps) {
    const int64_t id = sold(950, 50, 0, 0, Json(), 300);
    const auto f = fields(build(id, "4"));
    EXPECT_EQ(f.at("sale_id"), std::to_string(id));
    EXPECT_EQ(f.at("return_date"), "2026-03-10T15:04:05.120");
    EXPECT_EQ(f.at("sale_detail_id[0]"), std::to_string(lineId));
    EXPECT_EQ(f.at("return_qty[0]"), "4");
    EXPECT_EQ(f.at("return_amount[0]"), "380.00");
    EXPECT_EQ(f.at("lossProfit[0]"), "180.00"); // 300 x 6/10
    EXPECT_EQ(f.at("discountAmount"), "0.00");

    // A second line not returned still goes, with 0.
    db->run("UPDATE stocks SET productStock=10 WHERE id=?", {amoxilBatch});
    Json two = sale(Json::array({line(amoxil, nullptr, 2, 100, 20), line(paracetamol, "B2", 3, 10, 6)}), 230, 230);
    const Json answer = Api::post("sales", two)["data"];
    const int64_t first = asInt(answer["details"][0]["id"]);
    const auto g = fields(buildSaleReturn(*db, 1, asInt(answer["id"]), {{first, "1"}}, QDateTime::currentDateTime()));
    EXPECT_EQ(g.at("return_qty[1]"), "0");
    EXPECT_EQ(g.at("return_amount[1]"), "0.00");
    EXPECT_EQ(g.at("lossProfit[1]"), "6.00");
}

TEST_F(ReturnRequestTest, bad_quantities_are_refused_before_anything_is_sent) {
    const int64_t id = sold(1000);
    const std::vector<std::pair<QString, QString>> cases = {
        {"abc", "\"abc\" is not a number. Enter the quantity of Amoxicillin 250mg to return."},
        {"-1", "You can return at most 10 of Amoxicillin 250mg."},
        {"11", "You can return at most 10 of Amoxicillin 250mg."},
        {"0.5", "Amoxicillin 250mg was sold in whole units. Enter a whole number to return."},
        {"0", "Enter a quantity to return."},
        {"", "Enter a quantity to return."},
        {"1e3", "\"1e3\" is not a number. Enter the quantity of Amoxicillin 250mg to return."},
    };
    for (const auto& [typed, message] : cases) {
        SCOPED_TRACE(typed.toStdString());
        expectRefused([&] { build(id, typed); }, message);
    }
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM sale_returns"), 0);
}

TEST_F(ReturnRequestTest, the_sale_is_read_again_not_taken_from_the_screen) {
    // 100 owed on a 1,000 sale; a debt payment of 90 today leaves 10 owed.
    const int64_t id = sold(900);
    Api::post("dues", Json{{"party_id", std::to_string(customer)}, {"payDueAmount", 90}, {"payment_type_id", cash},
                           {"paymentDate", "2026-03-10T12:00:00"}, {"invoiceNumber", "S-00001"}});
    ASSERT_DOUBLE_EQ(dueOf(customer), 10);
    // Returning 3 (worth 300) clears the 10 still owed and hands back 290; a
    // copy read before the payment would have shown 100 owed and 200 back.
    const ReturnForm form = build(id, "3");
    EXPECT_DOUBLE_EQ(form.dueCut, 10);
    EXPECT_DOUBLE_EQ(form.refund, 290);
    Api::form("sales-return", form.fields);
    EXPECT_DOUBLE_EQ(dueOf(customer), 0);
    EXPECT_DOUBLE_EQ(num(db->scalar("SELECT dueAmount FROM sales WHERE id=?", {id})), 0);

    // Another return since the form opened: the line holds 7 now.
    expectRefused([&] { build(id, "8"); }, "You can return at most 7 of Amoxicillin 250mg.");
    // A sale deleted while its panel is open.
    db->run("UPDATE stocks SET productStock=10 WHERE id=?", {amoxilBatch});
    const int64_t gone = sold(1000);
    Api::del("sales/" + QString::number(gone));
    expectRefused([&] { build(gone, "1"); }, "Record not found.");
}

// A sale has nothing left to return once every line came back whole; a
// sale with some left, a sale gone and another business's sale do not count
// as returned (the form itself refuses the last two).
TEST_F(ReturnRequestTest, a_sale_counts_as_returned_only_when_every_line_came_back) {
    const int64_t id = sold(1000);
    EXPECT_FALSE(saleFullyReturned(*db, 1, id));
    Api::form("sales-return", build(id, "9").fields);
    EXPECT_FALSE(saleFullyReturned(*db, 1, id)) << "one left";
    Api::form("sales-return", build(id, "1").fields);
    EXPECT_TRUE(saleFullyReturned(*db, 1, id));
    EXPECT_FALSE(saleFullyReturned(*db, 2, id)) << "another business's sale";
    EXPECT_FALSE(saleFullyReturned(*db, 1, id + 100)) << "no such sale";
}

TEST_F(ReturnRequestTest, a_purchase_return_sends_only_the_lines_returned) {
    const int64_t supplier = insert("INSERT INTO parties (business_id, name, phone, type) VALUES (1, 'Dawa Ltd', '0711000001', 'Supplier')");
    auto productLine = [](int64_t product, const char* batch, double qty, double cost) {
        return Json{{"product_id", product}, {"batch_no", batch}, {"quantities", qty}, {"purchase_without_tax", cost},
                    {"purchase_with_tax", cost}, {"sales_price", cost * 2}, {"expire_date", "2028-01-31"}};
    };
    const Json p = Api::post("purchase", Json{{"products", Json::array({productLine(amoxil, "X1", 10, 20),
                                                                        productLine(paracetamol, "X2", 5, 8)})},
                                              {"purchaseDate", "2026-03-10T09:00:00"},
                                              {"party_id", std::to_string(supplier)},
                                              {"totalAmount", 240},
                                              {"paidAmount", 240},
                                              {"dueAmount", 0},
                                              {"payment_types", Json::array({{{"payment_type_id", cash}, {"amount", 240}}}).dump()}})["data"];
    const int64_t purchaseId = asInt(p["id"]);
    const int64_t first = asInt(p["details"][0]["id"]), second = asInt(p["details"][1]["id"]);
    const QDateTime now(QDate(2026, 3, 11), QTime(8, 0));

    expectRefused([&] { buildPurchaseReturn(*db, 1, purchaseId, {{first, "0"}, {second, ""}}, now); },
                  "Enter a quantity to return.");
    expectRefused([&] { buildPurchaseReturn(*db, 1, purchaseId, {{second, "6"}}, now); },
                  "You can return at most 5 of Paracetamol 500mg.");

    const ReturnForm form = buildPurchaseReturn(*db, 1, purchaseId, {{first, "0"}, {second, "2"}}, now);
    const auto f = fields(form);
    EXPECT_EQ(f.at("purchase_detail_id[0]"), std::to_string(second));
    EXPECT_EQ(f.count("purchase_detail_id[1]"), 0u);
    EXPECT_EQ(f.at("return_amount[0]"), "16.00");
    EXPECT_DOUBLE_EQ(form.refund, 16);
    const double position = cashPosition();
    Api::form("purchases-return", form.fields);
    EXPECT_DOUBLE_EQ(cashPosition() - position, 16);
    EXPECT_DOUBLE_EQ(num(db->scalar("SELECT totalAmount FROM purchases WHERE id=?", {purchaseId})), form.newTotal);

    // Another business's purchase is not found.
    expectRefused([&] { buildPurchaseReturn(*db, 2, purchaseId, {{second, "1"}}, now); }, "Record not found.");
}

} // namespace
} // namespace tillora
