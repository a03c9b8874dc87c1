#include "store/sales_fixture.h"

namespace tillora {
namespace {

using test::expectRefused;

class SalesReturnTest : public test::ShopTest {
protected:
    // A sale of one line of 10 units (amoxicillin) at the given amounts.
    int64_t sold(double total, double paid, const Json& party) {
        const Json s = Api::post("sales", sale(Json::array({line(amoxil, nullptr, 10, total / 10, 20)}), total, paid, party))["data"];
        lineId = asInt(s["details"][0]["id"]);
        return asInt(s["id"]);
    }
    Json returnOf(int64_t saleId, double qty, double amount, double newTotal, double newPaid, double newDue) {
        return Json{{"sale_id", std::to_string(saleId)},
                    {"sale_detail_id", {lineId}},
                    {"return_qty", {qty}},
                    {"return_amount", {amount}},
                    {"lossProfit", {10}},
                    {"return_date", "2026-03-10"},
                    {"totalAmount", newTotal},
                    {"paidAmount", newPaid},
                    {"dueAmount", newDue},
                    {"discountAmount", 0}};
    }
    int64_t lineId = 0;
};

TEST_F(SalesReturnTest, due_first_then_cash_never_more_than_paid) {
    struct Case {
        const char* name;
        double total, paid;
        bool customer;
        double returned;
        double dueDrop, cashDrop;
    };
    const std::vector<Case> cases = {
        {"credit sale, part within the due", 1000, 600, true, 300, 300, 0},
        {"credit sale, past the due", 1000, 600, true, 700, 400, 300},
        {"paid sale", 500, 500, true, 500, 0, 500},
        {"walk-in credit sale", 1000, 600, false, 700, 0, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db->run("UPDATE parties SET due=0");
        db->run("UPDATE stocks SET productStock=10 WHERE id=?", {amoxilBatch});
        const Json party = c.customer ? Json(customer) : Json();
        const int64_t id = sold(c.total, c.paid, party);
        const double due = dueOf(customer), position = cashPosition();
        Api::post("sales-return", returnOf(id, 3, c.returned, c.total - c.returned, c.paid, c.total - c.paid));
        EXPECT_DOUBLE_EQ(due - dueOf(customer), c.dueDrop);
        EXPECT_DOUBLE_EQ(position - cashPosition(), c.cashDrop);
    }
}

TEST_F(SalesReturnTest, a_return_puts_stock_back_and_keeps_the_sale_as_it_was) {
    loyaltyOn(100);
    const int64_t id = sold(1000, 1000, customer);
    EXPECT_EQ(stockOf(amoxilBatch), 0);
    db->run("UPDATE stocks SET batch_no='RENAMED' WHERE id=?", {amoxilBatch}); // still the line's batch

    const Json first = Api::post("sales-return", returnOf(id, 3, 300, 700, 700, 0))["data"];
    EXPECT_EQ(first["invoice_no"], "SR-00001");
    EXPECT_EQ(stockOf(amoxilBatch), 3);
    const Json afterFirst = Api::get("sales/" + QString::number(id))["data"];
    EXPECT_EQ(afterFirst["totalAmount"], 700.0);
    EXPECT_EQ(afterFirst["details"][0]["quantities"], 7);
    EXPECT_EQ(afterFirst["sale_data"]["totalAmount"], 1000.0); // the sale before its first return
    EXPECT_EQ(afterFirst["sale_data"]["sale_returns"].size(), 1u);
    EXPECT_EQ(afterFirst["sale_returns"][0]["details"][0]["return_qty"], 3);
    EXPECT_EQ(db->scalar("SELECT points FROM loyalty_ledger WHERE kind='return'"), -3.0);

    const Json second = Api::post("sales-return", returnOf(id, 2, 250, 450, 450, 0))["data"];
    EXPECT_EQ(second["invoice_no"], "SR-00002");
    EXPECT_EQ(Api::get("sales/" + QString::number(id))["data"]["sale_data"]["totalAmount"], 1000.0);
    EXPECT_EQ(db->scalar("SELECT SUM(points) FROM loyalty_ledger WHERE kind='return'"), -5.0);
    EXPECT_EQ(db->scalar("SELECT detail FROM audit_log WHERE action='Added sale return' ORDER BY id DESC LIMIT 1"),
              "SR-00002, total 450.00, paid 450.00");

    // Deleting the sale gives back only what is still on its lines.
    Api::del("sales/" + QString::number(id));
    EXPECT_EQ(stockOf(amoxilBatch), 10);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM sale_returns"), 0);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM sale_return_details"), 0);
}

TEST_F(SalesReturnTest, only_lines_with_a_quantity_move_and_every_line_takes_its_profit) {
    const Json s = Api::post("sales", sale(Json::array({line(paracetamol, "B2", 2), line(paracetamol, "B2", 3),
                                                        line(amoxil, nullptr, 4)}),
                                           90, 90))["data"];
    const int64_t id = asInt(s["id"]);
    Json form = {{"sale_id", id},
                 {"sale_detail_id", {s["details"][0]["id"], s["details"][1]["id"], s["details"][2]["id"]}},
                 {"return_qty", {0, 2, 0}},
                 {"return_amount", {0, 20, 0}},
                 {"lossProfit", {1, 2, 3}},
                 {"totalAmount", 70},
                 {"paidAmount", 70},
                 {"dueAmount", 0}};
    Api::post("sales-return", form);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM sale_return_details"), 1);
    EXPECT_EQ(stockOf(batchB), 17);
    EXPECT_EQ(stockOf(amoxilBatch), 6);
    const auto profits = db->query("SELECT lossProfit, quantities FROM sale_details WHERE sale_id=? ORDER BY id", {id});
    EXPECT_EQ(profits[0]["lossProfit"], 1.0);
    EXPECT_EQ(profits[1]["lossProfit"], 2.0);
    EXPECT_EQ(profits[1]["quantities"], 1.0);
    EXPECT_EQ(profits[2]["lossProfit"], 3.0);
    EXPECT_EQ(db->scalar("SELECT lossProfit FROM sales WHERE id=?", {id}), 6.0);
}

TEST_F(SalesReturnTest, a_walk_in_return_touches_no_customer_and_no_points) {
    loyaltyOn(1);
    const int64_t id = sold(100, 100, nullptr);
    Api::post("sales-return", returnOf(id, 1, 10, 90, 90, 0));
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM loyalty_ledger"), 0);
    EXPECT_EQ(dueOf(customer), 0);
}

TEST_F(SalesReturnTest, impossible_returns_are_refused_whole) {
    const int64_t id = sold(100, 100, customer);
    const int64_t other = asInt(Api::post("sales", sale(Json::array({line(paracetamol, "B2", 1)}), 10, 10))["data"]["details"][0]["id"]);
    Json foreignLine = returnOf(id, 1, 10, 90, 90, 0);
    foreignLine["sale_detail_id"] = Json::array({other});
    Json shortLists = returnOf(id, 1, 10, 90, 90, 0);
    shortLists["return_amount"] = Json::array();
    Json noLines = returnOf(id, 1, 10, 90, 90, 0);
    noLines["sale_detail_id"] = Json::array();
    const std::vector<std::pair<Json, QString>> cases = {
        {returnOf(id, 11, 110, 0, 0, 0), "Amoxicillin 250mg: only 10 can still be returned."},
        {returnOf(id, -1, -10, 110, 110, 0), "A returned quantity can't be negative."},
        {foreignLine, "Record not found."},
        {shortLists, "Each line of the return needs its quantity and amount."},
        {noLines, "Select at least one item to return."},
        {returnOf(9999, 1, 10, 90, 90, 0), "Record not found."},
    };
    for (const auto& [form, message] : cases) expectRefused([&] { Api::post("sales-return", form); }, message);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM sale_returns"), 0);
    EXPECT_EQ(stockOf(amoxilBatch), 0);

    // A line whose medicine has lost every batch has nowhere to go back to.
    db->run("DELETE FROM stocks WHERE product_id=?", {amoxil});
    try {
        Api::post("sales-return", returnOf(id, 1, 10, 90, 90, 0));
        FAIL();
    } catch (const ApiException& e) {
        EXPECT_EQ(e.message(), "Batch not found.");
    }
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM sale_returns"), 0);

    EXPECT_EQ(Api::get("sales-return")["data"].size(), 0u);
}

} // namespace
} // namespace tillora
