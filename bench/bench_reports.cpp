// Dashboard figures and reports on the benchmark pharmacy (goal: each under
// 200 ms): what a client waits for when it asks for the year's report or
// chart, through the whole request road (router, row layer, JSON both
// ways), next to the bare SQL the answer takes: the same totals, count,
// page and look-ups of each page row, run straight on the database.
#include "bench_pharmacy.h"
#include "bench_support.h"

#include "store/api.h"
#include "store/helpers.h"

#include <string>
#include <vector>

namespace tillora {
namespace {

// Times report and dashboard requests through Api::get, most of them beside plain SQL for the same
// figures. For a report, bareFor turns a name into a BareReport, which runBare executes: sums,
// extra statements, count, one page, then the look-ups of each page row. The request path and the
// bare name are given separately at registration, so the two must describe the same range, filters
// and page, or the times don't compare. Nothing here checks that the two answers agree.
constexpr const char* kYearFrom = "2026-01-01 00:00:00";
// The dates are compared as text, so the end carries the day's last second: a sale at 2026-12-31
// 09:30:00 sorts after a bare 2026-12-31 and would drop out.
constexpr const char* kYearTo = "2026-12-31 23:59:59";

// A look-up run for each row of the page: the SQL and the row's column whose
// value it takes.
struct PerRow {
    std::string sql;
    // Must be among the columns the page selects, as runBare reads the value from the page's row
    // by this name.
    std::string column;
};

// The SQL of one paged report: its sums, the count and page of its rows and
// the look-ups of each page row, plus any statement of its own.
struct BareReport {
    // The main table must have the alias s, because runBare orders the page by s.id.
    std::string from; // everything after FROM, WHERE included
    // Left empty, from is used instead. When set, it needs the same placeholders in the same
    // order, since both are run with the same args.
    std::string listFrom; // the same for the count and page, when it differs
    Args args;
    std::string sums;
    std::string page; // the page's select list
    std::vector<PerRow> perRow;
    // These bring their own args; the report's args are not added to them.
    std::vector<std::pair<std::string, Args>> extra;
    // Counted from 1.
    int pageNo = 1;
};

void runBare(Db& db, const BareReport& r) {
    benchmark::DoNotOptimize(db.queryOne("SELECT " + r.sums + " FROM " + r.from, r.args));
    for (const auto& [sql, args] : r.extra) benchmark::DoNotOptimize(db.query(sql, args));
    const std::string& listed = r.listFrom.empty() ? r.from : r.listFrom;
    benchmark::DoNotOptimize(db.scalar("SELECT COUNT(*) FROM " + listed, r.args));
    // Ten rows a page, newest id first: page 1 skips nothing, page 15000 skips 149,990 rows.
    const auto rows = db.query("SELECT " + r.page + " FROM " + listed + " ORDER BY s.id DESC LIMIT 10 OFFSET " +
                                   std::to_string((r.pageNo - 1) * 10),
                               r.args);
    // Look-ups run one by one, not as a join, so their number grows with the page: a full sales
    // page has 10 rows with 3 look-ups each, 30 queries on top of the 5 before them. An empty page
    // runs none.
    for (const Json& row : rows)
        for (const PerRow& p : r.perRow) benchmark::DoNotOptimize(db.query(p.sql, {row[p.column]}));
}

const PerRow kParty{"SELECT id, name, phone FROM parties WHERE id=?", "party_id"};

// The placeholders in extraWhere come after the three of the base condition, so extraArgs must
// hold their values in the same order.
BareReport salesReport(const std::string& extraWhere, Args extraArgs, int pageNo = 1) {
    BareReport r;
    r.from = "sales s WHERE s.business_id=? AND s.saleDate BETWEEN ? AND ?" + extraWhere;
    // The page walks the sales newest first (the date kept off the indexes).
    r.listFrom = "sales s WHERE s.business_id=? AND +s.saleDate BETWEEN ? AND ?" + extraWhere;
    r.args = {1, kYearFrom, kYearTo};
    for (Json& a : extraArgs) r.args.push_back(std::move(a));
    r.sums = "COALESCE(SUM(s.paidAmount),0), COALESCE(SUM(s.dueAmount),0)";
    r.page = "s.id, s.party_id, s.invoiceNumber, s.saleDate, s.totalAmount, s.dueAmount, s.paidAmount, s.paymentType, "
             "s.payment_type_id";
    r.perRow = {kParty,
                {"SELECT id, name FROM payment_types WHERE id=?", "payment_type_id"},
                {"SELECT COUNT(*) FROM sale_returns WHERE sale_id=?", "id"}};
    // Copied only after the extra values were appended, because the payment summary below reuses
    // the whole of r.from, extra condition included.
    Args summaryArgs = r.args;
    // r.from already ends in its WHERE, so the join condition is added behind it with AND. The
    // result is one sum per payment type, over the payments of the sales in the report.
    r.extra = {{"SELECT x.payment_type_id, SUM(x.amount) FROM sale_payment_types x JOIN " + r.from +
                    " AND s.id=x.sale_id GROUP BY x.payment_type_id",
                summaryArgs},
               {"SELECT id, name FROM payment_types WHERE business_id=1 AND status=1 ORDER BY id", {}}};
    r.pageNo = pageNo;
    return r;
}

// The sales variants return early with their own args; the other branches fill in r and share the
// args set at the end. A name that no branch knows comes back without any SQL, so a new report
// needs its branch here before it is registered.
BareReport bareFor(const std::string& name) {
    if (name == "sales") return salesReport("", {});
    // The page number must equal the one in the request path registered below.
    if (name == "sales_last_page") return salesReport("", {}, 15000);
    // The IN keeps a sale to one row even if it has several payments of the type; a join would
    // count its amounts once per payment. The 2 fills the last placeholder, after business, start
    // and end.
    if (name == "sales_mpesa_unpaid")
        return salesReport(" AND s.dueAmount>0 AND s.id IN (SELECT sale_id FROM sale_payment_types WHERE "
                           "payment_type_id=?)",
                           {2});
    BareReport r;
    if (name == "purchase") {
        r.from = "purchases s WHERE s.business_id=? AND s.purchaseDate BETWEEN ? AND ?";
        r.sums = "COALESCE(SUM(s.paidAmount),0), COALESCE(SUM(s.dueAmount),0)";
        r.page = "s.id, s.party_id, s.invoiceNumber, s.purchaseDate, s.totalAmount, s.dueAmount, s.paidAmount, "
                 "s.paymentType, s.note";
        r.perRow = {kParty, {"SELECT COUNT(*) FROM purchase_returns WHERE purchase_id=?", "id"}};
    } else if (name == "due_collects") {
        r.from = "due_collects s WHERE s.business_id=? AND s.paymentDate BETWEEN ? AND ?";
        r.sums = "COALESCE(SUM(s.payDueAmount),0), COALESCE(SUM(s.totalDue),0)";
        r.page = "s.id, s.party_id, s.invoiceNumber, s.totalDue, s.dueAmountAfterPay, s.payDueAmount, s.paymentType, "
                 "s.paymentDate";
        r.perRow = {kParty};
    } else if (name == "loss_profit") {
        r.from = "sales s WHERE s.business_id=? AND s.saleDate BETWEEN ? AND ?";
        // The plus sign is there for the same reason as in salesReport: it keeps the date
        // condition off the indexes while the page walks by id.
        r.listFrom = "sales s WHERE s.business_id=? AND +s.saleDate BETWEEN ? AND ?";
        // Splits one column into profit and loss: rows of 50, -20 and 0 give 50 and -20, the zero
        // falling on the loss side. CASE without ELSE yields null, which SUM skips, and COALESCE
        // turns a sum without any rows into 0.
        r.sums = "COALESCE(SUM(CASE WHEN s.lossProfit>0 THEN s.lossProfit END),0), "
                 "COALESCE(SUM(CASE WHEN s.lossProfit<=0 THEN s.lossProfit END),0)";
        r.page = "s.id, s.party_id, s.invoiceNumber, s.saleDate, s.dueAmount, s.lossProfit, s.totalAmount";
        r.perRow = {kParty};
    } else if (name == "income" || name == "expense") {
        const bool income = name == "income";
        // Both tables have the same shape for this report, so only the table, date column and
        // category names change.
        r.from = std::string(income ? "incomes" : "expenses") + " s WHERE s.business_id=? AND s." +
                 (income ? "incomeDate" : "expenseDate") + " BETWEEN ? AND ?";
        r.sums = "COALESCE(SUM(s.amount),0)";
        // Brings the category column along under either of its two names, for the look-up below.
        r.page = "s.*";
        r.perRow = {{std::string("SELECT id, categoryName FROM ") + (income ? "income_categories" : "expense_categories") +
                         " WHERE id=?",
                     income ? "income_category_id" : "expense_category_id"}};
    } else if (name == "sales_return" || name == "purchase_return") {
        const bool sale = name == "sales_return";
        const std::string returns = sale ? "sale_returns" : "purchase_returns";
        const std::string lines = sale ? "sale_return_details" : "purchase_return_details";
        const std::string link = sale ? "sale_return_id" : "purchase_return_id";
        const std::string doc = sale ? "sales" : "purchases";
        // Used twice: as a column of the page and as the key by which the look-up finds the
        // original document.
        const std::string docFk = sale ? "sale_id" : "purchase_id";
        r.from = returns + " s WHERE s.business_id=? AND s.return_date BETWEEN ? AND ?";
        // Only a count, since the amounts are in the detail lines; the extra statement below adds
        // those up.
        r.sums = "COUNT(*)";
        r.page = "s.id, s." + docFk + ", s.return_date, s.invoice_no";
        // Two look-ups per return: its lines, then the original document with its party. The LEFT
        // JOIN still gives the document when it has no party.
        r.perRow = {{"SELECT id, " + link + ", return_qty, return_amount FROM " + lines + " WHERE " + link +
                         "=? ORDER BY id",
                     "id"},
                    {"SELECT o.id, o.party_id, o.invoiceNumber, o.totalAmount, p.id, p.name FROM " + doc +
                         " o LEFT JOIN parties p ON p.id=o.party_id WHERE o.id=?",
                     docFk}};
        // r.from stands inside the subquery and brings its three placeholders with it. The values
        // are written out because r.args is not filled until after the branches.
        r.extra = {{"SELECT COALESCE(SUM(return_amount),0), COALESCE(SUM(return_qty),0) FROM " + lines + " WHERE " +
                        link + " IN (SELECT s.id FROM " + r.from + ")",
                    {1, kYearFrom, kYearTo}}};
    }
    r.args = {1, kYearFrom, kYearTo};
    return r;
}

void BM_Report(benchmark::State& state, const char* path, const char* bareName) {
    bench::BenchPharmacy::enterUntouched();
    Db& db = OfflineDb::open();
    const QString p = QString::fromLatin1(path);
    // Built once, outside the lambda, so that putting the report's SQL together is not part of the
    // bare side's work.
    const BareReport bare = bareFor(bareName);
    bench::compareWithBareSql(state, [&] { benchmark::DoNotOptimize(Api::get(p)); }, [&] { runBare(db, bare); });
    bench::BenchPharmacy::label(state);
}
// A macro, because adjacent string literals are joined at compile time into one path. Its year
// must stay the one in kYearFrom and kYearTo, which the bare side uses.
#define YEAR "from_date=2026-01-01&to_date=2026-12-31"
BENCHMARK_CAPTURE(BM_Report, sales, "sales-report?" YEAR, "sales")->Unit(benchmark::kMillisecond);
// The two filters match the bare conditions: payment type 2 is the value bound there, and unpaid
// stands beside dueAmount>0.
BENCHMARK_CAPTURE(BM_Report, sales_mpesa_unpaid, "sales-report?" YEAR "&payment_type_id=2&payment_status=unpaid",
                  "sales_mpesa_unpaid")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Report, sales_last_page, "sales-report?" YEAR "&page=15000", "sales_last_page")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Report, purchase, "purchase-report?" YEAR, "purchase")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Report, due_collects, "due-collects-report?" YEAR, "due_collects")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Report, loss_profit, "loss-profit-report?" YEAR, "loss_profit")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Report, income, "income-report?" YEAR, "income")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Report, expense, "expense-report?" YEAR, "expense")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Report, sales_return, "sales-return-report?" YEAR, "sales_return")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Report, purchase_return, "purchase-return-report?" YEAR, "purchase_return")
    ->Unit(benchmark::kMillisecond);
#undef YEAR

// Reports without a bare counterpart of their own: other ranges and
// searches of the same routes.
void BM_ReportOnly(benchmark::State& state, const char* path) {
    bench::BenchPharmacy::enterUntouched();
    const QString p = QString::fromLatin1(path);
    for (auto _ : state) benchmark::DoNotOptimize(Api::get(p));
    bench::BenchPharmacy::label(state);
}
// Seven days, both ends counted, to set beside the full-year time of the same route.
BENCHMARK_CAPTURE(BM_ReportOnly, sales_one_week, "sales-report?from_date=2026-12-05&to_date=2026-12-11")
    ->Unit(benchmark::kMillisecond);
// Sends no dates, so the range is left to the route.
BENCHMARK_CAPTURE(BM_ReportOnly, sales_no_range, "sales-report")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReportOnly, sales_by_name, "sales-report?from_date=2026-01-01&to_date=2026-12-31&search=Wanjiru")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReportOnly, loss_profit_one_week, "loss-profit-report?from_date=2026-12-05&to_date=2026-12-11")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReportOnly, summary, "summary?date=2026-12-12")->Unit(benchmark::kMillisecond);

// The dashboard: four day series, two counts and two stock sums.
void bareDashboard(Db& db, const std::string& from, const std::string& to) {
    // The first ten characters of the date are the day, giving one row per day that has sales. The
    // plus before business_id keeps that condition off the indexes and leaves the date range to
    // drive the search.
    benchmark::DoNotOptimize(db.query("SELECT substr(saleDate,1,10) d, SUM(totalAmount), SUM(CASE WHEN lossProfit<=0 "
                                      "THEN lossProfit END), SUM(CASE WHEN lossProfit>0 THEN lossProfit END) FROM "
                                      "sales WHERE +business_id=? AND saleDate BETWEEN ? AND ? GROUP BY d",
                                      {1, from, to}));
    benchmark::DoNotOptimize(db.query("SELECT substr(purchaseDate,1,10) d, SUM(totalAmount) FROM purchases WHERE "
                                      "business_id=? AND purchaseDate BETWEEN ? AND ? GROUP BY d",
                                      {1, from, to}));
    // Customers are the three types named here; suppliers are counted by a statement of their own
    // below.
    benchmark::DoNotOptimize(db.scalar("SELECT COUNT(*) FROM parties WHERE business_id=? AND type IN "
                                       "('Retailer','Wholesaler','Dealer') AND created_at BETWEEN ? AND ?",
                                       {1, from, to}));
    benchmark::DoNotOptimize(db.scalar(
        "SELECT COUNT(*) FROM parties WHERE business_id=? AND type='Supplier' AND created_at BETWEEN ? AND ?",
        {1, from, to}));
    benchmark::DoNotOptimize(db.scalar("SELECT COALESCE(SUM(productStock),0) FROM stocks WHERE business_id=?", {1}));
    // The comparison is strict, so a batch dated today is not yet counted as expired, and a null
    // date passes neither test.
    benchmark::DoNotOptimize(db.scalar("SELECT COALESCE(SUM(productStock),0) FROM stocks WHERE business_id=? AND "
                                       "expire_date<? AND expire_date<>''",
                                       {1, today()}));
}

// The route receives only the duration word and the bare side only the two dates, so each
// registration must pair a word with the span it stands for.
void BM_Dashboard(benchmark::State& state, const char* duration, const char* from, const char* to) {
    bench::BenchPharmacy::enterUntouched();
    Db& db = OfflineDb::open();
    const QString path = QStringLiteral("dashboard?duration=") + QLatin1String(duration);
    bench::compareWithBareSql(state, [&] { benchmark::DoNotOptimize(Api::get(path)); },
                              [&] { bareDashboard(db, from, to); });
    bench::BenchPharmacy::label(state);
}
// Seven days with both ends counted, from the first second of the 12th to the last of the 18th.
BENCHMARK_CAPTURE(BM_Dashboard, weekly, "weekly", "2026-12-12 00:00:00", "2026-12-18 23:59:59")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Dashboard, monthly, "monthly", "2026-12-01 00:00:00", "2026-12-31 23:59:59")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Dashboard, yearly, "yearly", kYearFrom, kYearTo)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tillora
