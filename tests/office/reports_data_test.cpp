// The report catalogue over a small shop whose every figure is worked out by
// hand: the rows and totals of each report to the cent, which reports a user
// without "view_profit" sees, the expiry report's own period, and that the
// reports agree with each other (the totals are the sums of their rows; Profit
// & Loss, Sales by day, by cashier, by medicine, by category and by payment
// method give the same sales).
#include "desk/kit/kit_fixture.h"
#include "desk/selling/return_request.h"
#include "office/dashboard/dashboard_data.h"
#include "office/day_end_data.h"
#include "office/insights_data.h"
#include "office/parties_data.h"
#include "office/reports_data.h"
#include "office/sales_history_data.h"
#include "store/api.h"
#include "store/clock.h"
#include "store/helpers.h"
#include "store/offline_db.h"
#include "store/stock_queries.h"
#include "support/shop_builders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace tillora::test {
namespace {

// Gives the first total with this label. A missing label yields "(none)" instead of an empty
// string, so a comparison with an expected amount fails with a text that shows what went wrong.
QString totalOf(const ReportResult& r, const QString& label) {
    for (const auto& [l, t] : r.totals)
        if (l == label) return t;
    return QStringLiteral("(none)");
}
// Adds the raw row values without rounding, so a caller that compares the sum with a printed total
// has to format it first, as the totals test does with kes().
double sumOf(const ReportResult& r, const std::string& key) {
    double s = 0;
    for (const Json& row : r.rows) s += reportNumber(row, key);
    return s;
}
// Keeps the rows in the report's order, so comparing with a list checks the sorting as well as the
// content. A null or missing cell becomes a null QString, which Qt treats as equal to "".
QStringList column(const ReportResult& r, const std::string& key) {
    QStringList out;
    for (const Json& row : r.rows) out << (row.value(key, Json()).is_null() ? QString() : textOf(row[key]));
    return out;
}
QStringList labels(const ReportResult& r) {
    QStringList out;
    for (const ReportColumn& c : r.columns) out << c.label;
    return out;
}
// The reference points into r.rows, so the caller must keep the result in a variable for as long
// as it uses the row. The match is on the exact string value, and the first match wins.
const Json& rowNamed(const ReportResult& r, const std::string& key, const std::string& value) {
    for (const Json& row : r.rows)
        if (row.value(key, Json()) == Json(value)) return row;
    // Static, so there is something to refer to after the function returns. The failure is
    // recorded without stopping the test, and the checks that follow then read a null row.
    static const Json none;
    ADD_FAILURE() << "no row " << value;
    return none;
}

// March 2026 in a small pharmacy (the clock stands at 10 March):
// - Panadol (Painkillers) 100 at cost 5, Amoxil (Antibiotics) 50 at 20,
//   Cetrizine (no category) 30 at 3 never sold, Zinc 10 at cost 0;
// - S1 on 2 March 09:15: 4 Panadol at 10 and 1 Amoxil at 40, bill discount 8,
//   total 72, paid 100 cash (28 change); S2 on 2 March 14:40: 2 Panadol at 10
//   less 2, total 18 by M-Pesa; S3 on 5 March 11:05: 2 Amoxil at 40 on
//   credit, 30 cash, 50 owed; one sale on 27 February is outside;
// - expenses Rent 300 and 50 without a category; other income 100; a
//   stock-take shortage of 2 Panadol at 5 and a surplus of 1 Cetrizine at 3;
// - a delivery of 500 (200 paid); returns; debt payments in and out.
class ReportsDataTest : public KitTest {
protected:
    // The order matters: payment types, products and parties come first because the sales,
    // expenses and returns below use their ids, and s3 and purchase must exist before something is
    // returned against them.
    void SetUp() override {
        KitTest::SetUp();
        biz = signIn();
        cash = asInt(Api::post("payment-types", Json{{"name", "Cash"}})["data"]["id"]);
        mpesa = asInt(Api::post("payment-types", Json{{"name", "M-Pesa"}})["data"]["id"]);
        const int64_t pain = category("Painkillers");
        const int64_t anti = category("Antibiotics");
        // A batch reads number, quantity, expiry date, cost, selling price. The expiry dates are
        // spread on purpose over 20 March, 1 April and 1 May, with none for Cetrizine, so the
        // expiry report has an order to prove and a batch to leave out.
        panadol = addProduct("Panadol", {{"P1", 100, "2026-05-01", 5, 10}});
        amoxil = addProduct("Amoxil", {{"A1", 50, "2026-03-20", 20, 40}});
        addProduct("Cetrizine", {{"C1", 30, "", 3, 8}});
        addProduct("Zinc", {{"Z1", 10, "2026-04-01", 0, 5}});
        // The category goes straight into the product row. Cetrizine and Zinc are left without
        // one, and as neither is sold, the category report shows just the two named categories.
        db().run("UPDATE products SET category_id = ? WHERE id = ?", {pain, panadol});
        db().run("UPDATE products SET category_id = ? WHERE id = ?", {anti, amoxil});
        customer = addParty("Mama Njeri");
        supplier = addParty("Kenya Medical Supplies", "Supplier");

        // 4 x 10 + 1 x 40 = 80, less 8 on the bill = 72. The line profits are 20 and 20, so the
        // sale earns 40 - 8 = 32.
        s1 = sale("2026-03-02T09:15:00", {{panadol, "P1", 4, 10, 5, 0}, {amoxil, "A1", 1, 40, 20, 0}}, 8, 72,
                  {{cash, 100}}, 0);
        // Here the 2 is taken off the line and not off the bill: 2 x 10 - 2 = 18, with a profit of
        // 2 x 5 - 2 = 8. Together with S1 this makes 90 of sales and 40 of profit on 2 March.
        sale("2026-03-02T14:40:00", {{panadol, "P1", 2, 10, 5, 2}}, 0, 18, {{mpesa, 18}}, 0);
        // 80 less the 30 paid leaves 50 due, the one credit of the period. Its id is kept because
        // a return and the deleted cashier are hung on it later.
        s3 = sale("2026-03-05T11:05:00", {{amoxil, "A1", 2, 40, 20, 0}}, 0, 80, {{cash, 30}}, customer);
        // Two days before the period starts. It would add 10 to the March figures if the lower
        // bound slipped, and the dead stock test uses it for periods that reach into February.
        sale("2026-02-27T10:00:00", {{panadol, "P1", 1, 10, 5, 0}}, 0, 10, {{cash, 10}}, 0);

        const int64_t rent = asInt(Api::post("expense-categories", Json{{"categoryName", "Rent"}})["data"]["id"]);
        expense(300, rent, "2026-03-03T08:00:00");
        // An expense left without a category (by an older program).
        const int64_t water = expense(50, rent, "2026-03-04T08:00:00");
        // The expense is first posted with a category and then stripped of it in the database,
        // which gives the Profit & Loss its "Expense: Other" line.
        db().run("UPDATE expenses SET expense_category_id = NULL WHERE id = ?", {water});
        const int64_t fees = asInt(Api::post("income-categories", Json{{"categoryName", "Fees"}})["data"]["id"]);
        Api::post("incomes", Json{{"amount", 100}, {"incomeFor", "Consultation"}, {"income_category_id", fees},
                                  {"payment_type_id", cash}, {"incomeDate", "2026-03-06T08:00:00"}});
        // The two differences have opposite signs: -2 x 5 = -10 and +1 x 3 = 3. Stock losses nets
        // them to -7, while Profit & Loss counts the shortage of 10 alone.
        adjust("Panadol", "P1", -2, 5, "2026-03-06 12:00:00");
        adjust("Cetrizine", "C1", 1, 3, "2026-03-07 12:00:00");
        // 25 x 20 = 500 with 200 paid, so 300 is still owed to the supplier.
        purchase = addPurchase(supplier, {{amoxil, "A9", 25, 20}}, cash, 200, "2026-03-03T10:00:00");

        // The amounts all differ (40, 15, 60), so a total shows which returns went into it:
        // customer returns of 55 would mean that the one whose sale does not exist was counted.
        returnOf("sale_returns", "sale_return_details", s3, "SR-1", "2026-03-07 10:00:00", 40);
        returnOf("sale_returns", "sale_return_details", 99999, "SR-2", "2026-03-07 10:00:00", 15); // sale gone
        returnOf("purchase_returns", "purchase_return_details", purchase, "PR-1", "2026-03-08 10:00:00", 60);

        // Three rows in the same table, each with a positive amount: 20 from the customer, 100 to
        // the supplier and 5 without a party. The report has to tell money in from money out by
        // the party.
        collect(customer, 20, "2026-03-08 09:00:00");
        collect(supplier, 100, "2026-03-09 09:00:00");
        collect(0, 5, "2026-03-09 10:00:00");
    }

    // The discount is an amount for the whole line and not per unit, as the profit worked out in
    // sale() shows. The initialisers rely on the field order: quantity, price, cost, discount.
    struct Line {
        int64_t product;
        std::string batch;
        double q, price, cost, discount;
    };
    int64_t category(const std::string& name) {
        return asInt(Api::post("categories", Json{{"categoryName", name}})["data"]["id"]);
    }
    // A sale as the till posts it: each line's profit is its value less its cost.
    int64_t sale(const std::string& when, const std::vector<Line>& lines, double billDiscount, double total,
                 const std::vector<std::pair<int64_t, double>>& paid, int64_t party) {
        // Builds the lines first, then the payments, then the body, because the paid and due
        // amounts depend on the sum of the payments.
        Json products = Json::array();
        for (const Line& l : lines)
            products.push_back({{"product_id", l.product}, {"batch_no", l.batch}, {"quantities", l.q},
                                {"price", l.price}, {"purchase_price", l.cost}, {"discount", l.discount},
                                {"lossProfit", l.q * (l.price - l.cost) - l.discount}});
        Json pays = Json::array();
        // Sums what was handed over, which may be more than the bill; the payment lines in the
        // body keep these full amounts.
        double paidNow = 0;
        for (const auto& [type, amount] : paid) {
            pays.push_back({{"payment_type_id", type}, {"amount", amount}});
            paidNow += amount;
        }
        // Caps the paid amount at the bill, so the due amount cannot go below zero. For S1 the
        // payment line says 100 but paidAmount is 72 and dueAmount 0; the difference of 28 is what
        // the payment report must show as change.
        paidNow = std::min(paidNow, total);
        Json body = {{"products", products},     {"saleDate", when},      {"totalAmount", total},
                     {"paidAmount", paidNow},    {"dueAmount", total - paidNow}, {"discountAmount", billDiscount},
                     {"payment_types", pays}};
        // Party 0 stands for a sale without a customer. The key is then left out of the body
        // instead of being sent as 0.
        if (party) body["party_id"] = party;
        return asInt(Api::post("sales", body)["data"]["id"]);
    }
    // Paid in cash by default, so the cash payment type must have been created before the first
    // call. Returns the new id so that a test can alter the row afterwards.
    int64_t expense(double amount, int64_t categoryId, const std::string& when) {
        return asInt(Api::post("expenses", Json{{"amount", amount}, {"expanseFor", "x"}, {"payment_type_id", cash},
                                                {"expense_category_id", categoryId}, {"expenseDate", when}})["data"]["id"]);
    }
    // Records the count as 10 in the system against 10 + diff counted. The 10 is a fixed figure
    // and not the real stock, and the statement does not write to stocks: Cetrizine is still
    // valued at its 30 units afterwards.
    void adjust(const std::string& name, const std::string& batch, double diff, double cost, const std::string& when) {
        db().run("INSERT INTO stock_adjustments (business_id, product_name, batch_no, system_qty, counted_qty, "
                 "difference, unit_cost, reason, adjusted_by, adjust_date) VALUES (?, ?, ?, 10, ?, ?, ?, 'Count', "
                 "'Otieno', ?)",
                 {biz, name, batch, 10 + diff, diff, cost, when});
    }
    // Writes the head row and one detail row by hand, so a return can point at a sale that does
    // not exist. No refund is set, which is why the 40 returned on S3 takes nothing off the cash
    // in the payment report.
    void returnOf(const std::string& table, const std::string& lines, int64_t doc, const std::string& no,
                  const std::string& when, double amount) {
        // Both column names follow from the table name. Anything other than "sale_returns" is
        // taken as a purchase return, and the caller has to pass the detail table that belongs to
        // it.
        const std::string key = table == "sale_returns" ? "sale_id" : "purchase_id";
        const std::string parent = table == "sale_returns" ? "sale_return_id" : "purchase_return_id";
        db().run("INSERT INTO " + table + " (business_id, " + key + ", invoice_no, return_date) VALUES (?, ?, ?, ?)",
                 {biz, doc, no, when});
        // Must be read before the next insert, which would replace the id that the detail row
        // needs as its parent.
        const int64_t id = db().lastInsertId();
        db().run("INSERT INTO " + lines + " (business_id, " + parent + ", return_amount) VALUES (?, ?, ?)",
                 {biz, id, amount});
    }
    // Stores a payment with no sale_id, so it belongs to a party but to no sale. That keeps these
    // payments out of the payment method report, where cash stays at 130 although 20 and 5 came in
    // as cash. Party 0 is written as NULL and is listed as "Walk-in".
    void collect(int64_t party, double amount, const std::string& when) {
        db().run("INSERT INTO due_collects (business_id, party_id, user_id, invoiceNumber, payDueAmount, "
                 "payment_type_id, paymentDate) VALUES (?, ?, (SELECT id FROM users LIMIT 1), 'S-00003', ?, ?, ?)",
                 {biz, party ? Json(party) : Json(), amount, cash, when});
    }

    // Hands the period to the report exactly as given, without reportPeriod(). The expiry report
    // run this way therefore covers the dates passed in and not the next 90 days.
    ReportResult run(const QString& title, const DateRange& period, bool seeProfit = true) {
        const ReportEntry* e = reportNamed(title);
        EXPECT_TRUE(e) << title.toStdString();
        return e->run(db(), biz, period, seeProfit);
    }
    // Ends on the 10th, the day the clock stands at, and both end days belong to the period.
    static DateRange march() { return {QDate(2026, 3, 1), QDate(2026, 3, 10), QStringLiteral("This month")}; }

    // All stay 0 until SetUp fills them. The party ids share the meaning of 0 as "no party" with
    // sale() and collect().
    int64_t biz = 0, cash = 0, mpesa = 0, panadol = 0, amoxil = 0, customer = 0, supplier = 0, s1 = 0, s3 = 0,
            purchase = 0;
};

// The counts fit together: fourteen reports less the five hidden ones leave nine. Adding a report
// means changing the counts here, and the list of hidden titles too if it reveals profit or cost.
TEST_F(ReportsDataTest, staff_see_nine_reports_opening_on_sales_by_day_and_owners_fourteen_opening_on_profit_and_loss) {
    const auto staff = reportList(false);
    ASSERT_EQ(staff.size(), 9u);
    EXPECT_EQ(staff.front()->title, "Sales by day");
    for (const char* hidden : {"Profit & Loss", "Sales by cashier", "Stock valuation", "Dead stock", "Stock losses"})
        for (const ReportEntry* e : staff) EXPECT_NE(e->title, QLatin1String(hidden));
    const auto owner = reportList(true);
    ASSERT_EQ(owner.size(), 14u);
    EXPECT_EQ(owner.front()->title, "Profit & Loss");
    // Not ranged means that the figures do not depend on the chosen period, which also decides how
    // the export title is built.
    EXPECT_FALSE(reportNamed("Stock valuation")->ranged);
}

// Sales are 72 + 18 + 80 = 170. The cost is 6 Panadol x 5 + 3 Amoxil x 20 = 90, which leaves 80.
// Then 80 + 100 - 300 - 50 - 10 = -180.
TEST_F(ReportsDataTest, profit_and_loss_spreads_sales_cost_expenses_and_shortages_to_the_cent) {
    const ReportResult r = run("Profit & Loss", march());
    EXPECT_EQ(column(r, "line"), (QStringList{"Sales", "Cost of medicines sold", "Gross profit", "Other income",
                                              "Expense: Rent", "Expense: Other", "Stock losses (stock take)",
                                              "NET PROFIT"}));
    std::vector<double> amounts;
    for (const Json& row : r.rows) amounts.push_back(reportNumber(row, "amount"));
    // Costs, expenses and losses are held as positive amounts, and it is the line's name that says
    // they are taken off. The net profit carries its own sign. Whole numbers this small are exact
    // in a double, so plain equality will do.
    EXPECT_EQ(amounts, (std::vector<double>{170, 90, 80, 100, 300, 50, 10, -180}));
    EXPECT_EQ(totalOf(r, "Sales"), "KSh 170.00");
    // 80 / 170 = 0.4706, shown with one decimal.
    EXPECT_EQ(totalOf(r, "Gross margin"), "47.1%");
    EXPECT_EQ(totalOf(r, "Net profit"), "KSh -180.00");
    // The negative net profit shows in the amount column as it is.
    EXPECT_EQ(reportCellText(r.columns[1], r.rows.back()), "-180.00");

    // A period without sales: no margin, and no stock-loss line for surpluses alone.
    const ReportResult quiet = run("Profit & Loss", {QDate(2026, 3, 7), QDate(2026, 3, 7), "Custom"});
    // With no sales there is nothing to divide by, so a dash takes the place of a percentage. The
    // only stock take that day is the surplus of 3, which does not count as income either: the net
    // profit stays at zero.
    EXPECT_EQ(totalOf(quiet, "Gross margin"), QString::fromUtf8("\u2014"));
    EXPECT_FALSE(column(quiet, "line").contains("Stock losses (stock take)"));
    EXPECT_EQ(totalOf(quiet, "Net profit"), "KSh 0.00");
}

// 2 March has two receipts of 72 + 18 = 90, which beats the 80 of 5 March and makes it the best
// day. Days without sales get no row, so the period of ten days gives two.
TEST_F(ReportsDataTest, sales_by_day_and_by_cashier_count_receipts_credit_and_the_best_day) {
    const ReportResult days = run("Sales by day", march());
    EXPECT_EQ(column(days, "d"), (QStringList{"2026-03-02", "2026-03-05"}));
    EXPECT_EQ(reportNumber(days.rows[0], "total"), 90);
    EXPECT_EQ(reportNumber(days.rows[0], "n"), 2);
    // 50 is what S3 left unpaid, 80 less 30.
    EXPECT_EQ(reportNumber(days.rows[1], "credit"), 50);
    EXPECT_EQ(reportNumber(days.rows[0], "profit"), 40);
    EXPECT_EQ(totalOf(days, "Best day"), "02 Mar 2026");
    EXPECT_EQ(totalOf(days, "Receipts"), "3");
    EXPECT_TRUE(labels(days).contains("Profit"));
    // Without the right to see profit the column itself is gone, not merely emptied.
    EXPECT_FALSE(labels(run("Sales by day", march(), false)).contains("Profit"));

    // No user has this id, so the sale must still be listed, under "Unknown". If it were dropped,
    // the cashier report would fall 80 short of the period's sales.
    db().run("UPDATE sales SET user_id = 4242 WHERE id = ?", {s3}); // a cashier since deleted
    const ReportResult cashiers = run("Sales by cashier", march());
    EXPECT_EQ(column(cashiers, "name"), (QStringList{"Otieno", "Unknown"}));
    EXPECT_EQ(reportNumber(cashiers.rows[0], "total"), 90);
    EXPECT_EQ(reportNumber(cashiers.rows[1], "credit"), 50);
}

// Each line bears the bill discount in proportion to its value. Panadol: 40 - 4 from S1 and 18
// from S2 make 54 of sales, and 20 - 4 + 8 = 24 of profit. Amoxil: 40 - 4 + 80 = 116 of sales, and
// 20 - 4 + 40 = 56 of profit. 54 + 116 is again 170.
TEST_F(ReportsDataTest, sales_by_medicine_and_category_carry_the_bill_discount_so_they_match_profit_and_loss) {
    const ReportResult r = run("Sales by medicine", march());
    EXPECT_EQ(column(r, "name"), (QStringList{"Amoxil", "Panadol"}));
    const Json& amox = rowNamed(r, "name", "Amoxil");
    const Json& pan = rowNamed(r, "name", "Panadol");
    // S1's discount of 8 falls half on each of its two lines of 40.
    EXPECT_NEAR(reportNumber(pan, "sales"), 54, 1e-9);
    // Compared with a small tolerance, since sharing out the discount involves a division that
    // need not come out exact in a double.
    EXPECT_NEAR(reportNumber(pan, "profit"), 24, 1e-9);
    EXPECT_NEAR(reportNumber(pan, "cost"), 30, 1e-9);
    EXPECT_NEAR(reportNumber(amox, "sales"), 116, 1e-9);
    EXPECT_NEAR(reportNumber(amox, "profit"), 56, 1e-9);
    EXPECT_EQ(reportNumber(pan, "q"), 6);
    EXPECT_EQ(totalOf(r, "Medicines sold"), "2");
    EXPECT_EQ(totalOf(r, "Sales"), "KSh 170.00");
    EXPECT_TRUE(r.note.isEmpty());
    const ReportColumn& margin = r.columns.back();
    EXPECT_EQ(margin.label, "Margin");
    EXPECT_EQ(reportCellText(margin, pan), "44%");
    // The export carries the unrounded fraction, 0.444..., while the screen and the print show it
    // rounded to a whole percent.
    EXPECT_NEAR(reportExportValue(margin, pan).get<double>(), 24.0 / 54.0, 1e-12);
    EXPECT_EQ(reportPrintText(margin, pan), "44%");
    // Cost, Profit and Margin all go for such a user. Leaving just one of them beside the sales
    // would be enough to work out the others.
    EXPECT_EQ(labels(run("Sales by medicine", march(), false)), (QStringList{"Medicine", "Qty", "Sales"}));

    // Each category has one sold medicine, so the figures repeat those by medicine: Antibiotics is
    // Amoxil's 116 and Painkillers Panadol's 54.
    const ReportResult cats = run("Sales by category", march());
    EXPECT_EQ(column(cats, "name"), (QStringList{"Antibiotics", "Painkillers"}));
    EXPECT_NEAR(reportNumber(cats.rows[0], "sales"), 116, 1e-9);
    EXPECT_EQ(totalOf(cats, "Sales"), "KSh 170.00");

    // A medicine deleted since: its sales leave the list, and the report says how much is missing.
    db().run("DELETE FROM products WHERE id = ?", {amoxil});
    // The 170 in the note comes from the sales themselves and still holds Amoxil's 116, which no
    // row can show any more. The note is what explains the gap between the two.
    const ReportResult gone = run("Sales by medicine", march());
    EXPECT_EQ(column(gone, "name"), QStringList{"Panadol"});
    EXPECT_TRUE(gone.note.startsWith("KSh 116.00 of the period's sales (KSh 170.00)")) << gone.note.toStdString();
}

// Sold at 3 with a cost of 5, the unit loses 2, and -2 / 3 is -66.7%, rounded to -67%. The day has
// no other sale that could mix into the figure.
TEST_F(ReportsDataTest, a_medicine_sold_below_cost_shows_a_negative_margin) {
    sale("2026-03-09T10:00:00", {{panadol, "P1", 1, 3, 5, 0}}, 0, 3, {{cash, 3}}, 0);
    const ReportResult r = run("Sales by medicine", {QDate(2026, 3, 9), QDate(2026, 3, 9), "Custom"});
    // Stops the test here if the row is missing, because the next check indexes into the rows.
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(reportCellText(r.columns.back(), r.rows[0]), "-67%");
}

// Cash holds what was handed over, 100 + 30 = 130, and M-Pesa 18. With the 50 on credit that makes
// 198, and the change row of -28 brings it back to the 170 sold.
TEST_F(ReportsDataTest, payment_methods_name_the_change_given_so_the_rows_add_up_to_the_sales) {
    const ReportResult r = run("Sales by payment method", march());
    EXPECT_EQ(column(r, "name"), (QStringList{"Cash", "M-Pesa", "Still on credit", "Change given and refunds"}));
    EXPECT_EQ(reportNumber(r.rows[0], "total"), 130);
    EXPECT_EQ(reportNumber(r.rows[0], "n"), 2);
    EXPECT_EQ(reportNumber(r.rows[2], "total"), 50);
    // The credit row counts no receipts. S3 already counts under Cash, for its 30.
    EXPECT_EQ(reportCellText(r.columns[1], r.rows[2]), "0");
    EXPECT_EQ(reportNumber(r.rows[3], "total"), -28);
    // 130 + 18: the total adds up the payment methods before the change is taken off, so it is not
    // the sum of all rows.
    EXPECT_EQ(totalOf(r, "Collected"), "KSh 148.00");
    EXPECT_EQ(totalOf(r, "On credit"), "KSh 50.00");
    EXPECT_EQ(sumOf(r, "total"), 170);

    // Every sale paid in full: no credit row, and the credit total reads 0.
    const ReportResult paid = run("Sales by payment method", {QDate(2026, 3, 2), QDate(2026, 3, 2), "Custom"});
    // On 2 March nothing is owed, so the row disappears instead of showing a zero, while the total
    // remains with KSh 0.00.
    EXPECT_FALSE(column(paid, "name").contains("Still on credit"));
    EXPECT_EQ(totalOf(paid, "On credit"), "KSh 0.00");
}

// Two sales fall in the hour from 09:00, at 09:15 and 09:50, and one each in the hours from 11:00
// and 14:00. Hours without sales get no row.
TEST_F(ReportsDataTest, busy_hours_group_by_the_hour_of_the_sale_date_with_bars_against_the_busiest) {
    sale("2026-03-09T09:50:00", {{panadol, "P1", 1, 10, 5, 0}}, 0, 10, {{cash, 10}}, 0);
    const ReportResult r = run("Busy hours", march());
    EXPECT_EQ(column(r, "h"), (QStringList{"09", "11", "14"}));
    EXPECT_EQ(reportNumber(r.rows[0], "share"), 1.0);
    // The bar compares receipts and not money: 1 of 2 gives 0.5, whereas by amount it would be 80
    // against 82.
    EXPECT_EQ(reportNumber(r.rows[1], "share"), 0.5);
    EXPECT_EQ(reportCellText(r.columns[0], r.rows[0]), QString::fromUtf8("09:00 \u2013 09:59"));
    // The export gives the start of the hour alone, while the screen shows the whole span.
    EXPECT_EQ(reportExportValue(r.columns[0], r.rows[0]), Json("09:00"));
    EXPECT_TRUE(r.totals.empty());
}

// Three reports that each read their own dates. The purchase is of 3 March, the returns of 7 and 8
// March, and the debt payments of 8 and 9 March, all inside the period.
TEST_F(ReportsDataTest, purchases_returns_and_debt_collections_of_the_period) {
    const ReportResult buys = run("Purchases by supplier", march());
    ASSERT_EQ(buys.rows.size(), 1u);
    EXPECT_EQ(column(buys, "name"), QStringList{"Kenya Medical Supplies"});
    EXPECT_EQ(totalOf(buys, "Bought"), "KSh 500.00");
    EXPECT_EQ(totalOf(buys, "Still owed"), "KSh 300.00");

    const ReportResult back = run("Returns", march());
    EXPECT_EQ(column(back, "kind"), (QStringList{"To supplier", "Customer"})); // newest first; SR-2's sale is gone
    EXPECT_EQ(totalOf(back, "Customer returns"), "KSh 40.00");
    EXPECT_EQ(totalOf(back, "To suppliers"), "KSh 60.00");

    const ReportResult debts = run("Debt collections", march());
    // Newest first: the payment without a party on the 9th at 10:00, the supplier's at 09:00, then
    // the customer's on the 8th. The row numbers below rest on this order.
    ASSERT_EQ(debts.rows.size(), 3u);
    EXPECT_EQ(reportCellText(debts.columns[1], debts.rows[0]), "Walk-in");
    EXPECT_EQ(reportCellText(debts.columns[2], debts.rows[0]), "Received");
    EXPECT_EQ(reportCellText(debts.columns[2], debts.rows[1]), "Paid out");
    // 20 from the customer and 5 from the walk-in. The 100 to the supplier is kept apart and not
    // taken off.
    EXPECT_EQ(totalOf(debts, "Received"), "KSh 25.00");
    EXPECT_EQ(totalOf(debts, "Paid to suppliers"), "KSh 100.00");
}

TEST_F(ReportsDataTest, stock_reports_value_what_is_on_hand_what_expires_and_what_did_not_sell) {
    const ReportResult value = run("Stock valuation", march());
    const Json& cet = rowNamed(value, "name", "Cetrizine");
    // 30 units at a cost of 3 make 90, and at the selling price of 8 they make 240.
    EXPECT_EQ(reportNumber(cet, "cost"), 90);
    EXPECT_EQ(reportNumber(cet, "retail"), 240);

    const ReportResult dead = run("Dead stock", march());
    // Being unsold is not enough to be listed: the stock must also have money in it, and Zinc's 10
    // units at cost 0 tie up none.
    EXPECT_EQ(column(dead, "name"), QStringList{"Cetrizine"}); // Zinc costs nothing; the others sold
    EXPECT_EQ(reportCellText(dead.columns[2], dead.rows[0]), ""); // no expiry date set
    EXPECT_EQ(totalOf(dead, "Money tied up"), "KSh 90.00");
    // Over a period when nothing sold, the medicines sold in March are dead stock too.
    EXPECT_EQ(run("Dead stock", {QDate(2026, 1, 1), QDate(2026, 1, 31), "Custom"}).rows.size(), 3u);
    // A period read as whole months and days around them: a sale on either
    // side of a month's edge counts, one outside the period does not.
    const struct {
        // The expected names stand in alphabetical order, because the loop sorts the report's
        // names before it compares them.
        QDate from, to;
        QStringList dead;
    } periods[] = {
        {{2026, 2, 25}, {2026, 3, 31}, {"Cetrizine"}},            // days, then March whole
        {{2026, 2, 1}, {2026, 3, 2}, {"Cetrizine"}},              // February whole, then days to the 2nd
        {{2026, 3, 3}, {2026, 4, 30}, {"Cetrizine", "Panadol"}},  // Panadol sold only on the 2nd
        {{2026, 3, 3}, {2026, 3, 4}, {"Amoxil", "Cetrizine", "Panadol"}},
    };
    // Amoxil was sold on 2 and 5 March, Panadol on 27 February and 2 March. For the period ending
    // on 2 March, Amoxil is missing from the list only because sales on the last day count too.
    for (const auto& p : periods) {
        QStringList names = column(run("Dead stock", {p.from, p.to, "Custom"}), "name");
        names.sort();
        EXPECT_EQ(names, p.dead) << p.from.toString(Qt::ISODate).toStdString() << " to "
                                 << p.to.toString(Qt::ISODate).toStdString();
    }

    // Lists shortages and surpluses alike, unlike the line in Profit & Loss: -10 and +3 net to -7.
    const ReportResult losses = run("Stock losses", march());
    EXPECT_EQ(column(losses, "name"), (QStringList{"Cetrizine", "Panadol"}));
    EXPECT_EQ(totalOf(losses, "Net value"), "KSh -7.00");
}

// 90 days from 10 March is 8 June: 21 days to the end of March, 30 in April, 31 in May and 8 more.
// Stock that expires can be acted on before the date, so a period that ends today would be of
// little use.
TEST_F(ReportsDataTest, the_expiry_report_over_this_month_looks_ninety_days_ahead_and_says_so) {
    const ReportEntry& e = *reportNamed("Expiry report");
    const DateRange chosen = DateRange::preset("This month", QDate(2026, 3, 10));
    // The replaced period has to be the one used for both the title and the rows; passing the
    // chosen one to either would make the heading disagree with the list.
    const DateRange period = reportPeriod(e, chosen, QDate(2026, 3, 10));
    EXPECT_EQ(period.label, "Next 90 days");
    EXPECT_EQ(period.to, QDate(2026, 6, 8));
    EXPECT_EQ(reportExportTitle(e, period), QString::fromUtf8("Expiry report Next 90 days, 10 Mar \u2013 8 Jun 2026"));
    const ReportResult ahead = e.run(db(), biz, period, true);
    // Ordered by expiry date: 20 March, 1 April, 1 May. Cetrizine has no expiry date and is left
    // out.
    EXPECT_EQ(column(ahead, "name"), (QStringList{"Amoxil", "Zinc", "Panadol"}));
    EXPECT_EQ(totalOf(ahead, "Batches"), "3");
    // A custom range over the same month lists exactly that month.
    const DateRange custom{QDate(2026, 3, 1), QDate(2026, 3, 31), "Custom"};
    // Custom dates are kept as they are, even though they start in the same month as the preset
    // that was replaced above.
    EXPECT_EQ(reportPeriod(e, custom, QDate(2026, 3, 10)).label, "Custom");
    EXPECT_EQ(column(e.run(db(), biz, custom, true), "name"), QStringList{"Amoxil"});
    // Not ranged: the export title is the title and one blank.
    EXPECT_EQ(reportExportTitle(*reportNamed("Stock valuation"), chosen), "Stock valuation ");
}

// A range given back to front is read as the same days in the right order instead of as an empty
// period, and a range from a day to itself covers that whole day.
TEST_F(ReportsDataTest, reversed_and_one_day_ranges_and_sales_without_a_date) {
    const DateRange reversed{QDate(2026, 3, 10), QDate(2026, 3, 1), "Custom"};
    EXPECT_EQ(totalOf(run("Sales by day", reversed), "Sales"), "KSh 170.00");
    EXPECT_EQ(totalOf(run("Sales by day", {QDate(2026, 3, 5), QDate(2026, 3, 5), "Custom"}), "Sales"), "KSh 80.00");

    // A sale an older program left without a date takes the time it was recorded.
    db().run("UPDATE sales SET saleDate = '' WHERE id = ?", {s1});
    db().run("UPDATE sales SET created_at = '2026-03-04 16:20:00' WHERE id = ?", {s1});
    OfflineDb::migrate(db());
    const ReportResult days = run("Sales by day", march());
    // S1 moves from 2 March at 09:15 to 4 March at 16:20. S2 still holds 2 March, so that day
    // stays, while the hour 09 goes and 16 appears.
    EXPECT_EQ(column(days, "d"), (QStringList{"2026-03-02", "2026-03-04", "2026-03-05"}));
    EXPECT_EQ(column(run("Busy hours", march()), "h"), (QStringList{"11", "14", "16"}));
}

// Every report's totals are the sums of its rows, and the reports that count
// the period's sales agree on them.
TEST_F(ReportsDataTest, every_total_is_the_sum_of_its_rows_and_the_sales_reports_agree) {
    // Ties the label of a printed total to the row field it should be the sum of. One report may
    // appear more than once, with a different total each time.
    struct Sum {
        const char* report;
        const char* total;
        const char* key;
    };
    const Sum sums[] = {
        {"Sales by day", "Sales", "total"},         {"Sales by medicine", "Sales", "sales"},
        {"Sales by category", "Sales", "sales"},    {"Sales by cashier", "Sales", "total"},
        {"Purchases by supplier", "Bought", "total"}, {"Purchases by supplier", "Still owed", "due"},
        {"Stock valuation", "At cost", "cost"},     {"Stock valuation", "At selling price", "retail"},
        {"Expiry report", "Value at risk", "cost"}, {"Dead stock", "Money tied up", "cost"},
        {"Stock losses", "Net value", "value"},
    };
    for (const Sum& s : sums) {
        const ReportResult r = run(s.report, march());
        // Compared as formatted money, so tiny differences from adding doubles do not matter but a
        // cent does.
        EXPECT_EQ(totalOf(r, s.total), kes(sumOf(r, s.key))) << s.report << " " << s.total;
    }
    const ReportResult pl = run("Profit & Loss", march());
    const QString sales = totalOf(pl, "Sales");
    // Every one of these is held against the Profit & Loss figure and not against a fixed number,
    // so the reports must agree even if the shop above is changed.
    for (const char* report : {"Sales by day", "Sales by medicine", "Sales by category", "Sales by cashier"})
        EXPECT_EQ(totalOf(run(report, march()), "Sales"), sales) << report;
    // The payment report has no total called "Sales". Its rows, with credit added and change taken
    // off, have to come to the same figure.
    EXPECT_EQ(kes(sumOf(run("Sales by payment method", march()), "total")), sales);
    // Profit: P&L's gross profit, by day and by medicine.
    EXPECT_EQ(kes(sumOf(run("Sales by day", march()), "profit")), kes(reportNumber(pl.rows[2], "amount")));
    EXPECT_NEAR(sumOf(run("Sales by medicine", march()), "profit"), reportNumber(pl.rows[2], "amount"), 1e-9);
    // P&L's net profit is its own lines added up.
    double net = 0;
    // Starts at the gross profit in row 2, since sales and cost are already in it, and stops
    // before the last row, which is the net profit itself. Rows 2 and 3 (gross profit, other
    // income) are added and the rest taken off: 80 + 100 - 300 - 50 - 10 = -180.
    for (size_t i = 2; i + 1 < pl.rows.size(); ++i)
        net += (i == 2 || i == 3 ? 1 : -1) * reportNumber(pl.rows[i], "amount");
    EXPECT_EQ(kes(net), totalOf(pl, "Net profit"));
}

// Money made through the program's own roads: sales in the shape the till
// posts them (the payment lines hold what was kept, the change apart), debt
// payments as Debts & Payments records them and returns by the customer
// return form. Amoxil sells at 100 and costs 40.
class MoneyInTest : public KitTest {
protected:
    // One medicine with a profit of 60 a unit keeps the figures easy to follow. There is no other
    // stock, sale or expense, so each test owns all the money it finds.
    void SetUp() override {
        KitTest::SetUp();
        biz = signIn();
        cash = asInt(Api::post("payment-types", Json{{"name", "Cash"}})["data"]["id"]);
        mpesa = asInt(Api::post("payment-types", Json{{"name", "M-Pesa"}})["data"]["id"]);
        amoxil = addProduct("Amoxil 500", {{"A1", 100, "2028-01-31", 40, 100}});
        wanjiru = addParty("Wanjiru Kamau");
    }
    // Unlike sale() in the class above, the payment lines must already be without the change. 3
    // units paid with 500 are passed as 300 kept and 200 change, and the due amount is the bill
    // less what was kept.
    int64_t sell(double units, double billDiscount, const std::vector<std::pair<int64_t, double>>& kept, double change,
                 int64_t party, const std::string& when) {
        const double total = units * 100 - billDiscount;
        double paid = 0;
        Json pays = Json::array();
        for (const auto& [type, amount] : kept) {
            pays.push_back({{"payment_type_id", type}, {"amount", amount}});
            paid += amount;
        }
        // The line's profit is before the bill discount, which goes into the body on its own. 10
        // units with 100 off send 600 here, and the sale as a whole earns 500.
        Json body = {{"products", Json::array({{{"product_id", amoxil}, {"batch_no", "A1"}, {"quantities", units},
                                                {"price", 100}, {"purchase_price", 40}, {"discount", 0},
                                                {"lossProfit", units * 60}}})},
                     {"saleDate", when}, {"totalAmount", total}, {"paidAmount", paid}, {"dueAmount", total - paid},
                     {"discountAmount", billDiscount}, {"change_amount", change}, {"payment_types", pays}};
        if (party) body["party_id"] = party;
        return asInt(Api::post("sales", body)["data"]["id"]);
    }
    // The setup is loaded anew on each call, so that a second payment is planned on what the first
    // one left owing. The amount is text, as it would be typed.
    void pay(int64_t party, int64_t type, const QString& amount, const QDateTime& when) {
        const PaymentSetup setup = loadPaymentSetup(db(), biz, Json{{"id", party}, {"name", "x"}, {"type", "Retailer"}});
        recordPaymentPieces(setup, type, planPayment(setup, amount), when);
    }
    // Looks up a single detail line, which is enough because sell() gives every sale exactly one.
    // The units are text, and the return is dated by the caller.
    void giveBack(int64_t saleId, const QString& units, const QDateTime& when) {
        const int64_t line = asInt(db().scalar("SELECT id FROM sale_details WHERE sale_id = ?", {saleId}));
        Api::form("sales-return", buildSaleReturn(db(), biz, saleId, {{line, units}}, when).fields);
    }
    ReportResult run(const QString& title, const DateRange& period) {
        return reportNamed(title)->run(db(), biz, period, true);
    }

    int64_t biz = 0, cash = 0, mpesa = 0, amoxil = 0, wanjiru = 0;
};

// 9 March: a cash sale of 300 paid with 500 (200 change), an M-Pesa sale of
// 200 and a credit sale of 500 to a customer. 10 March: the customer pays 300
// in cash and 200 by M-Pesa, and one unit of the cash sale comes back (100
// handed back from the drawer). The methods hold all the money, and agree
// with Debt collections and the day ends of both days.
TEST_F(MoneyInTest, payment_methods_hold_debts_paid_later_and_refunds_and_agree_with_the_day_end_and_debt_collections) {
    // The bills are 300, 200 and 500, together 1000. The refund of 100 brings the sales down to
    // 900, which is the figure all the reports below must reach.
    const int64_t cashSale = sell(3, 0, {{cash, 300}}, 200, 0, "2026-03-09T09:00:00");
    sell(2, 0, {{mpesa, 200}}, 0, 0, "2026-03-09T10:00:00");
    sell(5, 0, {}, 0, wanjiru, "2026-03-09T11:00:00");
    pay(wanjiru, cash, "300", QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    pay(wanjiru, mpesa, "200", QDateTime(QDate(2026, 3, 10), QTime(9, 5)));
    giveBack(cashSale, "1", QDateTime(QDate(2026, 3, 10), QTime(10, 0)));

    const DateRange both{QDate(2026, 3, 9), QDate(2026, 3, 10), "Custom"};
    const ReportResult r = run("Sales by payment method", both);
    EXPECT_EQ(column(r, "name"), (QStringList{"Cash", "M-Pesa"})); // nothing owed, nothing unplaced
    EXPECT_EQ(reportNumber(rowNamed(r, "name", "Cash"), "total"), 500); // 300 + 300 - 100
    // Receipts and not payments: the cash sale and the credit sale that was partly settled in
    // cash. The refund adds none.
    EXPECT_EQ(reportNumber(rowNamed(r, "name", "Cash"), "n"), 2);
    EXPECT_EQ(reportNumber(rowNamed(r, "name", "M-Pesa"), "total"), 400);
    EXPECT_EQ(reportNumber(rowNamed(r, "name", "M-Pesa"), "n"), 2);
    EXPECT_EQ(totalOf(r, "Collected"), "KSh 900.00");
    EXPECT_EQ(totalOf(r, "On credit"), "KSh 0.00");
    EXPECT_EQ(totalOf(run("Sales by day", both), "Sales"), "KSh 900.00");

    // What came in, by the day ends and the debt collections.
    const ReportResult debts = run("Debt collections", both);
    // Adds the payments up by method. Asking the map for a method with no payment gives 0, so the
    // comparisons below need no special case.
    std::map<std::string, double> debtBy;
    for (const Json& row : debts.rows) debtBy[asText(row["method"])] += reportNumber(row, "amount");
    EXPECT_EQ(totalOf(debts, "Received"), "KSh 500.00");
    double tillCash = 0, tillMpesa = 0, tillOther = 0, collected = 0, cashDebts = 0, refunds = 0;
    // The day ends count money on the day it moves, and the payment report counts it under the day
    // of the sale. Only over both days together can the two be compared.
    for (const QDate& day : {QDate(2026, 3, 9), QDate(2026, 3, 10)}) {
        const DayFigures f = loadDayFigures(db(), biz, day);
        tillCash += f.cash();
        tillMpesa += f.mpesa();
        tillOther += f.other();
        collected += f.debtsCollected;
        cashDebts += f.drawer.debts;
        refunds += f.drawer.refunds;
    }
    EXPECT_EQ(cashDebts, debtBy["Cash"]);
    // 300 at the till + 300 of debts - 100 refunded = 500. Debts and refunds are added by hand
    // because the till figure holds neither.
    EXPECT_EQ(reportNumber(rowNamed(r, "name", "Cash"), "total"), tillCash + cashDebts - refunds);
    EXPECT_EQ(reportNumber(rowNamed(r, "name", "M-Pesa"), "total"), tillMpesa + debtBy["M-Pesa"]);
    // The same check over all methods: 300 + 200 + 0 + 500 - 100 = 900. The other methods are
    // included so that money put under a wrong one would show.
    EXPECT_EQ(sumOf(r, "total"), tillCash + tillMpesa + tillOther + collected - refunds);

    // A debt paid later counts with the sale it pays: 9 March alone shows
    // the same methods, with nothing left owed.
    const ReportResult ninth = run("Sales by payment method", {QDate(2026, 3, 9), QDate(2026, 3, 9), "Custom"});
    EXPECT_EQ(column(ninth, "name"), (QStringList{"Cash", "M-Pesa"}));
    // The refund of 10 March follows its sale as well: 300 - 100 + 200 + 500 = 900.
    EXPECT_EQ(totalOf(ninth, "Collected"), "KSh 900.00");
}

// A sale returned whole shows no profit, not minus its bill discount; a part
// return leaves the profit of what was kept. Every figure of profit agrees.
TEST_F(MoneyInTest, returned_goods_take_their_share_of_the_bill_discount_so_every_profit_figure_agrees) {
    // 10 with a bill discount of 100 (profit 500), all back; 6 with 60 off
    // (profit 300), 3 back: 180 of line profit less 30 of discount stays.
    const int64_t whole = sell(10, 100, {{cash, 900}}, 0, 0, "2026-03-10T08:00:00");
    const int64_t part = sell(6, 60, {{cash, 540}}, 0, 0, "2026-03-10T08:30:00");
    giveBack(whole, "10", QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    giveBack(part, "3", QDateTime(QDate(2026, 3, 10), QTime(9, 10)));
    // Checked in the stored sale first, before the reports: if these two fail, the return went
    // wrong and not the reading of it.
    EXPECT_EQ(db().scalar("SELECT lossProfit FROM sales WHERE id = ?", {whole}), 0.0);
    EXPECT_EQ(db().scalar("SELECT lossProfit FROM sales WHERE id = ?", {part}), 150.0);

    const DateRange today{QDate(2026, 3, 10), QDate(2026, 3, 10), "Custom"};
    const ReportResult pl = run("Profit & Loss", today);
    const DashboardData board = loadDashboard(*state().session());
    SalesQuery history;
    history.range = today;
    const Json summary = Api::get("summary?date=2026-03-10")["data"];
    const Json lossProfit = Api::get("loss-profit-report");
    // All places must show 0 + 150. They cover different spans (a day, the month, 30 days), and
    // they can be compared because the shop has no sales besides these two.
    const std::vector<std::pair<const char*, double>> places = {
        {"Profit & Loss, gross profit", reportNumber(pl.rows[2], "amount")},
        {"Sales by day", sumOf(run("Sales by day", today), "profit")},
        {"Sales by medicine", sumOf(run("Sales by medicine", today), "profit")},
        {"Day end", loadDayFigures(db(), biz, QDate(2026, 3, 10)).profit},
        {"Dashboard, today", board.figure("profit")},
        {"Dashboard, this month", board.figure("monthProfit")},
        {"Insights", loadInsights(db(), biz, 30, Clock::now()).profit},
        {"Sales history", loadSales(db(), biz, history).profit},
        {"Store day summary", num(summary["profit"])},
        {"Store profit and loss", num(lossProfit["total_profit"]) + num(lossProfit["total_loss"])},
    };
    for (const auto& [place, profit] : places) EXPECT_NEAR(profit, 150, 1e-9) << place;
    // Checked by itself, since the list adds profit and loss together and a loss offset by too
    // high a profit would pass there.
    EXPECT_EQ(num(lossProfit["total_loss"]), 0); // the sale returned whole is no loss
}

// The sales reports read the sales' day sums; each must give, to the cent,
// the figures the sale lines give (the reports' own queries before the sums,
// kept here as the reference) over periods of whole months, of days, and of
// both, after returns, an edit, a delete, a debt payment and a sale whose day
// is of another shape.
class ReportsFromSumsTest : public ReportsDataTest {
protected:
    // Adds sales on and around the edges of months, then changes some of them in the ways that day
    // sums must follow. The class above has already put in its March figures.
    void SetUp() override {
        ReportsDataTest::SetUp();
        // In the last hour of January, so that a wrong month edge would move it into February.
        sale("2026-01-31T23:10:00", {{panadol, "P1", 3, 10, 5, 0}}, 0, 30, {{mpesa, 30}}, 0);
        // 2 x 10 + 40 - 5 = 55 with 30 paid, so 25 is due. It is dated on the last day of
        // February, while its return and its debt payment fall in March.
        const int64_t late = sale("2026-02-28T20:00:00", {{panadol, "P1", 2, 10, 5, 0}, {amoxil, "A1", 1, 40, 20, 0}},
                                  5, 55, {{cash, 30}}, customer);
        // Posted with a proper date and then given one that no calendar has, with a blank in place
        // of the T and no seconds. As text it still sorts between the days of February and those
        // of March.
        const int64_t odd = sale("2026-02-14T10:00:00", {{amoxil, "A1", 1, 40, 20, 3}}, 0, 37, {{cash, 37}}, 0);
        db().run("UPDATE sales SET saleDate = '2026-02-30 10:00' WHERE id = ?", {odd});
        const int64_t edited = sale("2026-04-01T09:00:00", {{panadol, "P1", 1, 10, 5, 0}}, 0, 10, {{cash, 10}}, 0);
        Json lines = Json::array({Json{{"product_id", amoxil}, {"batch_no", "A1"}, {"quantities", 2}, {"price", 40},
                                       {"purchase_price", 20}, {"discount", 0}, {"lossProfit", 40}}});
        // The edit changes everything at once: the day, the hour, the medicine, the amount and the
        // payment method. Sums that added the new sale without taking the old one off would still
        // show 10 in cash on 1 April.
        Api::put("sales/" + QString::number(edited),
                 Json{{"products", lines}, {"saleDate", "2026-04-02T16:30:00"}, {"totalAmount", 80}, {"paidAmount", 80},
                      {"dueAmount", 0}, {"discountAmount", 0},
                      {"payment_types", Json::array({Json{{"payment_type_id", mpesa}, {"amount", 80}}})}});
        // Posted and deleted again, so it must leave no trace in the figures of 15 March.
        const int64_t gone = sale("2026-03-15T12:00:00", {{panadol, "P1", 1, 10, 5, 0}}, 0, 10, {{cash, 10}}, 0);
        Api::del("sales/" + QString::number(gone));
        // One Panadol of the late sale comes back; its customer pays 5 of the rest by M-Pesa.
        Json ids = Json::array(), qtys = Json::array(), amounts = Json::array(), profits = Json::array();
        // The return is sent as parallel lists with one entry for each line of the sale, in the
        // same order. Lines that stay are sent too, with a quantity and an amount of 0.
        for (const Json& l : db().query("SELECT id, product_id, lossProfit FROM sale_details WHERE sale_id = ? ORDER BY id",
                                        {late})) {
            const bool back = asInt(l["product_id"]) == panadol;
            ids.push_back(l["id"]);
            qtys.push_back(back ? 1 : 0);
            amounts.push_back(back ? 10 : 0);
            // One of the two Panadol comes back, so half of the line's profit stays: 10 becomes 5.
            // The Amoxil line keeps its 20.
            profits.push_back(back ? reportNumber(l, "lossProfit") / 2 : reportNumber(l, "lossProfit"));
        }
        // The totals are those after the return: 55 - 10 = 45, of which 30 is paid and 15 still
        // due. The bill discount is sent unchanged at 5.
        Api::post("sales-return", Json{{"sale_id", std::to_string(late)}, {"sale_detail_id", ids}, {"return_qty", qtys},
                                       {"return_amount", amounts}, {"lossProfit", profits},
                                       {"return_date", "2026-03-01T10:00:00"}, {"dueAmount", 15}, {"paidAmount", 30},
                                       {"totalAmount", 45}, {"discountAmount", 5}});
        // This payment names its sale, unlike those of collect(), so the payment report must count
        // it. M-Pesa is not among the methods the sale was first paid with, so the sale becomes
        // one more receipt under it.
        db().run("INSERT INTO due_collects (business_id, party_id, sale_id, invoiceNumber, payDueAmount, payment_type_id, "
                 "paymentDate) VALUES (?, ?, ?, 'S-late', 5, ?, '2026-03-02 09:00:00')",
                 {biz, customer, late, mpesa});
    }
};

TEST_F(ReportsFromSumsTest, each_sales_report_gives_the_figures_of_the_lines_to_the_cent_over_any_period) {
    // The end is exclusive, so every time on the last day counts. Each use takes three arguments
    // in this order: business, first day, day after the last.
    const std::string P = "s.business_id = ? AND s.saleDate >= ? AND s.saleDate < ?";
    // A line's share of what the sale came to after the bill discount. For S1 the lines are worth
    // 80 and the total is 72, so a line of 40 gives 40 x 72 / 80 = 36. A sale whose lines are
    // worth nothing gives 0 instead of a division by zero.
    const std::string spread = "CASE WHEN v.value <> 0 THEN (d.price * d.quantities - d.discount) * s.totalAmount / v.value "
                               "ELSE 0 END";
    // v holds the value of each sale's lines before the bill discount, which both expressions
    // divide by.
    const std::string lines = "FROM sales s JOIN (SELECT sale_id, SUM(price * quantities - discount) AS value FROM "
                              "sale_details GROUP BY sale_id) v ON v.sale_id = s.id JOIN sale_details d ON d.sale_id = s.id ";
    // The line's own profit less its share of the bill discount: for Panadol in S1, 20 - 8 x 40 /
    // 80 = 16.
    const std::string lineProfit = "SUM(d.lossProfit - CASE WHEN v.value <> 0 THEN s.discountAmount * "
                                   "(d.price * d.quantities - d.discount) / v.value ELSE 0 END)";
    // For payment methods the query adds three parts: payments with the sale, debts paid later on
    // it, and cash refunds taken off. A later payment adds a receipt only if the sale had no
    // payment by that method, so a receipt is not counted twice under one method. TOTAL gives 0
    // where SUM would give NULL for no rows.
    const struct {
        const char* title;
        // The row field that pairs a report row with a query row. The query has to give its result
        // the same column name.
        std::string key;
        // The fields compared, which both the report and the query must have. Others the report
        // may show, such as a margin or a bar, are not checked here.
        std::vector<std::string> figures;
        std::string sql; // its period's conditions P, as many as it needs
        bool someRows;   // the report has rows of its own besides these
    } cases[] = {
        {"Profit & Loss", "line", {"amount"},
         "SELECT 'Sales' AS line, TOTAL(s.totalAmount) AS amount FROM sales s WHERE " + P +
             " UNION ALL SELECT 'Gross profit', TOTAL(s.lossProfit) FROM sales s WHERE " + P,
         true},
        {"Sales by day", "d", {"n", "total", "profit", "credit"},
         "SELECT substr(s.saleDate, 1, 10) AS d, COUNT(*) AS n, SUM(s.totalAmount) AS total, SUM(s.lossProfit) AS "
         "profit, SUM(s.dueAmount) AS credit FROM sales s WHERE " + P + " GROUP BY d",
         false},
        {"Sales by cashier", "name", {"n", "total", "credit"},
         "SELECT COALESCE(u.name, 'Unknown') AS name, COUNT(*) AS n, SUM(s.totalAmount) AS total, SUM(s.dueAmount) AS "
         "credit FROM sales s LEFT JOIN users u ON u.id = s.user_id WHERE " + P + " GROUP BY s.user_id",
         false},
        {"Busy hours", "h", {"n", "total"},
         "SELECT substr(s.saleDate, 12, 2) AS h, COUNT(*) AS n, SUM(s.totalAmount) AS total FROM sales s WHERE " + P +
             " AND length(s.saleDate) >= 13 GROUP BY h",
         false},
        {"Sales by medicine", "name", {"q", "sales", "cost", "profit"},
         "SELECT p.productName AS name, SUM(d.quantities) AS q, SUM(" + spread + ") AS sales, "
         "SUM(d.purchase_price * d.quantities) AS cost, " + lineProfit + " AS profit " + lines +
             "JOIN products p ON p.id = d.product_id WHERE " + P + " GROUP BY p.id",
         false},
        {"Sales by category", "name", {"q", "sales", "profit"},
         "SELECT COALESCE(c.categoryName, 'Uncategorised') AS name, SUM(d.quantities) AS q, SUM(" + spread +
             ") AS sales, " + lineProfit + " AS profit " + lines +
             "JOIN products p ON p.id = d.product_id LEFT JOIN categories c ON c.id = p.category_id WHERE " + P +
             " GROUP BY name",
         false},
        {"Sales by payment method", "name", {"n", "total"},
         "SELECT name, SUM(n) AS n, TOTAL(total) AS total FROM (SELECT pt.name AS name, COUNT(DISTINCT x.sale_id) AS n, "
         "SUM(x.amount) AS total FROM sales s JOIN sale_payment_types x ON x.sale_id = s.id JOIN payment_types pt ON "
         "pt.id = x.payment_type_id WHERE " + P +
             " GROUP BY pt.id UNION ALL SELECT pt.name, COUNT(DISTINCT CASE WHEN NOT EXISTS (SELECT 1 FROM "
             "sale_payment_types x WHERE x.sale_id = dc.sale_id AND x.payment_type_id = dc.payment_type_id) THEN "
             "dc.sale_id END), SUM(dc.payDueAmount) FROM due_collects dc JOIN sales s ON s.id = dc.sale_id "
             "JOIN payment_types pt ON pt.id = dc.payment_type_id WHERE " + P +
             " GROUP BY pt.id UNION ALL SELECT 'Cash', 0, -TOTAL(x.refund) FROM sale_returns x JOIN sales s ON "
             "s.id = x.sale_id WHERE " + P + ") GROUP BY name",
         true},
        {"Dead stock", "name", {"q"},
         "WITH sold AS (SELECT d.product_id FROM sales s JOIN sale_details d ON d.sale_id = s.id WHERE " + P +
             " AND d.product_id IS NOT NULL) SELECT p.productName AS name, SUM(st.productStock) AS q FROM stocks st "
             "JOIN products p ON p.id = st.product_id WHERE st.productStock > 0 AND st.product_id NOT IN sold "
             "GROUP BY st.product_id HAVING SUM(st.productStock * st.purchase_with_tax) > 0",
         false},
    };
    // In turn: twelve whole months, days followed by whole months, days on both sides of a month's
    // edge with no whole month, exactly one month, and a single day.
    const DateRange periods[] = {
        {QDate(2026, 1, 1), QDate(2026, 12, 31), "This year"},
        {QDate(2026, 1, 15), QDate(2026, 4, 30), "Custom"},
        {QDate(2026, 2, 10), QDate(2026, 3, 15), "Custom"},
        {QDate(2026, 2, 1), QDate(2026, 2, 28), "Custom"},
        {QDate(2026, 3, 2), QDate(2026, 3, 2), "Custom"},
    };
    for (const DateRange& period : periods) {
        // The first day is compared as it is, and the last is moved past its end to serve as the
        // exclusive bound in P.
        const std::string from = sstr(sqlDay(period.from)), end = pastDay(sstr(sqlDay(period.to)));
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.title) + ", " + from + " to before " + end);
            Args args;
            // Repeats the three arguments once for each time P occurs, so a query may use it as
            // often as it needs. Searching on from at + 1 keeps the loop moving past the match
            // just found.
            for (size_t at = c.sql.find(P); at != std::string::npos; at = c.sql.find(P, at + 1))
                for (const Json& a : Args{biz, from, end}) args.push_back(a);
            // Keyed by the text of the key field, so the order of the rows plays no part in this
            // test.
            std::map<std::string, Json> want;
            for (const Json& row : db().query(c.sql, args)) want[asText(row[c.key])] = row;
            const ReportResult got = run(QString::fromUtf8(c.title), period);
            size_t matched = 0;
            for (const Json& row : got.rows) {
                const auto found = want.find(asText(row.value(c.key, Json())));
                if (found == want.end()) {
                    // A row of its own, such as "Other income" or "Still on credit", is passed
                    // over if the case allows it. Elsewhere an extra row means that the sums hold
                    // something the sale lines do not.
                    if (!c.someRows) ADD_FAILURE() << "a row the lines do not give: " << row.dump();
                    continue;
                }
                ++matched;
                // Half a cent of tolerance: figures that agree to the cent pass, whatever order
                // the doubles were added in.
                for (const std::string& f : c.figures)
                    EXPECT_NEAR(reportNumber(row, f), reportNumber(found->second, f), 0.005) << found->first << " " << f;
            }
            // The loop goes through the report's rows and so cannot notice one that is absent.
            // Counting the matches against the query's rows finds it.
            EXPECT_EQ(matched, want.size()) << "rows of the lines missing from the report";
        }
    }
}

} // namespace
} // namespace tillora::test
