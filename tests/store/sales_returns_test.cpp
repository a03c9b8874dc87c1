#include "store/day_sums_check.h"
#include "store/helpers.h"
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
        const double units = c.returned / (c.total / 10); // the store prices what comes back itself
        Api::post("sales-return", returnOf(id, units, c.returned, c.total - c.returned, c.paid, c.total - c.paid));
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

    const Json second = Api::post("sales-return", returnOf(id, 2, 200, 500, 500, 0))["data"];
    EXPECT_EQ(second["invoice_no"], "SR-00002");
    EXPECT_EQ(Api::get("sales/" + QString::number(id))["data"]["sale_data"]["totalAmount"], 1000.0);
    EXPECT_EQ(db->scalar("SELECT SUM(points) FROM loyalty_ledger WHERE kind='return'"), -5.0);
    EXPECT_EQ(db->scalar("SELECT detail FROM audit_log WHERE action='Added sale return' ORDER BY id DESC LIMIT 1"),
              "SR-00002, total 500.00, paid 500.00");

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

// The store works out what a return is worth and what it leaves on the sale
// from the stored sale; the figures the form sends (here the return form's
// own arithmetic, unrounded, and plain nonsense) are not stored.
TEST_F(SalesReturnTest, the_store_settles_a_return_itself_to_the_cent) {
    struct Case {
        const char* name;
        bool credit;
        Json due, paid, total, amount; // what the form sends
    };
    const std::vector<Case> cases = {
        {"on credit, the form's unrounded figures", true, 1091.68 - 1091.675, 0, 1091.68 - 1091.675, 1091.68},
        {"on credit, nonsense figures", true, 999, 5000, -3, 1},
        {"paid in cash, the form's unrounded figures", false, 0, 1091.68 - 1091.675, 1091.68 - 1091.675, 1091.68},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db->run("UPDATE parties SET due=0, opening_balance=0");
        const double before = cashPosition();
        const Json s = Api::post("sales", sale(Json::array({line(paracetamol, "B2", 2.5, 436.67)}), 1091.68,
                                               c.credit ? 0 : 1091.68, customer))["data"];
        Api::post("sales-return", Json{{"sale_id", s["id"]}, {"sale_detail_id", {s["details"][0]["id"]}},
                                       {"return_qty", {2.5}}, {"return_amount", {c.amount}}, {"lossProfit", {0}},
                                       {"dueAmount", c.due}, {"paidAmount", c.paid}, {"totalAmount", c.total},
                                       {"discountAmount", 0}});
        const Json after = *db->queryOne("SELECT * FROM sales WHERE id=?", {s["id"]});
        EXPECT_EQ(after["dueAmount"], 0.0);
        EXPECT_EQ(after["paidAmount"], 0.0);
        EXPECT_EQ(after["totalAmount"], 0.0);
        EXPECT_EQ(db->scalar("SELECT return_amount FROM sale_return_details ORDER BY id DESC LIMIT 1"), 1091.68);
        EXPECT_EQ(dueOf(customer), 0.0);
        EXPECT_EQ(cashPosition(), before);
    }
}

// A line's worth (its net, less its share of the bill discount) comes back
// in full whatever the split of its returns; each piece takes its share of
// the discount still on the sale, and the last piece the remainder.
TEST_F(SalesReturnTest, any_split_of_returns_gives_back_the_lines_worth) {
    struct Case {
        const char* name;
        double bill;                                // the bill discount
        std::vector<std::pair<int, double>> pieces; // line, quantity
        std::vector<double> amounts;                // what each piece gives back
    };
    // Line 0: 5 x 380.20 less 173.14 (1,727.86); line 1: 3 x 99.99 (299.97).
    // With a bill discount of 10.01 line 0 is worth 1,719.33 and line 1 298.49.
    const std::vector<Case> cases = {
        {"2 then 3, no bill discount", 0, {{0, 2}, {0, 3}, {1, 3}}, {691.14, 1036.72, 299.97}},
        {"2 then 3", 10.01, {{0, 2}, {0, 3}, {1, 3}}, {687.73, 1031.60, 298.49}},
        {"one at a time", 10.01, {{0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {1, 1}, {1, 1}, {1, 1}},
         {343.86, 343.87, 343.86, 343.87, 343.87, 99.50, 99.49, 99.50}},
        {"fractions", 10.01, {{0, 2.5}, {1, 0.5}, {0, 2.5}, {1, 2.5}}, {859.67, 49.75, 859.66, 248.74}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double total = roundTo(1727.86 + 299.97 - c.bill);
        Json s = sale(Json::array({line(paracetamol, "B2", 5, 380.20), line(amoxil, nullptr, 3, 99.99)}), total, total);
        s["products"][0]["discount"] = 173.14;
        s["discountAmount"] = c.bill;
        const double before = cashPosition();
        const Json made = Api::post("sales", s)["data"];
        for (size_t i = 0; i < c.pieces.size(); ++i) {
            const auto [lineNo, qty] = c.pieces[i];
            Api::post("sales-return", Json{{"sale_id", made["id"]}, {"sale_detail_id", {made["details"][lineNo]["id"]}},
                                           {"return_qty", {qty}}, {"return_amount", {0}}, {"lossProfit", {0}}});
            EXPECT_EQ(db->scalar("SELECT return_amount FROM sale_return_details ORDER BY id DESC LIMIT 1"), c.amounts[i])
                << "piece " << i;
        }
        EXPECT_EQ(db->scalar("SELECT totalAmount FROM sales WHERE id=?", {made["id"]}), 0.0);
        EXPECT_EQ(db->scalar("SELECT paidAmount FROM sales WHERE id=?", {made["id"]}), 0.0);
        EXPECT_EQ(cashPosition(), before); // all of it handed back
        db->run("UPDATE stocks SET productStock=20 WHERE id=?", {batchB});
        db->run("UPDATE stocks SET productStock=10 WHERE id=?", {amoxilBatch});
    }
}

// Debt payments on a sale are money it brought in: a return after them hands
// that back too, not only what was paid at the till.
TEST_F(SalesReturnTest, a_return_after_debt_payments_gives_their_money_back) {
    const int64_t id = sold(1000, 0, customer);
    Api::post("dues", Json{{"party_id", std::to_string(customer)}, {"payDueAmount", 1000}, {"invoiceNumber", "S-00001"},
                           {"payment_type_id", cash}});
    const double before = cashPosition();
    Api::post("sales-return", returnOf(id, 5, 0, 0, 0, 0));
    const Json after = *db->queryOne("SELECT * FROM sales WHERE id=?", {id});
    EXPECT_EQ(after["totalAmount"], 500.0);
    EXPECT_EQ(after["dueAmount"], 0.0);
    EXPECT_EQ(after["paidAmount"], -500.0); // 0 at the till, 1,000 since, 500 handed back
    EXPECT_EQ(cashPosition(), before - 500);
    EXPECT_EQ(dueOf(customer), 0.0);
}

// A return takes its share of the bill discount back with it, in proportion
// to the returned goods' net amount: the sale keeps the profit of what the
// customer kept, and one returned whole shows no profit and no loss.
TEST_F(SalesReturnTest, the_bill_discount_goes_back_with_the_returned_goods) {
    // 6 paracetamol at 50 (profit 120) and 4 amoxicillin at 175 (profit
    // 300), a bill discount of 100: total 900, profit 320.
    struct Case {
        const char* name;
        std::vector<std::vector<double>> returns; // quantities per line, one list a return
        double profit, discount;
    };
    const std::vector<Case> cases = {
        {"all back at once", {{6, 4}}, 0, 0},
        {"all back over two returns", {{6, 0}, {0, 4}}, 0, 0},
        {"3 paracetamol back: 850 of the 1,000 kept", {{3, 0}}, 60 + 300 - 85, 85},
        {"all the paracetamol back", {{6, 0}}, 300 - 70, 70},
        {"in pieces, then the rest", {{3, 0}, {1, 1}, {2, 3}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db->run("UPDATE stocks SET productStock=20 WHERE id=?", {batchB});
        db->run("UPDATE stocks SET productStock=10 WHERE id=?", {amoxilBatch});
        Json s = sale(Json::array({line(paracetamol, "B2", 6, 50, 120), line(amoxil, nullptr, 4, 175, 300)}), 900, 900);
        s["discountAmount"] = 100;
        const int64_t id = asInt(Api::post("sales", s)["data"]["id"]);
        ASSERT_EQ(db->scalar("SELECT lossProfit FROM sales WHERE id=?", {id}), 320.0);
        for (const std::vector<double>& back : c.returns) {
            // The form as the sales history sends it: every line, with the
            // profit that stays on it.
            Json form = {{"sale_id", id}, {"return_date", "2026-03-11"}};
            const auto lines = db->query("SELECT id, quantities, lossProfit FROM sale_details WHERE sale_id=? ORDER BY id", {id});
            for (size_t i = 0; i < lines.size(); ++i) {
                const double q = num(lines[i]["quantities"]);
                form["sale_detail_id"].push_back(lines[i]["id"]);
                form["return_qty"].push_back(back[i]);
                form["return_amount"].push_back(0);
                form["lossProfit"].push_back(q > 0 ? roundTo(num(lines[i]["lossProfit"]) * (q - back[i]) / q) : 0.0);
            }
            Api::post("sales-return", form);
        }
        const Json after = *db->queryOne("SELECT lossProfit, discountAmount FROM sales WHERE id=?", {id});
        EXPECT_DOUBLE_EQ(num(after["lossProfit"]), c.profit);
        EXPECT_DOUBLE_EQ(num(after["discountAmount"]), c.discount);
    }
}

// A part return with a bill discount: the returned goods take their net and
// their share of the discount as it stands, so the sale kept is its lines
// less its discount to the cent, and the kept sale and every refund add up
// to the original sale exactly (the last return takes the remainder).
TEST_F(SalesReturnTest, a_part_return_and_the_sale_kept_add_up_to_the_sale) {
    struct Case {
        const char* name;
        std::vector<std::vector<double>> returns; // quantities per line, one list a return
        std::vector<double> refunds;              // what each return hands back
        std::vector<double> keptTotals, keptDiscounts;
    };
    // 50 + 120 + 140 = 310 less a bill discount of 60: 250. The 120 line is
    // worth 120 x 250 / 310 = 96.77.
    const std::vector<Case> cases = {
        {"the 120 line", {{0, 1, 0}}, {96.77}, {153.23}, {36.77}},
        {"the 120 line, then the rest", {{0, 1, 0}, {1, 0, 1}}, {96.77, 153.23}, {153.23, 0}, {36.77, 0}},
        {"the 50 line, the 120 line, the 140 line",
         {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
         {40.32, 96.78, 112.90},
         {209.68, 112.90, 0},
         {50.32, 27.10, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db->run("UPDATE stocks SET productStock=20 WHERE id IN (?, ?)", {batchA, batchB});
        db->run("UPDATE stocks SET productStock=10 WHERE id=?", {amoxilBatch});
        Json s = sale(Json::array({line(paracetamol, "B2", 1, 50, 10), line(amoxil, nullptr, 1, 120, 20),
                                   line(paracetamol, "A1", 1, 140, 30)}),
                      250, 250);
        s["discountAmount"] = 60;
        const int64_t id = asInt(Api::post("sales", s)["data"]["id"]);
        int64_t refunded = 0;
        for (size_t r = 0; r < c.returns.size(); ++r) {
            Json form = {{"sale_id", id}, {"return_date", "2026-03-11"}};
            const auto lines = db->query("SELECT id FROM sale_details WHERE sale_id=? ORDER BY id", {id});
            for (size_t i = 0; i < lines.size(); ++i) {
                form["sale_detail_id"].push_back(lines[i]["id"]);
                form["return_qty"].push_back(c.returns[r][i]);
                form["return_amount"].push_back(0);
            }
            const Json back = Api::post("sales-return", form)["data"];
            EXPECT_EQ(back["refund"], c.refunds[r]) << "return " << r;
            refunded += std::llround(num(back["refund"]) * 100);
            const Json after = *db->queryOne("SELECT totalAmount, paidAmount, discountAmount FROM sales WHERE id=?", {id});
            EXPECT_EQ(after["totalAmount"], c.keptTotals[r]) << "return " << r;
            EXPECT_EQ(after["discountAmount"], c.keptDiscounts[r]) << "return " << r;
            // What is kept is its lines less its discount, to the cent.
            const double keptLines = num(db->scalar("SELECT TOTAL(quantities * price) FROM sale_details WHERE sale_id=?", {id}));
            EXPECT_EQ(std::llround(keptLines * 100) - std::llround(num(after["discountAmount"]) * 100),
                      std::llround(num(after["totalAmount"]) * 100))
                << "return " << r;
            // And the kept sale plus what went back is the sale.
            EXPECT_EQ(std::llround(num(after["paidAmount"]) * 100) + refunded, 25000) << "return " << r;
        }
    }
}

// A line's own discount leaves with the units that come back, in the share
// the refund takes: the line kept is worth, by its price, quantity and
// discount, what the return left it, and the sums by medicine give each
// medicine what was kept of it (a line returned whole nothing, not minus its
// discount).
class LineDiscountReturnTest : public SalesReturnTest {
protected:
    // Paracetamol x `units` at 113.34 less 30, and one amoxicillin at 341.12.
    Json soldWithLineDiscount(double units, const std::string& day) {
        Json s = sale(Json::array({line(paracetamol, "B2", units, 113.34), line(amoxil, nullptr, 1, 341.12)}),
                      roundTo(113.34 * units - 30 + 341.12), roundTo(113.34 * units - 30 + 341.12));
        s["products"][0]["discount"] = 30;
        s["saleDate"] = day + "T09:30:00";
        return Api::post("sales", s)["data"];
    }
    Json giveBack(const Json& made, double units) {
        return Api::post("sales-return", Json{{"sale_id", made["id"]}, {"sale_detail_id", {made["details"][0]["id"]}},
                                              {"return_qty", {units}}, {"return_amount", {0}}})["data"];
    }
    double medicineSales(const std::string& day, int64_t product) {
        return num(db->scalar("SELECT sales FROM sale_day_medicines WHERE day = ? AND product_id = ?", {day, product}));
    }
};

TEST_F(LineDiscountReturnTest, a_lines_own_discount_leaves_with_its_returned_units) {
    struct Case {
        const char* name;
        double sold;
        std::vector<double> back; // the returns, one after the other
        double lastRefund, keptDiscount, keptValue;
    };
    const std::vector<Case> cases = {
        {"the only unit back", 1, {1}, 83.34, 0, 0},
        {"one of two back", 2, {1}, 98.34, 15, 98.34},
        {"one of two, then the other", 2, {1, 1}, 98.34, 0, 0},
        {"one of three back", 3, {1}, 103.34, 20, 206.68},
        {"one of three, then another", 3, {1, 1}, 103.34, 10, 103.34},
    };
    int day = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string when = "2026-03-" + std::to_string(day++);
        const Json made = soldWithLineDiscount(c.sold, when);
        Json back;
        for (const double units : c.back) back = giveBack(made, units);
        EXPECT_EQ(back["refund"], c.lastRefund);
        const Json kept = *db->queryOne("SELECT price, quantities, discount FROM sale_details WHERE id = ?",
                                        {made["details"][0]["id"]});
        EXPECT_DOUBLE_EQ(num(kept["discount"]), c.keptDiscount);
        EXPECT_DOUBLE_EQ(roundTo(num(kept["price"]) * num(kept["quantities"]) - num(kept["discount"])), c.keptValue);
        EXPECT_NEAR(medicineSales(when, paracetamol), c.keptValue, 1e-9);
        EXPECT_NEAR(medicineSales(when, amoxil), 341.12, 1e-9);
        db->run("UPDATE stocks SET productStock = 20 WHERE id = ?", {batchB});
        db->run("UPDATE stocks SET productStock = 10 WHERE id = ?", {amoxilBatch});
    }
    EXPECT_EQ(test::daySumsApartFromLines(*db), std::vector<Json>{});
}

// Lines an older program left with their whole discount after a return get,
// once, the discount of what they still hold; the sums move with them.
TEST_F(LineDiscountReturnTest, a_file_from_before_gives_its_returned_lines_the_discount_they_keep_once) {
    const Json part = soldWithLineDiscount(3, "2026-03-10");
    const Json whole = soldWithLineDiscount(1, "2026-03-11");
    const Json untouched = soldWithLineDiscount(2, "2026-03-12");
    giveBack(part, 1);
    giveBack(whole, 1);
    // The lines as an older program left them.
    db->run("UPDATE sale_details SET discount = 30 WHERE product_id = ?", {paracetamol});
    db->run("DELETE FROM app_kv WHERE k = 'sale_line_discounts_follow_returns'");
    ASSERT_NEAR(medicineSales("2026-03-11", paracetamol), -32.89, 0.005);

    OfflineDb::migrate(*db);
    const auto discountOf = [&](const Json& made) {
        return num(db->scalar("SELECT discount FROM sale_details WHERE id = ?", {made["details"][0]["id"]}));
    };
    EXPECT_DOUBLE_EQ(discountOf(part), 20);
    EXPECT_DOUBLE_EQ(discountOf(whole), 0);
    EXPECT_DOUBLE_EQ(discountOf(untouched), 30);
    EXPECT_NEAR(medicineSales("2026-03-10", paracetamol), 206.68, 1e-9);
    EXPECT_NEAR(medicineSales("2026-03-11", paracetamol), 0, 1e-9);
    EXPECT_NEAR(medicineSales("2026-03-11", amoxil), 341.12, 1e-9);
    EXPECT_EQ(test::daySumsApartFromLines(*db), std::vector<Json>{});

    // Opened again, the discounts kept are not cut a second time.
    OfflineDb::migrate(*db);
    EXPECT_DOUBLE_EQ(discountOf(part), 20);
    // And the rest of the line comes back for what it was left.
    EXPECT_EQ(giveBack(part, 2)["refund"], 206.68);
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
