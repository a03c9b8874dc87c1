#include "office/reports_data.h"

#include "store/db.h"
#include "store/helpers.h"
#include "store/stock_queries.h"
#include "store/errors.h"

#include <sqlite3.h>

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

namespace tillora {

namespace {

using Kind = ReportColumn::Kind;
using Tone = ReportColumn::Tone;

const QString kDash = QString::fromUtf8("\u2014");
const QString kNextDays = QStringLiteral("Next 90 days");

ReportColumn col(const QString& label, const std::string& key, Kind kind, int flex = 0, Tone tone = Tone::plain) {
    if (flex <= 0) flex = (kind == Kind::count) ? 1 : 2;
    return {label, key, kind, flex, tone};
}
ReportColumn text(const QString& label, const std::string& key, int flex) { return col(label, key, Kind::text, flex); }
ReportColumn date(const QString& label, const std::string& key) { return col(label, key, Kind::date, 2); }
ReportColumn count(const QString& label, const std::string& key) { return col(label, key, Kind::count, 1); }
ReportColumn moneyCol(const QString& label, const std::string& key, Tone tone = Tone::plain) {
    return col(label, key, Kind::money, 2, tone);
}

double sumOf(const std::vector<Json>& rows, const std::string& key) {
    double total = 0;
    for (const Json& r : rows) total += reportNumber(r, key);
    return total;
}

QString wholeNumber(size_t n) { return QLocale(QLocale::English).toString(static_cast<qulonglong>(n)); }

// The period's bounds as SQL compares them: a stored date or time whose first
// ten characters lie between the two days lies from `from` to pastDay(`to`).
struct Bounds {
    Json biz;
    std::string from;
    std::string end;
    Args args() const { return {biz, from, end}; }
};
Bounds boundsOf(int64_t businessId, const DateRange& period) {
    QDate a = period.from;
    QDate b = period.to;
    if (a.isValid() && b.isValid() && b < a) std::swap(a, b);
    return {businessId, sstr(sqlDay(a)), pastDay(sstr(sqlDay(b)))};
}

// The period's sales, with the alias s.
const std::string kPeriodSales = "s.business_id = ? AND s.saleDate >= ? AND s.saleDate < ?";

// ---- 1. Profit & Loss ----

ReportResult profitAndLoss(Db& db, int64_t biz, const DateRange& period, bool) {
    const Bounds b = boundsOf(biz, period);
    const auto sales = db.queryOne("SELECT COALESCE(SUM(s.totalAmount), 0) AS S, COALESCE(SUM(s.lossProfit), 0) AS G "
                                   "FROM sales s WHERE " + kPeriodSales,
                                   b.args());
    const double S = sales ? reportNumber(*sales, "S") : 0;
    const double G = sales ? reportNumber(*sales, "G") : 0;
    const double I = db.number("SELECT COALESCE(SUM(amount), 0) FROM incomes WHERE business_id = ? "
                               "AND incomeDate >= ? AND incomeDate < ?",
                               b.args());
    const auto lines = db.query(
        "SELECT COALESCE(c.categoryName, 'Other') AS name, SUM(e.amount) AS total FROM expenses e "
        "LEFT JOIN expense_categories c ON c.id = e.expense_category_id WHERE e.business_id = ? "
        "AND e.expenseDate >= ? AND e.expenseDate < ? GROUP BY 1 ORDER BY total DESC, name",
        b.args());
    const double E = sumOf(lines, "total");
    const double L = db.number("SELECT COALESCE(SUM(-difference * unit_cost), 0) FROM stock_adjustments "
                               "WHERE business_id = ? AND adjust_date >= ? AND adjust_date < ? AND difference < 0",
                               b.args());
    const double N = G + I - E - L;

    ReportResult r;
    const auto add = [&](const QString& line, double amount, bool bold) {
        r.rows.push_back(Json{{"line", sstr(line)}, {"amount", amount}, {"bold", bold}});
    };
    add(QStringLiteral("Sales"), S, false);
    add(QStringLiteral("Cost of medicines sold"), S - G, false);
    add(QStringLiteral("Gross profit"), G, true);
    add(QStringLiteral("Other income"), I, false);
    for (const Json& l : lines)
        add(QStringLiteral("Expense: ") + qstr(asText(l.value("name", Json()))), reportNumber(l, "total"), false);
    if (L > 0) add(QStringLiteral("Stock losses (stock take)"), L, false);
    add(QStringLiteral("NET PROFIT"), N, true);
    r.columns = {col(QStringLiteral("Line"), "line", Kind::line, 5), col(QStringLiteral("KSh"), "amount", Kind::lineMoney, 2)};
    r.totals = {{QStringLiteral("Sales"), kes(S)},
                {QStringLiteral("Gross margin"),
                 S > 0 ? QString::number(G / S * 100, 'f', 1) + QLatin1Char('%') : kDash},
                {QStringLiteral("Net profit"), kes(N)}};
    return r;
}

// ---- 2. Sales by day ----

ReportResult salesByDay(Db& db, int64_t biz, const DateRange& period, bool seeProfit) {
    const Bounds b = boundsOf(biz, period);
    ReportResult r;
    r.rows = db.query("SELECT substr(s.saleDate, 1, 10) AS d, COUNT(*) AS n, SUM(s.totalAmount) AS total, "
                      "SUM(s.lossProfit) AS profit, SUM(s.dueAmount) AS credit FROM sales s WHERE " + kPeriodSales +
                          " GROUP BY d ORDER BY d",
                      b.args());
    r.columns = {date(QStringLiteral("Date"), "d"), count(QStringLiteral("Receipts"), "n"),
                 moneyCol(QStringLiteral("Sales"), "total"), moneyCol(QStringLiteral("On credit"), "credit")};
    if (seeProfit) r.columns.push_back(moneyCol(QStringLiteral("Profit"), "profit"));
    const Json* best = nullptr;
    for (const Json& row : r.rows)
        if (!best || reportNumber(row, "total") > reportNumber(*best, "total")) best = &row;
    r.totals = {{QStringLiteral("Sales"), kes(sumOf(r.rows, "total"))},
                {QStringLiteral("Receipts"), qty(Json(sumOf(r.rows, "n")))},
                {QStringLiteral("Best day"), best ? dayOf(best->value("d", Json())) : kDash}};
    return r;
}

// ---- 3 and 4. Sales by medicine and by category ----

// The period's sale lines with each sale's bill discount and the rest of its
// total (tax, rounding) spread over its lines in proportion to their value:
// a line's share of sales is its value × the sale's total ÷ the sale's lines'
// value, its profit its own less the same share of the bill discount. So the
// lines of a sale add up to the sale's total and profit, and both reports
// agree with Profit & Loss and Sales by day.
//
// The lines are read once, a sale's lines one after the other, and added up
// here by product: a GROUP BY would sort half a million lines of a year.
struct ProductSums {
    double q = 0, sales = 0, cost = 0, profit = 0;
    bool sold = false; // some line of the period names the product
};
// The sums by product id. Ids are small whole numbers, so a vector indexed by
// the id holds them without hashing half a million lines; an id past that
// range goes to a map.
class ProductTable {
public:
    ProductSums& at(int64_t id) {
        if (id >= 0 && id < kDense) {
            if (static_cast<size_t>(id) >= dense.size()) dense.resize(static_cast<size_t>(id) + 1);
            return dense[static_cast<size_t>(id)];
        }
        return sparse[id];
    }
    const ProductSums* find(int64_t id) const {
        const ProductSums* p = nullptr;
        if (id >= 0 && static_cast<size_t>(id) < dense.size()) p = &dense[static_cast<size_t>(id)];
        else if (const auto it = sparse.find(id); it != sparse.end()) p = &it->second;
        return p && p->sold ? p : nullptr;
    }
    size_t capacity() const { return dense.size() + sparse.size(); }

private:
    static constexpr int64_t kDense = 1 << 20;
    std::vector<ProductSums> dense;
    std::unordered_map<int64_t, ProductSums> sparse;
};
ProductTable spreadLines(Db& db, const Bounds& b) {
    sqlite3_stmt* stmt = nullptr;
    const std::string sql =
        "SELECT s.id, s.totalAmount, s.discountAmount, d.product_id, d.quantities, "
        "d.price * d.quantities - d.discount, d.purchase_price * d.quantities, d.lossProfit "
        "FROM sales s JOIN sale_details d ON d.sale_id = s.id WHERE " + kPeriodSales;
    if (sqlite3_prepare_v2(db.raw(), sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        throw DbError(sqlite3_errcode(db.raw()), sqlite3_errmsg(db.raw()));
    struct Finish {
        sqlite3_stmt* s;
        ~Finish() { sqlite3_finalize(s); }
    } finish{stmt};
    sqlite3_bind_int64(stmt, 1, asInt(b.biz));
    sqlite3_bind_text(stmt, 2, b.from.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 3, b.end.c_str(), -1, SQLITE_TRANSIENT);

    struct Line {
        int64_t product;
        double q, v, c, lp;
    };
    ProductTable sums;
    std::vector<Line> sale;
    double total = 0, discount = 0;
    const auto flush = [&] {
        double value = 0;
        for (const Line& l : sale) value += l.v;
        for (const Line& l : sale) {
            ProductSums& p = sums.at(l.product);
            p.sold = true;
            p.q += l.q;
            p.cost += l.c;
            p.sales += value != 0 ? l.v * total / value : 0;
            p.profit += l.lp - (value != 0 ? discount * l.v / value : 0);
        }
        sale.clear();
    };
    int64_t current = -1;
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) throw DbError(rc, sqlite3_errmsg(db.raw()));
        const int64_t id = sqlite3_column_int64(stmt, 0);
        if (id != current) {
            flush();
            current = id;
            total = sqlite3_column_double(stmt, 1);
            discount = sqlite3_column_double(stmt, 2);
        }
        sale.push_back({sqlite3_column_int64(stmt, 3), sqlite3_column_double(stmt, 4), sqlite3_column_double(stmt, 5),
                        sqlite3_column_double(stmt, 6), sqlite3_column_double(stmt, 7)});
    }
    flush();
    return sums;
}

// The rows of products (id, name, category) that exist, by the sums of their
// lines; largest sales first (ties by name, then id). The products are
// stepped through once and only those with lines become rows; the rows are
// ordered as plain numbers before any of them is made.
std::vector<Json> rowsOf(Db& db, const Bounds& b, const ProductTable& sums,
                         bool byCategory) {
    struct Group {
        int64_t id = 0;
        std::string name;
        ProductSums sums;
    };
    std::vector<Group> groups;
    groups.reserve(byCategory ? 64 : std::min<size_t>(sums.capacity(), 65536));
    std::unordered_map<std::string, size_t> categoryAt; // by category name

    sqlite3_stmt* stmt = nullptr;
    const char* sql = byCategory ? "SELECT p.id, COALESCE(c.categoryName, 'Uncategorised') FROM products p "
                                   "LEFT JOIN categories c ON c.id = p.category_id WHERE p.business_id = ?"
                                 : "SELECT p.id, p.productName FROM products p WHERE p.business_id = ?";
    if (sqlite3_prepare_v2(db.raw(), sql, -1, &stmt, nullptr) != SQLITE_OK)
        throw DbError(sqlite3_errcode(db.raw()), sqlite3_errmsg(db.raw()));
    struct Finish {
        sqlite3_stmt* s;
        ~Finish() { sqlite3_finalize(s); }
    } finish{stmt};
    sqlite3_bind_int64(stmt, 1, asInt(b.biz));
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) throw DbError(rc, sqlite3_errmsg(db.raw()));
        const int64_t id = sqlite3_column_int64(stmt, 0);
        const ProductSums* found = sums.find(id);
        if (!found) continue;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        std::string name = text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, 1))) : std::string();
        Group* g = nullptr;
        if (byCategory) {
            const auto [at, added] = categoryAt.try_emplace(name, groups.size());
            if (added) groups.push_back({0, std::move(name), {}});
            g = &groups[at->second];
        } else {
            groups.push_back({id, std::move(name), {}});
            g = &groups.back();
        }
        g->sums.q += found->q;
        g->sums.sales += found->sales;
        g->sums.cost += found->cost;
        g->sums.profit += found->profit;
    }
    std::sort(groups.begin(), groups.end(), [](const Group& x, const Group& y) {
        if (x.sums.sales != y.sums.sales) return x.sums.sales > y.sums.sales;
        if (x.name != y.name) return x.name < y.name;
        return x.id < y.id;
    });
    std::vector<Json> rows;
    rows.reserve(groups.size());
    for (Group& g : groups) {
        Json row = Json::object();
        if (!byCategory) row["id"] = g.id;
        row["name"] = std::move(g.name);
        row["q"] = g.sums.q;
        row["sales"] = g.sums.sales;
        row["cost"] = g.sums.cost;
        row["profit"] = g.sums.profit;
        rows.push_back(std::move(row));
    }
    return rows;
}

// What the rows leave out of the period's sales: lines of medicines since
// deleted, and sales whose lines are worth nothing. "" when nothing is.
QString leftOutNote(Db& db, const Bounds& b, double listed) {
    const double all = db.number("SELECT COALESCE(SUM(s.totalAmount), 0) FROM sales s WHERE " + kPeriodSales, b.args());
    const double gap = all - listed;
    if (std::fabs(gap) < 0.005) return {};
    return QStringLiteral("%1 of the period's sales (%2) is not in this list: medicines since deleted, or receipts "
                          "without priced lines.")
        .arg(kes(gap), kes(all));
}

ReportResult salesByMedicine(Db& db, int64_t biz, const DateRange& period, bool seeProfit) {
    const Bounds b = boundsOf(biz, period);
    ReportResult r;
    r.rows = rowsOf(db, b, spreadLines(db, b), false);
    r.columns = {text(QStringLiteral("Medicine"), "name", 5), count(QStringLiteral("Qty"), "q"),
                 moneyCol(QStringLiteral("Sales"), "sales")};
    if (seeProfit) {
        r.columns.push_back(moneyCol(QStringLiteral("Cost"), "cost"));
        r.columns.push_back(moneyCol(QStringLiteral("Profit"), "profit"));
        r.columns.push_back(col(QStringLiteral("Margin"), "margin", Kind::margin, 2));
    }
    const double sales = sumOf(r.rows, "sales");
    r.totals = {{QStringLiteral("Medicines sold"), wholeNumber(r.rows.size())},
                {QStringLiteral("Sales"), kes(sales)}};
    r.note = leftOutNote(db, b, sales);
    return r;
}

ReportResult salesByCategory(Db& db, int64_t biz, const DateRange& period, bool seeProfit) {
    const Bounds b = boundsOf(biz, period);
    ReportResult r;
    r.rows = rowsOf(db, b, spreadLines(db, b), true);
    r.columns = {text(QStringLiteral("Category"), "name", 4), count(QStringLiteral("Qty"), "q"),
                 moneyCol(QStringLiteral("Sales"), "sales")};
    if (seeProfit) r.columns.push_back(moneyCol(QStringLiteral("Profit"), "profit"));
    const double sales = sumOf(r.rows, "sales");
    r.totals = {{QStringLiteral("Sales"), kes(sales)}};
    r.note = leftOutNote(db, b, sales);
    return r;
}

// ---- 5. Sales by cashier ----

ReportResult salesByCashier(Db& db, int64_t biz, const DateRange& period, bool) {
    const Bounds b = boundsOf(biz, period);
    ReportResult r;
    r.rows = db.query("SELECT s.user_id AS id, COALESCE(u.name, 'Unknown') AS name, COUNT(*) AS n, "
                      "SUM(s.totalAmount) AS total, SUM(s.dueAmount) AS credit FROM sales s "
                      "LEFT JOIN users u ON u.id = s.user_id WHERE " + kPeriodSales +
                          " GROUP BY s.user_id ORDER BY total DESC",
                      b.args());
    r.columns = {text(QStringLiteral("Cashier"), "name", 4), count(QStringLiteral("Receipts"), "n"),
                 moneyCol(QStringLiteral("Sales"), "total"), moneyCol(QStringLiteral("On credit"), "credit")};
    r.totals = {{QStringLiteral("Sales"), kes(sumOf(r.rows, "total"))}};
    return r;
}

// ---- 6. Sales by payment method ----

ReportResult salesByPayment(Db& db, int64_t biz, const DateRange& period, bool) {
    const Bounds b = boundsOf(biz, period);
    ReportResult r;
    r.rows = db.query("SELECT pt.id AS id, pt.name AS name, COUNT(DISTINCT x.sale_id) AS n, SUM(x.amount) AS total "
                      "FROM sales s JOIN sale_payment_types x ON x.sale_id = s.id "
                      "JOIN payment_types pt ON pt.id = x.payment_type_id WHERE " + kPeriodSales +
                          " GROUP BY pt.id ORDER BY total DESC",
                      b.args());
    const auto sums = db.queryOne("SELECT COALESCE(SUM(s.dueAmount), 0) AS C, COALESCE(SUM(s.totalAmount), 0) AS S "
                                  "FROM sales s WHERE " + kPeriodSales,
                                  b.args());
    const double C = sums ? reportNumber(*sums, "C") : 0;
    const double S = sums ? reportNumber(*sums, "S") : 0;
    const double collected = sumOf(r.rows, "total");
    if (C > 0) r.rows.push_back(Json{{"name", "Still on credit"}, {"n", Json()}, {"total", C}});
    // The payment lines hold what was handed over, change included, and
    // are not rewritten by a return: say what sets them apart from the
    // sales, so the rows add up to the period's sales.
    const double gap = S - C - collected;
    if (std::fabs(gap) >= 0.005)
        r.rows.push_back(Json{{"name", gap < 0 ? "Change given and refunds" : "Paid, method not recorded"},
                              {"n", Json()},
                              {"total", gap}});
    r.columns = {text(QStringLiteral("Method"), "name", 4), count(QStringLiteral("Receipts"), "n"),
                 moneyCol(QStringLiteral("Amount"), "total")};
    r.totals = {{QStringLiteral("Collected"), kes(collected)}, {QStringLiteral("On credit"), kes(C)}};
    return r;
}

// ---- 7. Busy hours ----

ReportResult busyHours(Db& db, int64_t biz, const DateRange& period, bool) {
    const Bounds b = boundsOf(biz, period);
    ReportResult r;
    r.rows = db.query("SELECT substr(s.saleDate, 12, 2) AS h, COUNT(*) AS n, SUM(s.totalAmount) AS total "
                      "FROM sales s WHERE " + kPeriodSales + " AND length(s.saleDate) >= 13 GROUP BY h ORDER BY h",
                      b.args());
    double scale = 0;
    for (const Json& row : r.rows) scale = std::max(scale, reportNumber(row, "n"));
    if (scale <= 0) scale = 1;
    for (Json& row : r.rows) row["share"] = reportNumber(row, "n") / scale;
    r.columns = {col(QStringLiteral("Hour"), "h", Kind::hour, 2), col(QStringLiteral("Customers"), "n", Kind::bar, 5),
                 moneyCol(QStringLiteral("Sales"), "total")};
    return r;
}

// ---- 8. Purchases by supplier ----

ReportResult purchasesBySupplier(Db& db, int64_t biz, const DateRange& period, bool) {
    const Bounds b = boundsOf(biz, period);
    ReportResult r;
    r.rows = db.query("SELECT pu.party_id AS id, COALESCE(pa.name, ?) AS name, COUNT(*) AS n, "
                      "SUM(pu.totalAmount) AS total, SUM(pu.paidAmount) AS paid, SUM(pu.dueAmount) AS due "
                      "FROM purchases pu LEFT JOIN parties pa ON pa.id = pu.party_id WHERE pu.business_id = ? "
                      "AND pu.purchaseDate >= ? AND pu.purchaseDate < ? GROUP BY pu.party_id ORDER BY total DESC",
                      {sstr(kDash), b.biz, b.from, b.end});
    r.columns = {text(QStringLiteral("Supplier"), "name", 4), count(QStringLiteral("Invoices"), "n"),
                 moneyCol(QStringLiteral("Total"), "total"), moneyCol(QStringLiteral("Paid"), "paid"),
                 moneyCol(QStringLiteral("Owed"), "due", Tone::red)};
    r.totals = {{QStringLiteral("Bought"), kes(sumOf(r.rows, "total"))},
                {QStringLiteral("Still owed"), kes(sumOf(r.rows, "due"))}};
    return r;
}

// ---- 9. Returns ----

ReportResult returns(Db& db, int64_t biz, const DateRange& period, bool) {
    const Bounds b = boundsOf(biz, period);
    ReportResult r;
    // The lines' amounts are summed once per table and joined, not looked up
    // for each return (the lines have no index by their return).
    r.rows = db.query(
        "SELECT 'c' || x.id AS id, 'Customer' AS kind, x.invoice_no AS no, x.return_date AS d, "
        "s.invoiceNumber AS ref, COALESCE(a.amount, 0) AS amount FROM sale_returns x JOIN sales s ON s.id = x.sale_id "
        "LEFT JOIN (SELECT sale_return_id, SUM(return_amount) AS amount FROM sale_return_details "
        "GROUP BY sale_return_id) a ON a.sale_return_id = x.id "
        "WHERE x.business_id = ? AND x.return_date >= ? AND x.return_date < ? "
        "UNION ALL SELECT 'p' || x.id, 'To supplier', x.invoice_no, x.return_date, pu.invoiceNumber, "
        "COALESCE(a.amount, 0) FROM purchase_returns x JOIN purchases pu ON pu.id = x.purchase_id "
        "LEFT JOIN (SELECT purchase_return_id, SUM(return_amount) AS amount FROM purchase_return_details "
        "GROUP BY purchase_return_id) a ON a.purchase_return_id = x.id "
        "WHERE x.business_id = ? AND x.return_date >= ? AND x.return_date < ? ORDER BY d DESC",
        {b.biz, b.from, b.end, b.biz, b.from, b.end});
    double customer = 0;
    double supplier = 0;
    for (const Json& row : r.rows)
        (row.value("kind", "") == "Customer" ? customer : supplier) += reportNumber(row, "amount");
    r.columns = {text(QStringLiteral("Type"), "kind", 2), text(QStringLiteral("Return"), "no", 2),
                 date(QStringLiteral("Date"), "d"), text(QStringLiteral("Original"), "ref", 2),
                 moneyCol(QStringLiteral("Amount"), "amount")};
    r.totals = {{QStringLiteral("Customer returns"), kes(customer)}, {QStringLiteral("To suppliers"), kes(supplier)}};
    return r;
}

// ---- 10. Stock valuation ----

ReportResult stockValuation(Db& db, int64_t biz, const DateRange&, bool) {
    ReportResult r;
    r.rows = db.query("SELECT st.product_id AS id, p.productName AS name, SUM(st.productStock) AS q, "
                      "SUM(st.productStock * st.purchase_with_tax) AS cost, SUM(st.productStock * st.sales_price) AS "
                      "retail FROM stocks st JOIN products p ON p.id = st.product_id WHERE st.business_id = ? "
                      "AND st.productStock > 0 GROUP BY st.product_id ORDER BY cost DESC",
                      {biz});
    r.columns = {text(QStringLiteral("Medicine"), "name", 5), count(QStringLiteral("Qty"), "q"),
                 moneyCol(QStringLiteral("At cost"), "cost"), moneyCol(QStringLiteral("At selling price"), "retail")};
    const double cost = sumOf(r.rows, "cost");
    const double retail = sumOf(r.rows, "retail");
    r.totals = {{QStringLiteral("At cost"), kes(cost)},
                {QStringLiteral("At selling price"), kes(retail)},
                {QStringLiteral("Possible profit"), kes(retail - cost)}};
    return r;
}

// ---- 11. Expiry report ----

ReportResult expiry(Db& db, int64_t biz, const DateRange& period, bool) {
    const Bounds b = boundsOf(biz, period);
    ReportResult r;
    r.rows = db.query("SELECT st.id AS id, p.productName AS name, st.batch_no AS batch, st.expire_date AS exp, "
                      "st.productStock AS q, st.productStock * st.purchase_with_tax AS cost FROM stocks st "
                      "JOIN products p ON p.id = st.product_id WHERE st.business_id = ? AND st.productStock > 0 "
                      "AND st.expire_date > '' AND st.expire_date >= ? AND st.expire_date < ? "
                      "ORDER BY st.expire_date, st.id",
                      b.args());
    r.columns = {text(QStringLiteral("Medicine"), "name", 5), text(QStringLiteral("Batch"), "batch", 2),
                 date(QStringLiteral("Expiry"), "exp"), count(QStringLiteral("Qty"), "q"),
                 moneyCol(QStringLiteral("Value at cost"), "cost", Tone::red)};
    r.totals = {{QStringLiteral("Batches"), wholeNumber(r.rows.size())},
                {QStringLiteral("Value at risk"), kes(sumOf(r.rows, "cost"))}};
    return r;
}

// ---- 12. Dead stock ----

ReportResult deadStock(Db& db, int64_t biz, const DateRange& period, bool) {
    const Bounds b = boundsOf(biz, period);
    ReportResult r;
    // The medicines sold in the period are found first, once, from the
    // period's sales; the batches in stock are then checked against that set.
    r.rows = db.query("WITH sold AS MATERIALIZED (SELECT DISTINCT d.product_id FROM sales s "
                      "JOIN sale_details d ON d.sale_id = s.id WHERE " + kPeriodSales +
                          ") SELECT st.product_id AS id, p.productName AS name, SUM(st.productStock) AS q, "
                          "SUM(st.productStock * st.purchase_with_tax) AS cost, MIN(NULLIF(st.expire_date, '')) AS exp "
                          "FROM stocks st JOIN products p ON p.id = st.product_id WHERE st.business_id = ? "
                          "AND st.productStock > 0 AND st.product_id NOT IN (SELECT product_id FROM sold "
                          "WHERE product_id IS NOT NULL) GROUP BY st.product_id HAVING cost > 0 ORDER BY cost DESC",
                      {b.biz, b.from, b.end, b.biz});
    r.columns = {text(QStringLiteral("Medicine"), "name", 5), count(QStringLiteral("Qty"), "q"),
                 date(QStringLiteral("Next expiry"), "exp"),
                 moneyCol(QStringLiteral("Money tied up"), "cost", Tone::amber)};
    r.totals = {{QStringLiteral("Medicines"), wholeNumber(r.rows.size())},
                {QStringLiteral("Money tied up"), kes(sumOf(r.rows, "cost"))}};
    return r;
}

// ---- 13. Stock losses ----

ReportResult stockLosses(Db& db, int64_t biz, const DateRange& period, bool) {
    const Bounds b = boundsOf(biz, period);
    ReportResult r;
    r.rows = db.query("SELECT id, product_name AS name, batch_no AS batch, adjust_date AS d, system_qty AS sys, "
                      "counted_qty AS counted, difference AS diff, difference * unit_cost AS value, reason, "
                      "adjusted_by AS who FROM stock_adjustments WHERE business_id = ? AND adjust_date >= ? "
                      "AND adjust_date < ? ORDER BY adjust_date DESC, id DESC",
                      b.args());
    r.columns = {text(QStringLiteral("Medicine"), "name", 4), text(QStringLiteral("Batch"), "batch", 2),
                 date(QStringLiteral("Date"), "d"),           count(QStringLiteral("System"), "sys"),
                 count(QStringLiteral("Counted"), "counted"), count(QStringLiteral("Difference"), "diff"),
                 moneyCol(QStringLiteral("Value"), "value"),  text(QStringLiteral("Reason"), "reason", 3),
                 text(QStringLiteral("By"), "who", 2)};
    r.totals = {{QStringLiteral("Net value"), kes(sumOf(r.rows, "value"))}};
    return r;
}

// ---- 14. Debt collections ----

ReportResult debtCollections(Db& db, int64_t biz, const DateRange& period, bool) {
    const Bounds b = boundsOf(biz, period);
    ReportResult r;
    r.rows = db.query("SELECT dc.id, dc.paymentDate AS d, pa.name AS name, pa.type AS type, dc.invoiceNumber AS inv, "
                      "pt.name AS method, dc.payDueAmount AS amount, u.name AS who FROM due_collects dc "
                      "LEFT JOIN parties pa ON pa.id = dc.party_id LEFT JOIN payment_types pt ON pt.id = "
                      "dc.payment_type_id LEFT JOIN users u ON u.id = dc.user_id WHERE dc.business_id = ? "
                      "AND dc.paymentDate >= ? AND dc.paymentDate < ? ORDER BY dc.paymentDate DESC, dc.id DESC",
                      b.args());
    double received = 0;
    for (const Json& row : r.rows)
        if (row.value("type", Json()) != Json("Supplier")) received += reportNumber(row, "amount");
    r.columns = {date(QStringLiteral("Date"), "d"),
                 col(QStringLiteral("Name"), "name", Kind::party, 3),
                 col(QStringLiteral("Direction"), "type", Kind::direction, 2),
                 text(QStringLiteral("Invoice"), "inv", 2),
                 text(QStringLiteral("Method"), "method", 2),
                 moneyCol(QStringLiteral("Amount"), "amount"),
                 text(QStringLiteral("By"), "who", 2)};
    r.totals = {{QStringLiteral("Received"), kes(received)},
                {QStringLiteral("Paid to suppliers"), kes(sumOf(r.rows, "amount") - received)}};
    return r;
}

ReportEntry entry(const char* title, const char* subtitle, DeskIcon icon, bool profitOnly, bool ranged,
                  decltype(ReportEntry::run) run) {
    return {QString::fromUtf8(title), QString::fromUtf8(subtitle), icon, profitOnly, ranged, std::move(run)};
}

} // namespace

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

bool ReportColumn::sortable() const {
    return kind != Kind::line && kind != Kind::lineMoney && kind != Kind::party && kind != Kind::direction;
}

const std::vector<ReportEntry>& reportCatalogue() {
    static const std::vector<ReportEntry> entries = {
        entry("Profit & Loss", "Sales, cost of medicines, expenses and net profit", DeskIcon::scale, true, true,
              profitAndLoss),
        entry("Sales by day", "Receipts, sales and profit for each day", DeskIcon::calendar, false, true, salesByDay),
        entry("Sales by medicine", "Quantity, sales, cost and profit per medicine", DeskIcon::medicine, false, true,
              salesByMedicine),
        entry("Sales by category", "Which kinds of medicine bring in money", DeskIcon::layers, false, true,
              salesByCategory),
        entry("Sales by cashier", "Receipts and takings per staff member", DeskIcon::badge, true, true, salesByCashier),
        entry("Sales by payment method", "Cash, M-Pesa, card, insurance and credit", DeskIcon::wallet, false, true,
              salesByPayment),
        entry("Busy hours", "When customers come, to plan staff", DeskIcon::clock, false, true, busyHours),
        entry("Purchases by supplier", "What was bought from whom", DeskIcon::truck, false, true, purchasesBySupplier),
        entry("Returns", "Customer returns and returns to suppliers", DeskIcon::repeat, false, true, returns),
        entry("Stock valuation", "What the stock on hand is worth today", DeskIcon::box, true, false, stockValuation),
        entry("Expiry report", "Batches that expire in the chosen period, and value at risk", DeskIcon::calendarOff,
              false, true, expiry),
        entry("Dead stock", "In stock but not sold in the chosen period", DeskIcon::hourglass, true, true, deadStock),
        entry("Stock losses", "Differences found at stock take", DeskIcon::trendDown, true, true, stockLosses),
        entry("Debt collections", "Payments received from customers and paid to suppliers", DeskIcon::coins, false,
              true, debtCollections),
    };
    return entries;
}

std::vector<const ReportEntry*> reportList(bool seeProfit) {
    std::vector<const ReportEntry*> list;
    for (const ReportEntry& e : reportCatalogue())
        if (seeProfit || !e.profitOnly) list.push_back(&e);
    return list;
}

const ReportEntry* reportNamed(const QString& title) {
    for (const ReportEntry& e : reportCatalogue())
        if (e.title == title) return &e;
    return nullptr;
}

DateRange reportPeriod(const ReportEntry& entry, const DateRange& chosen, const QDate& today) {
    if (entry.title == QLatin1String("Expiry report") && chosen.label == QLatin1String("This month"))
        return {today, today.addDays(90), kNextDays};
    DateRange period = chosen;
    if (period.from.isValid() && period.to.isValid() && period.to < period.from) std::swap(period.from, period.to);
    return period;
}

QString reportPeriodText(const ReportEntry& entry, const DateRange& period) {
    if (!entry.ranged) return {};
    if (period.label == kNextDays) return kNextDays + QStringLiteral(", ") + period.text();
    return period.text();
}

QString reportExportTitle(const ReportEntry& entry, const DateRange& period) {
    return entry.title + QLatin1Char(' ') + reportPeriodText(entry, period);
}

} // namespace tillora
