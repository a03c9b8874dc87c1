// Sales by medicine and by category.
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

#include "office/report_parts.h"
#include "store/translatable.h"

namespace tillora::reportparts {

namespace {

// ---- 3 and 4. Sales by medicine and by category ----

// The period's sale lines with each sale's bill discount and the rest of its
// total (tax, rounding) spread over its lines in proportion to their value:
// a line's share of sales is its value × the sale's total ÷ the sale's lines'
// value, its profit its own less the same share of the bill discount. So the
// lines of a sale add up to the sale's total and profit, and both reports
// agree with Profit & Loss and Sales by day.
//
// The shares are kept added up per medicine and day, and per medicine and
// month (store/day_sums.h): a year is read as its whole months and the days
// around them, some 200,000 rows at most, not its million lines.
struct ProductSums {
    double q = 0, sales = 0, cost = 0, profit = 0;
    int64_t lines = 0; // the period's lines that name the product
};
// The sums by product id. Ids are small whole numbers, so a vector indexed by
// the id holds them without hashing every row; an id past that range goes to
// a map.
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
        return p && p->lines > 0 ? p : nullptr;
    }
    size_t capacity() const { return dense.size() + sparse.size(); }

private:
    static constexpr int64_t kDense = 1 << 20;
    std::vector<ProductSums> dense;
    std::unordered_map<int64_t, ProductSums> sparse;
};
ProductTable spreadLines(Db& db, const Bounds& b) {
    Args args;
    const std::string sql =
        medicineSumsOf(asInt(b.biz), b.from, b.end, "product_id, lines, q, sales, cost, profit", args);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db.raw(), sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        throw DbError(sqlite3_errcode(db.raw()), sqlite3_errmsg(db.raw()));
    struct Finish {
        sqlite3_stmt* s;
        ~Finish() { sqlite3_finalize(s); }
    } finish{stmt};
    // The arguments are the business's id and day or month texts.
    for (size_t i = 0; i < args.size(); ++i) {
        const int at = static_cast<int>(i) + 1;
        if (args[i].is_string()) {
            const std::string& text = args[i].get_ref<const std::string&>();
            sqlite3_bind_text(stmt, at, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_int64(stmt, at, asInt(args[i]));
        }
    }
    ProductTable sums;
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) throw DbError(rc, sqlite3_errmsg(db.raw()));
        ProductSums& p = sums.at(sqlite3_column_int64(stmt, 0));
        p.lines += sqlite3_column_int64(stmt, 1);
        p.q += sqlite3_column_double(stmt, 2);
        p.sales += sqlite3_column_double(stmt, 3);
        p.cost += sqlite3_column_double(stmt, 4);
        p.profit += sqlite3_column_double(stmt, 5);
    }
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
    const double all = db.number("SELECT TOTAL(s.total) FROM sale_day_sums s WHERE " + kPeriodDays, b.args());
    const double gap = all - listed;
    if (std::fabs(gap) < 0.005) return {};
    return QStringLiteral("%1 of the period's sales (%2) is not in this list: medicines since deleted, or receipts "
                          "without priced lines.")
        .arg(kes(gap), kes(all));
}

} // namespace

ReportResult salesByMedicine(Db& db, int64_t biz, const DateRange& period, bool seeProfit) {
    const Bounds b = boundsOf(biz, period);
    ReportResult r;
    r.rows = rowsOf(db, b, spreadLines(db, b), false);
    r.columns = {text(TLT("Medicine"), "name", 5), count(TLT("Qty"), "q"),
                 moneyCol(TLT("Sales"), "sales")};
    if (seeProfit) {
        r.columns.push_back(moneyCol(TLT("Cost"), "cost"));
        r.columns.push_back(moneyCol(TLT("Profit"), "profit"));
        r.columns.push_back(col(TLT("Margin"), "margin", Kind::margin, 2));
    }
    const double sales = sumOf(r.rows, "sales");
    r.totals = {{TLT("Medicines sold"), wholeNumber(r.rows.size())},
                {TLT("Sales"), kes(sales)}};
    r.note = leftOutNote(db, b, sales);
    return r;
}

ReportResult salesByCategory(Db& db, int64_t biz, const DateRange& period, bool seeProfit) {
    const Bounds b = boundsOf(biz, period);
    ReportResult r;
    r.rows = rowsOf(db, b, spreadLines(db, b), true);
    r.columns = {text(TLT("Category"), "name", 4), count(TLT("Qty"), "q"),
                 moneyCol(TLT("Sales"), "sales")};
    if (seeProfit) r.columns.push_back(moneyCol(TLT("Profit"), "profit"));
    const double sales = sumOf(r.rows, "sales");
    r.totals = {{TLT("Sales"), kes(sales)}};
    r.note = leftOutNote(db, b, sales);
    return r;
}

} // namespace tillora::reportparts
