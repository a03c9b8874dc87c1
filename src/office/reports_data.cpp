/*
 * Builds the office reports from SQL and keeps the catalogue that names them. A caller takes an
 * entry from the catalogue, lets reportPeriod settle the dates and calls the entry's run, which
 * gives back rows, columns and totals. A builder that uses the period turns it into bounds with
 * boundsOf, and its columns find their values by the aliases in its SELECT, so an alias and its
 * column key must change together. Returns and debt collections read one page of rows first and
 * hand over rowsFrom for the others, which reportAllRows uses to complete the list.
 */
#include "office/reports_data.h"

#include "office/report_parts.h"

#include "desk/selling/payment_kinds.h"

#include "store/db.h"
#include "store/helpers.h"
#include "store/stock_queries.h"
#include "store/errors.h"
#include "store/translatable.h"

#include <sqlite3.h>

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

namespace tillora {

using namespace reportparts;

namespace {

// ---- 1. Profit & Loss ----

ReportResult profitAndLoss(Db& db, int64_t biz, const DateRange& period, bool) {
    // b.args() gives the business, the first day and the bound past the last day, in that order,
    // so each query given it must have its three placeholders in the same order.
    const Bounds b = boundsOf(biz, period);
    const auto sales = db.queryOne("SELECT TOTAL(s.total) AS S, TOTAL(s.profit) AS G FROM sale_day_sums s WHERE " +
                                       kPeriodDays,
                                   b.args());
    const double S = sales ? reportNumber(*sales, "S") : 0;
    const double G = sales ? reportNumber(*sales, "G") : 0;
    // SUM over no rows is NULL in SQLite, hence the COALESCE; TOTAL, used for the sales above,
    // gives 0.0 by itself.
    const double I = db.number("SELECT COALESCE(SUM(amount), 0) FROM incomes WHERE business_id = ? "
                               "AND incomeDate >= ? AND incomeDate < ?",
                               b.args());
    // The LEFT JOIN keeps expenses without a category. Grouping is by the name shown, so these
    // share one line with a category that is itself called "Other".
    const auto lines = db.query(
        "SELECT COALESCE(c.categoryName, 'Other') AS name, SUM(e.amount) AS total FROM expenses e "
        "LEFT JOIN expense_categories c ON c.id = e.expense_category_id WHERE e.business_id = ? "
        "AND e.expenseDate >= ? AND e.expenseDate < ? GROUP BY 1 ORDER BY total DESC, name",
        b.args());
    const double E = sumOf(lines, "total");
    // Only shortages count, turned positive: a difference of -3 at a unit cost of 40 is a loss of
    // 120. A negative unit cost counts as 0, so it can't turn a loss into a gain.
    const double L = db.number("SELECT COALESCE(SUM(-difference * MAX(unit_cost, 0)), 0) FROM stock_adjustments "
                               "WHERE business_id = ? AND adjust_date >= ? AND adjust_date < ? AND difference < 0",
                               b.args());
    // Starts from the gross profit, which already has the cost of the medicines taken off. With a
    // gross profit of 300, other income of 50, expenses of 120 and losses of 30, the net profit is
    // 200.
    const double N = G + I - E - L;

    ReportResult r;
    const auto add = [&](const QString& line, double amount, bool bold) {
        r.rows.push_back(Json{{"line", sstr(line)}, {"amount", amount}, {"bold", bold}});
    };
    add(TLT("Sales"), S, false);
    // The cost is derived, not read: sales of 1,000 with a profit of 300 give 700. The lines
    // therefore agree with the gross profit below them.
    add(TLT("Cost of medicines sold"), S - G, false);
    add(TLT("Gross profit"), G, true);
    add(TLT("Other income"), I, false);
    for (const Json& l : lines)
        add(tlFill(TLT("Expense: %1"), {textOf(l.value("name", Json()))}), reportNumber(l, "total"), false);
    // Without losses the line is left out; the net profit is the same either way.
    if (L > 0) add(TLT("Stock losses (stock take)"), L, false);
    add(TLT("NET PROFIT"), N, true);
    r.columns = {col(TLT("Line"), "line", Kind::line, 5), col(QStringLiteral("KSh"), "amount", Kind::lineMoney, 2)};
    // The gross margin is a share of sales, so a period without sales shows a dash instead of
    // dividing by zero.
    r.totals = {{TLT("Sales"), kes(S)},
                {TLT("Gross margin"),
                 S > 0 ? QString::number(G / S * 100, 'f', 1) + QLatin1Char('%') : kDash},
                {TLT("Net profit"), kes(N)}};
    return r;
}

// ---- 2. Sales by day ----

ReportResult salesByDay(Db& db, int64_t biz, const DateRange& period, bool seeProfit) {
    const Bounds b = boundsOf(biz, period);
    ReportResult r;
    // The sums table can hold several rows for a day, so they are added up per day. A day whose
    // rows count no sales is left out.
    r.rows = db.query("SELECT s.day AS d, SUM(s.sales) AS n, TOTAL(s.total) AS total, TOTAL(s.profit) AS profit, "
                      "TOTAL(s.credit) AS credit FROM sale_day_sums s WHERE " + kPeriodDays +
                          " GROUP BY s.day HAVING SUM(s.sales) > 0 ORDER BY s.day",
                      b.args());
    r.columns = {date(TLT("Date"), "d"), count(TLT("Receipts"), "n"),
                 moneyCol(TLT("Sales"), "total"), moneyCol(TLT("On credit"), "credit")};
    // The rows hold the profit in either case; only this column depends on seeProfit.
    if (seeProfit) r.columns.push_back(moneyCol(TLT("Profit"), "profit"));
    const Json* best = nullptr;
    // The rows run in day order and only a larger total replaces the best one, so the earliest of
    // equal days wins. The pointer leads into r.rows, which must not change until the totals below
    // have read it.
    for (const Json& row : r.rows)
        if (!best || reportNumber(row, "total") > reportNumber(*best, "total")) best = &row;
    r.totals = {{TLT("Sales"), kes(sumOf(r.rows, "total"))},
                {TLT("Receipts"), qty(Json(sumOf(r.rows, "n")))},
                {TLT("Best day"), best ? dayOf(best->value("d", Json())) : kDash}};
    return r;
}

// ---- 5. Sales by cashier ----

ReportResult salesByCashier(Db& db, int64_t biz, const DateRange& period, bool) {
    // The inner query adds up the sales per user id before the join, so a name is looked up once
    // per cashier and not once per row of sums.
    const Bounds b = boundsOf(biz, period);
    ReportResult r;
    // The sums keep a sale without a cashier under 0.
    r.rows = db.query("SELECT NULLIF(c.user_id, 0) AS id, COALESCE(u.name, 'Unknown') AS name, c.n AS n, "
                      "c.total AS total, c.credit AS credit FROM (SELECT s.user_id, SUM(s.sales) AS n, "
                      "TOTAL(s.total) AS total, TOTAL(s.credit) AS credit FROM sale_day_sums s WHERE " + kPeriodDays +
                          " GROUP BY s.user_id HAVING SUM(s.sales) > 0) c LEFT JOIN users u ON u.id = NULLIF(c.user_id, 0) "
                          "ORDER BY total DESC",
                      b.args());
    r.columns = {text(TLT("Cashier"), "name", 4), count(TLT("Receipts"), "n"),
                 moneyCol(TLT("Sales"), "total"), moneyCol(TLT("On credit"), "credit")};
    // The LEFT JOIN keeps sales whose user is not found, under "Unknown", so this total still
    // covers them.
    r.totals = {{TLT("Sales"), kes(sumOf(r.rows, "total"))}};
    return r;
}

// ---- 6. Sales by payment method ----

// How the period's sales were paid, by method: what was paid at the till,
// what was paid later against them as debt payments (under the method the
// payment was recorded in), less the cash handed back for their returns.
// Beside what is still owed on them, the rows add up to the sales.
ReportResult salesByPayment(Db& db, int64_t biz, const DateRange& period, bool) {
    const Bounds b = boundsOf(biz, period);
    ReportResult r;
    // A sale is paid on one day, so its methods' receipts add up by day. The
    // methods paid at the till come first, then those paid only later, each
    // in the order of its id; the sort below keeps that order among equals.
    r.rows = db.query("SELECT pt.id AS id, pt.name AS name, SUM(s.sales) + SUM(s.later_sales) AS n, "
                      "TOTAL(s.amount) + TOTAL(s.later_amount) AS total FROM sale_day_payments s "
                      "JOIN payment_types pt ON pt.id = s.payment_type_id WHERE " + kPeriodDays +
                          " GROUP BY pt.id HAVING SUM(s.sales) > 0 OR SUM(s.later_sales) > 0 "
                          "ORDER BY SUM(s.sales) = 0, pt.id",
                      b.args());
    // The credit, the sales and the refunds come from the day sums of the same bounds as the rows
    // above; the rows are then reconciled with them.
    const auto sums = db.queryOne("SELECT TOTAL(s.credit) AS C, TOTAL(s.total) AS S, TOTAL(s.refunds) AS R "
                                  "FROM sale_day_sums s WHERE " + kPeriodDays,
                                  b.args());
    const double C = sums ? reportNumber(*sums, "C") : 0;
    const double S = sums ? reportNumber(*sums, "S") : 0;
    // Returns are paid back from the drawer, in cash.
    const double refunds = sums ? reportNumber(*sums, "R") : 0;
    // Amounts under half a cent are treated as rounding noise of floating point sums, here and for
    // the gap below.
    if (std::fabs(refunds) >= 0.005) {
        // Takes the first method that counts as cash. Because of the query's order, a cash method
        // used at the till is found before one used only for later payments.
        auto cashRow = std::find_if(r.rows.begin(), r.rows.end(), [](const Json& row) {
            return isCashPayment(textOf(row.value("name", Json())));
        });
        // Refunds can exist in a period without a cash payment. A cash row is then added and goes
        // negative: refunds of 500 leave it at -500. The insert may move the rows, so its returned
        // iterator must be used from here on.
        if (cashRow == r.rows.end())
            cashRow = r.rows.insert(r.rows.end(), Json{{"name", "Cash"}, {"n", 0}, {"total", 0.0}});
        (*cashRow)["total"] = reportNumber(*cashRow, "total") - refunds;
    }
    // Rounding comes before the sort and the sum, so that "Collected" is the sum of the amounts as
    // listed and what rounding drops falls into the gap.
    for (Json& row : r.rows) row["total"] = roundTo(reportNumber(row, "total"));
    std::stable_sort(r.rows.begin(), r.rows.end(), [](const Json& x, const Json& y) {
        return reportNumber(x, "total") > reportNumber(y, "total");
    });
    // Must be summed before the credit and gap rows are added, or money still owed would count as
    // collected.
    const double collected = sumOf(r.rows, "total");
    if (C > 0) r.rows.push_back(Json{{"name", "Still on credit"}, {"n", Json()}, {"total", C}});
    // What the rows above cannot place: payments kept without a method (by
    // an older program, or a method since deleted), or payment lines that
    // hold the change handed back or returns refunded before the store kept
    // refunds. Named, so the rows still add up to the period's sales.
    const double gap = S - C - collected;
    // With sales of 10,000 and 2,000 on credit, collecting 7,500 leaves a gap of 500, listed as
    // paid without a method. Collecting 8,300 gives -300, listed as change and refunds.
    if (std::fabs(gap) >= 0.005)
        r.rows.push_back(Json{{"name", gap < 0 ? "Change given and refunds" : "Paid, method not recorded"},
                              {"n", Json()},
                              {"total", gap}});
    r.columns = {text(TLT("Method"), "name", 4), count(TLT("Receipts"), "n"),
                 moneyCol(TLT("Amount"), "total")};
    r.totals = {{TLT("Collected"), kes(collected)}, {TLT("On credit"), kes(C)}};
    return r;
}

// ---- 7. Busy hours ----

ReportResult busyHours(Db& db, int64_t biz, const DateRange& period, bool) {
    const Bounds b = boundsOf(biz, period);
    ReportResult r;
    // Sales stored without an hour are left out, so these rows can add up to less than the
    // period's sales.
    r.rows = db.query("SELECT s.hour AS h, SUM(s.sales) AS n, TOTAL(s.total) AS total FROM sale_day_sums s WHERE " +
                          kPeriodDays + " AND s.hour <> '' GROUP BY s.hour HAVING SUM(s.sales) > 0 ORDER BY s.hour",
                      b.args());
    // Each hour's share is measured against the busiest one: if that has 40 receipts, an hour with
    // 10 gets 0.25. No column lists the share; it travels in the row beside the count.
    double scale = 0;
    for (const Json& row : r.rows) scale = std::max(scale, reportNumber(row, "n"));
    if (scale <= 0) scale = 1;
    for (Json& row : r.rows) row["share"] = reportNumber(row, "n") / scale;
    r.columns = {col(TLT("Hour"), "h", Kind::hour, 2), col(TLT("Customers"), "n", Kind::bar, 5),
                 moneyCol(TLT("Sales"), "total")};
    return r;
}

// ---- 8. Purchases by supplier ----

ReportResult purchasesBySupplier(Db& db, int64_t biz, const DateRange& period, bool) {
    const Bounds b = boundsOf(biz, period);
    ReportResult r;
    // The first placeholder is the dash in the SELECT list, so the arguments are spelled out
    // instead of using b.args(). Purchases without a supplier have a NULL party_id, which GROUP BY
    // gathers into one row under that dash.
    r.rows = db.query("SELECT pu.party_id AS id, COALESCE(pa.name, ?) AS name, COUNT(*) AS n, "
                      "SUM(pu.totalAmount) AS total, SUM(pu.paidAmount) AS paid, SUM(pu.dueAmount) AS due "
                      "FROM purchases pu LEFT JOIN parties pa ON pa.id = pu.party_id WHERE pu.business_id = ? "
                      "AND pu.purchaseDate >= ? AND pu.purchaseDate < ? GROUP BY pu.party_id ORDER BY total DESC",
                      {sstr(kDash), b.biz, b.from, b.end});
    r.columns = {text(TLT("Supplier"), "name", 4), count(TLT("Invoices"), "n"),
                 moneyCol(TLT("Total"), "total"), moneyCol(TLT("Paid"), "paid"),
                 moneyCol(TLT("Owed"), "due", Tone::red)};
    r.totals = {{TLT("Bought"), kes(sumOf(r.rows, "total"))},
                {TLT("Still owed"), kes(sumOf(r.rows, "due"))}};
    return r;
}

// ---- 9. Returns ----

// The period's returns: the customers' (k 0) and those to suppliers (k 1),
// each of a sale or delivery still there (whether a sale is there is read
// from the narrow index of sale ids, not from the sales' rows); `doc` is the
// sale or the delivery.
const std::string kPeriodReturns =
    "SELECT 'c' || x.id AS id, 'Customer' AS kind, x.invoice_no AS no, x.return_date AS d, x.sale_id AS doc, "
    "x.id AS rid, 0 AS k FROM sale_returns x WHERE x.business_id = ? AND x.return_date >= ? AND x.return_date < ? "
    "AND EXISTS (SELECT 1 FROM sales s INDEXED BY idx_sales_id WHERE s.id = x.sale_id) UNION ALL SELECT 'p' || "
    "x.id, 'To supplier', x.invoice_no, x.return_date, x.purchase_id, x.id, 1 FROM purchase_returns x WHERE "
    "x.business_id = ? AND x.return_date >= ? AND x.return_date < ? AND EXISTS (SELECT 1 FROM purchases pu WHERE "
    "pu.id = x.purchase_id)";

// The period's returns from `offset` on, `count` at most (0: all), the
// newest first: each one's original and the sum of its lines are read for
// the rows listed only.
std::vector<Json> returnRows(Db& db, const Bounds& b, size_t offset, size_t count) {
    // The bounds are passed twice, once for each half of the union, and a LIMIT of -1 means no
    // limit in SQLite. The inner order picks the page; the outer one repeats it because a
    // subquery's order does not bind the outer result. Kind and id break ties between equal dates,
    // so pages neither overlap nor skip rows. The letter before the id keeps the kinds apart:
    // customer return 7 is c7, supplier return 7 is p7.
    return db.query(
        "SELECT r.id, r.kind, r.no, r.d, CASE r.k WHEN 0 THEN (SELECT s.invoiceNumber FROM sales s WHERE s.id = "
        "r.doc) ELSE (SELECT pu.invoiceNumber FROM purchases pu WHERE pu.id = r.doc) END AS ref, CASE r.k WHEN 0 "
        "THEN COALESCE((SELECT SUM(a.return_amount) FROM sale_return_details a WHERE a.sale_return_id = r.rid), 0) "
        "ELSE COALESCE((SELECT SUM(a.return_amount) FROM purchase_return_details a WHERE a.purchase_return_id = "
        "r.rid), 0) END AS amount FROM (" + kPeriodReturns + " ORDER BY d DESC, k, rid DESC LIMIT ? OFFSET ?) r "
        "ORDER BY r.d DESC, r.k, r.rid DESC",
        {b.biz, b.from, b.end, b.biz, b.from, b.end, count > 0 ? static_cast<int64_t>(count) : int64_t{-1},
         static_cast<int64_t>(offset)});
}

ReportResult returns(Db& db, int64_t biz, const DateRange& period, bool) {
    const Bounds b = boundsOf(biz, period);
    ReportResult r;
    r.rows = returnRows(db, b, 0, kReportPageRows);
    // The bounds are captured by value because the function outlives this call, and the database
    // is passed in anew each time.
    r.rowsFrom = [b](Db& from, size_t offset, size_t count) { return returnRows(from, b, offset, count); };
    // The totals of the whole period, whatever part of it is listed: each
    // kind's returns and the sum of their lines, in one pass.
    double customer = 0;
    double supplier = 0;
    for (const Json& kind : db.query("SELECT k, COUNT(*) AS n, TOTAL(CASE k WHEN 0 THEN (SELECT TOTAL(a.return_amount) "
                                     "FROM sale_return_details a WHERE a.sale_return_id = rid) ELSE (SELECT "
                                     "TOTAL(a.return_amount) FROM purchase_return_details a WHERE "
                                     "a.purchase_return_id = rid) END) AS amount FROM (" + kPeriodReturns + ") GROUP BY k",
                                     {b.biz, b.from, b.end, b.biz, b.from, b.end})) {
        // The query gives at most one row per kind, so both counts are added into the number of
        // returns in the period, however few were read above.
        r.listed += static_cast<size_t>(asInt(kind["n"]));
        (asInt(kind["k"]) == 0 ? customer : supplier) = reportNumber(kind, "amount");
    }
    r.columns = {text(TLT("Type"), "kind", 2), text(TLT("Return"), "no", 2),
                 date(TLT("Date"), "d"), text(TLT("Original"), "ref", 2),
                 moneyCol(TLT("Amount"), "amount")};
    r.totals = {{TLT("Customer returns"), kes(customer)}, {TLT("To suppliers"), kes(supplier)}};
    return r;
}

// ---- 10. Stock valuation ----

ReportResult stockValuation(Db& db, int64_t biz, const DateRange&, bool) {
    // Values the stock as it stands now and ignores the period, which is why the catalogue marks
    // this report as not ranged.
    ReportResult r;
    // A medicine's batches are each valued at their own price and then added: 10 at 5 and 20 at 6
    // cost 170. Batches with no stock or a negative one are left out, so they can't lower the
    // value.
    r.rows = db.query("SELECT st.product_id AS id, p.productName AS name, SUM(st.productStock) AS q, "
                      "SUM(st.productStock * st.purchase_with_tax) AS cost, SUM(st.productStock * st.sales_price) AS "
                      "retail FROM stocks st JOIN products p ON p.id = st.product_id WHERE st.business_id = ? "
                      "AND st.productStock > 0 GROUP BY st.product_id ORDER BY cost DESC",
                      {biz});
    r.columns = {text(TLT("Medicine"), "name", 5), count(TLT("Qty"), "q"),
                 moneyCol(TLT("At cost"), "cost"), moneyCol(TLT("At selling price"), "retail")};
    const double cost = sumOf(r.rows, "cost");
    const double retail = sumOf(r.rows, "retail");
    // The possible profit is what selling everything at the current prices would bring above its
    // cost, before any discount or expense.
    r.totals = {{TLT("At cost"), kes(cost)},
                {TLT("At selling price"), kes(retail)},
                {TLT("Possible profit"), kes(retail - cost)}};
    return r;
}

// ---- 11. Expiry report ----

ReportResult expiry(Db& db, int64_t biz, const DateRange& period, bool) {
    const Bounds b = boundsOf(biz, period);
    ReportResult r;
    // Lists batches, not medicines, so one medicine can appear several times. A batch without an
    // expiry date, NULL or empty, fails the comparison with '' and is left out.
    r.rows = db.query("SELECT st.id AS id, p.productName AS name, st.batch_no AS batch, st.expire_date AS exp, "
                      "st.productStock AS q, st.productStock * st.purchase_with_tax AS cost FROM stocks st "
                      "JOIN products p ON p.id = st.product_id WHERE st.business_id = ? AND st.productStock > 0 "
                      "AND st.expire_date > '' AND st.expire_date >= ? AND st.expire_date < ? "
                      "ORDER BY st.expire_date, st.id",
                      b.args());
    r.columns = {text(TLT("Medicine"), "name", 5), text(TLT("Batch"), "batch", 2),
                 date(TLT("Expiry"), "exp"), count(TLT("Qty"), "q"),
                 moneyCol(TLT("Value at cost"), "cost", Tone::red)};
    // One row is one batch, so the row count is the number of batches.
    r.totals = {{TLT("Batches"), wholeNumber(r.rows.size())},
                {TLT("Value at risk"), kes(sumOf(r.rows, "cost"))}};
    return r;
}

// ---- 12. Dead stock ----

ReportResult deadStock(Db& db, int64_t biz, const DateRange& period, bool) {
    const Bounds b = boundsOf(biz, period);
    ReportResult r;
    // Asks for every medicine that has a cost, since 0 sets no limit; stock with a total cost of 0
    // ties up no money and is left out.
    r.rows = deadStockRows(db, biz, b.from, b.end, true, 0);
    r.columns = {text(TLT("Medicine"), "name", 5), count(TLT("Qty"), "q"),
                 date(TLT("Next expiry"), "exp"),
                 moneyCol(TLT("Money tied up"), "cost", Tone::amber)};
    r.totals = {{TLT("Medicines"), wholeNumber(r.rows.size())},
                {TLT("Money tied up"), kes(sumOf(r.rows, "cost"))}};
    return r;
}

// ---- 13. Stock losses ----

ReportResult stockLosses(Db& db, int64_t biz, const DateRange& period, bool) {
    const Bounds b = boundsOf(biz, period);
    ReportResult r;
    // Unlike the loss line of profitAndLoss, this lists surpluses too, with a positive value. At a
    // unit cost of 40, a shortage of 3 and a surplus of 1 give a net value of -80 here, but a loss
    // of 120 there.
    r.rows = db.query("SELECT id, product_name AS name, batch_no AS batch, adjust_date AS d, system_qty AS sys, "
                      "counted_qty AS counted, difference AS diff, difference * MAX(unit_cost, 0) AS value, reason, "
                      "adjusted_by AS who FROM stock_adjustments WHERE business_id = ? AND adjust_date >= ? "
                      "AND adjust_date < ? ORDER BY adjust_date DESC, id DESC",
                      b.args());
    r.columns = {text(TLT("Medicine"), "name", 4), text(TLT("Batch"), "batch", 2),
                 date(TLT("Date"), "d"),           count(TLT("System"), "sys"),
                 count(TLT("Counted"), "counted"), count(TLT("Difference"), "diff"),
                 moneyCol(TLT("Value"), "value"),  text(TLT("Reason"), "reason", 3),
                 text(TLT("By"), "who", 2)};
    r.totals = {{TLT("Net value"), kes(sumOf(r.rows, "value"))}};
    return r;
}

// ---- 14. Debt collections ----

// The period's debt payments from `offset` on, `count` at most (0: all), the
// newest first.
std::vector<Json> debtRows(Db& db, const Bounds& b, size_t offset, size_t count) {
    // The LEFT JOINs keep a payment whose party, method or user is not found; a missing name then
    // reads as "Walk-in" through the party column. The id breaks ties between equal dates, which
    // keeps pages from overlapping.
    return db.query("SELECT dc.id, dc.paymentDate AS d, pa.name AS name, pa.type AS type, dc.invoiceNumber AS inv, "
                    "pt.name AS method, dc.payDueAmount AS amount, u.name AS who FROM due_collects dc "
                    "LEFT JOIN parties pa ON pa.id = dc.party_id LEFT JOIN payment_types pt ON pt.id = "
                    "dc.payment_type_id LEFT JOIN users u ON u.id = dc.user_id WHERE dc.business_id = ? "
                    "AND dc.paymentDate >= ? AND dc.paymentDate < ? ORDER BY dc.paymentDate DESC, dc.id DESC "
                    "LIMIT ? OFFSET ?",
                    {b.biz, b.from, b.end, count > 0 ? static_cast<int64_t>(count) : int64_t{-1},
                     static_cast<int64_t>(offset)});
}

ReportResult debtCollections(Db& db, int64_t biz, const DateRange& period, bool) {
    const Bounds b = boundsOf(biz, period);
    ReportResult r;
    // Only the first page is read here, so the totals must not be added up from these rows.
    r.rows = debtRows(db, b, 0, kReportPageRows);
    r.rowsFrom = [b](Db& from, size_t offset, size_t count) { return debtRows(from, b, offset, count); };
    // The totals of the whole period, added up per party first: a party's
    // kind is then looked up once, not once per payment. What is not paid
    // to a supplier is received.
    const auto sums = db.queryOne(
        "SELECT SUM(p.n) AS n, TOTAL(p.amount) AS total, TOTAL(CASE WHEN pa.type IS NOT ? THEN p.amount END) AS "
        "received FROM (SELECT dc.party_id, COUNT(*) AS n, TOTAL(dc.payDueAmount) AS amount FROM due_collects dc "
        "WHERE dc.business_id = ? AND dc.paymentDate >= ? AND dc.paymentDate < ? GROUP BY dc.party_id) p "
        "LEFT JOIN parties pa ON pa.id = p.party_id",
        {"Supplier", b.biz, b.from, b.end});
    // Counts the payments of the whole period, not the rows read above.
    r.listed = sums ? static_cast<size_t>(asInt(sums->value("n", Json(0)))) : 0;
    const double total = sums ? reportNumber(*sums, "total") : 0;
    // IS NOT also holds for a NULL type, so payments without a known party count as received; a
    // plain <> would drop them.
    const double received = sums ? reportNumber(*sums, "received") : 0;
    r.columns = {date(TLT("Date"), "d"),
                 col(TLT("Name"), "name", Kind::party, 3),
                 col(TLT("Direction"), "type", Kind::direction, 2),
                 text(TLT("Invoice"), "inv", 2),
                 text(TLT("Method"), "method", 2),
                 moneyCol(TLT("Amount"), "amount"),
                 text(TLT("By"), "who", 2)};
    // What went to suppliers is the remainder: 900 in total with 700 received leaves 200, so the
    // two figures add up to all payments.
    r.totals = {{TLT("Received"), kes(received)}, {TLT("Paid to suppliers"), kes(total - received)}};
    return r;
}

// The title is kept as written in the source, untranslated, because reportNamed and reportPeriod
// compare it as a key.
ReportEntry entry(const char* title, const char* subtitle, DeskIcon icon, bool profitOnly, bool ranged,
                  decltype(ReportEntry::run) run) {
    return {QString::fromUtf8(title), QString::fromUtf8(subtitle), icon, profitOnly, ranged, std::move(run)};
}

} // namespace

// A bar column is not counted as numeric, although its cells export and sort as numbers.
bool ReportColumn::numeric() const {
    switch (kind) {
    case Kind::count:
    case Kind::money:
    case Kind::margin:
    case Kind::lineMoney:
        return true;
    default:
        return false;
    }
}

// Refuses the kinds for which reportSortKey has no key. The lines of profit and loss also only
// make sense in the order they were built.
bool ReportColumn::sortable() const {
    return kind != Kind::line && kind != Kind::lineMoney && kind != Kind::party && kind != Kind::direction;
}

// Built on the first call and kept until the program ends, so pointers to its entries stay valid.
// The order here is the order in which reportList gives them.
const std::vector<ReportEntry>& reportCatalogue() {
    static const std::vector<ReportEntry> entries = {
        entry(QT_TRID_NOOP("Profit & Loss"), QT_TRID_NOOP("Sales, cost of medicines, expenses and net profit"), DeskIcon::scale, true, true,
              profitAndLoss),
        entry(QT_TRID_NOOP("Sales by day"), QT_TRID_NOOP("Receipts, sales and profit for each day"), DeskIcon::calendar, false, true, salesByDay),
        entry(QT_TRID_NOOP("Sales by medicine"), QT_TRID_NOOP("Quantity, sales, cost and profit per medicine"), DeskIcon::medicine, false, true,
              salesByMedicine),
        entry(QT_TRID_NOOP("Sales by category"), QT_TRID_NOOP("Which kinds of medicine bring in money"), DeskIcon::layers, false, true,
              salesByCategory),
        entry(QT_TRID_NOOP("Sales by cashier"), QT_TRID_NOOP("Receipts and takings per staff member"), DeskIcon::badge, true, true, salesByCashier),
        entry(QT_TRID_NOOP("Sales by payment method"), QT_TRID_NOOP("Cash, M-Pesa, card, insurance and credit"), DeskIcon::wallet, false, true,
              salesByPayment),
        entry(QT_TRID_NOOP("Busy hours"), QT_TRID_NOOP("When customers come, to plan staff"), DeskIcon::clock, false, true, busyHours),
        entry(QT_TRID_NOOP("Purchases by supplier"), QT_TRID_NOOP("What was bought from whom"), DeskIcon::truck, false, true, purchasesBySupplier),
        entry(QT_TRID_NOOP("Returns"), QT_TRID_NOOP("Customer returns and returns to suppliers"), DeskIcon::repeat, false, true, returns),
        entry(QT_TRID_NOOP("Stock valuation"), QT_TRID_NOOP("What the stock on hand is worth today"), DeskIcon::box, true, false, stockValuation),
        entry(QT_TRID_NOOP("Expiry report"), QT_TRID_NOOP("Batches that expire in the chosen period, and value at risk"), DeskIcon::calendarOff,
              false, true, expiry),
        entry(QT_TRID_NOOP("Dead stock"), QT_TRID_NOOP("In stock but not sold in the chosen period"), DeskIcon::hourglass, true, true, deadStock),
        entry(QT_TRID_NOOP("Stock losses"), QT_TRID_NOOP("Differences found at stock take"), DeskIcon::trendDown, true, true, stockLosses),
        entry(QT_TRID_NOOP("Debt collections"), QT_TRID_NOOP("Payments received from customers and paid to suppliers"), DeskIcon::coins, false,
              true, debtCollections),
    };
    return entries;
}

// Works on a copy, so the result keeps its single page. If 500 of 1,200 rows were read, the others
// are asked for from offset 500, with 0 for no limit, and moved onto the end. rowsFrom is called
// only for a partial result; a report that was read whole need not set it.
std::vector<Json> reportAllRows(Db& db, const ReportResult& result) {
    std::vector<Json> rows = result.rows;
    if (!result.partial()) return rows;
    std::vector<Json> rest = result.rowsFrom(db, rows.size(), 0);
    rows.insert(rows.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
    return rows;
}

// Leaves out the entries marked profitOnly for a user who may not see profit. The pointers lead
// into the catalogue and must not be deleted.
std::vector<const ReportEntry*> reportList(bool seeProfit) {
    std::vector<const ReportEntry*> list;
    for (const ReportEntry& e : reportCatalogue())
        if (seeProfit || !e.profitOnly) list.push_back(&e);
    return list;
}

// The match is exact, and an unknown title gives null, which the caller must check.
const ReportEntry* reportNamed(const QString& title) {
    for (const ReportEntry& e : reportCatalogue())
        if (e.title == title) return &e;
    return nullptr;
}

// For the expiry report, "This month" is replaced by today and the 90 days after it: on 1 March it
// runs to 30 May. Other choices are kept, with the dates put in order if they were given the wrong
// way round. boundsOf does the same swap for the queries; doing it here keeps the period shown in
// step with them.
DateRange reportPeriod(const ReportEntry& entry, const DateRange& chosen, const QDate& today) {
    if (entry.title == QLatin1String("Expiry report") && chosen.label == QLatin1String("This month"))
        return {today, today.addDays(90), kNextDays};
    DateRange period = chosen;
    if (period.from.isValid() && period.to.isValid() && period.to < period.from) std::swap(period.from, period.to);
    return period;
}

// A report that is not ranged has no period to name. The 90 day span is recognised by the label
// reportPeriod gave it and is named before its dates.
QString reportPeriodText(const ReportEntry& entry, const DateRange& period) {
    if (!entry.ranged) return {};
    if (period.label == kNextDays) return kNextDays + QStringLiteral(", ") + period.text();
    return period.text();
}

QString reportExportTitle(const ReportEntry& entry, const DateRange& period) {
    return entry.title + QLatin1Char(' ') + reportPeriodText(entry, period);
}

std::vector<Json> deadStockRows(Db& db, int64_t businessId, const std::string& from, const std::string& end,
                                bool costedOnly, int limit) {
    // The batches in stock are added up per medicine from their index; each
    // medicine is then looked up in its own months and days of sales, so the
    // time grows with the medicines in stock, not with the period's sales.
    Args args{businessId, costedOnly ? 1 : 0};
    // Adds its own arguments to args, so it must run after the business and the cost flag are in
    // and before the limit is. SQLite fills the placeholders in the order they stand in the text
    // below.
    const std::string sold = medicineSoldIn(businessId, from, end, "st.product_id", args);
    args.push_back(limit > 0 ? limit : -1);
    // NULLIF turns an empty expiry date into NULL, which MIN skips; otherwise the empty text would
    // win as the earliest date. A flag of 0 makes the cost test pass for every medicine. If the
    // period has no days, the sold condition is "0", so everything in stock counts as unsold. The
    // last sort keys, name and id, give equal amounts a fixed order, so a limit cuts the list at
    // the same place each time.
    return db.query("SELECT g.id, p.productName AS name, g.q, g.cost, g.exp FROM (SELECT st.product_id AS id, "
                    "SUM(st.productStock) AS q, SUM(st.productStock * st.purchase_with_tax) AS cost, "
                    "MIN(NULLIF(st.expire_date, '')) AS exp FROM stocks st WHERE st.business_id = ? AND "
                    "st.productStock > 0 GROUP BY st.product_id HAVING (? = 0 OR cost > 0) AND NOT " + sold +
                        ") g JOIN products p ON p.id = g.id ORDER BY g.cost DESC, g.q DESC, name, g.id LIMIT ?",
                    args);
}

} // namespace tillora
