#include "office/insights_data.h"
#include "desk/kit/swahili.h"

#include "desk/formats.h"
#include "office/report_parts.h"
#include "office/reports_data.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/stock_queries.h"
#include "store/helpers.h"

#include <algorithm>
#include <unordered_map>

#include <sqlite3.h>

namespace tillora {

namespace {

// Shares are compared with a hair of room, so a running share that is 0.8 or
// 0.95 in decimal (70 + 10 of 100) is not pushed past its bound by binary
// rounding of the sums.
constexpr double kRoom = 1e-9;

double at(const std::optional<Json>& row, const char* key) {
    return row ? asNum(row->value(key, Json())) : 0.0;
}

// A statement stepped by hand: the insights read tens of thousands of rows,
// which cost more made into Json objects than read.
class Stepper {
public:
    Stepper(Db& db, const std::string& sql) : db(db) {
        if (sqlite3_prepare_v2(db.raw(), sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
            throw DbError(sqlite3_errcode(db.raw()), sqlite3_errmsg(db.raw()));
    }
    ~Stepper() { sqlite3_finalize(stmt); }
    Stepper(const Stepper&) = delete;
    Stepper& operator=(const Stepper&) = delete;
    // Starts the statement again with these arguments (ids and texts).
    void bind(const Args& args) {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        for (size_t i = 0; i < args.size(); ++i) {
            const int at = static_cast<int>(i) + 1;
            if (args[i].is_string()) {
                const std::string& text = args[i].get_ref<const std::string&>();
                sqlite3_bind_text(stmt, at, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_int64(stmt, at, asInt(args[i]));
            }
        }
    }
    // Starts the statement again with the parameter `name` set to `id`, the
    // others as bound before.
    void bindId(const char* name, int64_t id) {
        sqlite3_reset(stmt);
        sqlite3_bind_int64(stmt, sqlite3_bind_parameter_index(stmt, name), id);
    }
    // The next row; false at the end.
    bool step() {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) return false;
        if (rc != SQLITE_ROW) throw DbError(rc, sqlite3_errmsg(db.raw()));
        return true;
    }
    bool isNull(int col) const { return sqlite3_column_type(stmt, col) == SQLITE_NULL; }
    int64_t id(int col) const { return sqlite3_column_int64(stmt, col); }
    double number(int col) const { return sqlite3_column_double(stmt, col); }
    std::string text(int col) const {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
        return bytes ? std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(stmt, col))) : std::string();
    }
    Json value(int col) const { return isNull(col) ? Json() : Json(text(col)); }

private:
    Db& db;
    sqlite3_stmt* stmt = nullptr;
};

// Adds up the rows of `sql` (product id, quantity, value, profit) by product.
struct Sums {
    double q = 0, v = 0, m = 0;
};
void addUp(Db& db, const std::string& sql, const Args& args, std::unordered_map<int64_t, Sums>& sums) {
    Stepper rows(db, sql);
    rows.bind(args);
    while (rows.step()) {
        Sums& x = sums[rows.id(0)];
        x.q += rows.number(1);
        x.v += rows.number(2);
        x.m += rows.number(3);
    }
}

// The period from `start` on, split where the day sums can take over: the
// start's own day is read from its sales (one stored on that day before
// `start`, a date without a time, is not in the period), the days from
// `after` on from the sums, which keep a sale by its day.
struct Split {
    std::string start; // "yyyy-MM-dd 00:00:00"
    std::string after; // the day after the start's
    std::string end;   // past the last day the medicine sums hold ("" for none)
};

// The products sold in the period (n, q, v, m), largest value first: v is the
// lines as priced, before any discount, m their own profit.
struct Sold {
    Json name;
    Sums sums;
};
std::vector<Sold> productsSold(Db& db, int64_t businessId, const Split& at) {
    std::unordered_map<int64_t, Sums> sums;
    addUp(db,
          "SELECT d.product_id, d.quantities, d.quantities * d.price, d.lossProfit FROM sales s "
          "JOIN sale_details d ON d.sale_id = s.id WHERE s.business_id = ? AND s.saleDate >= ? AND s.saleDate < ?",
          {businessId, at.start, at.after}, sums);
    if (at.end > at.after) {
        Args args;
        const std::string sql =
            reportparts::medicineSumsOf(businessId, at.after, at.end, "product_id, q, gross, line_profit", args);
        addUp(db, sql, args, sums);
    }
    std::vector<Sold> rows;
    if (sums.empty()) return rows;
    // The business's medicines stepped through once; only those sold are kept.
    Stepper products(db, "SELECT id, productName FROM products WHERE business_id = ?");
    products.bind({businessId});
    while (products.step()) {
        const auto it = sums.find(products.id(0));
        if (it == sums.end()) continue;
        rows.push_back({products.value(1), it->second});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Sold& x, const Sold& y) { return x.sums.v > y.sums.v; });
    return rows;
}

// The business's batches in stock, read once down their index by medicine:
// the stock's value at cost and at its prices, what of it expires before
// `in90`, and each medicine's units, value at cost and next expiry.
struct InStock {
    int64_t id = 0;
    double q = 0;
    double cost = 0;
    bool costed = false; // a batch of it has a cost
    Json exp;            // the earliest expiry written, or null
};
struct StockRead {
    double cost = 0, retail = 0, expiring = 0;
    std::vector<InStock> medicines;
};
StockRead stockInHand(Db& db, int64_t businessId, const std::string& in90) {
    StockRead r;
    Stepper batches(db, "SELECT product_id, productStock, purchase_with_tax, sales_price, expire_date FROM stocks "
                        "INDEXED BY idx_stocks_medicine_figures WHERE business_id = ? AND productStock > 0 "
                        "ORDER BY product_id");
    batches.bind({businessId});
    InStock* at = nullptr;
    while (batches.step()) {
        const double q = batches.number(1);
        const bool costed = !batches.isNull(2);
        const double cost = q * batches.number(2);
        if (costed) r.cost += cost;
        if (!batches.isNull(3)) r.retail += q * batches.number(3);
        const bool dated = !batches.isNull(4);
        const std::string exp = dated ? batches.text(4) : std::string();
        if (costed && dated && !exp.empty() && exp < in90) r.expiring += cost;
        // A batch without a medicine is in the figures only.
        if (batches.isNull(0)) continue;
        const int64_t id = batches.id(0);
        if (!at || at->id != id) at = &r.medicines.emplace_back(InStock{id, 0, 0, false, Json()});
        at->q += q;
        if (costed) {
            at->cost += cost;
            at->costed = true;
        }
        if (dated && !exp.empty() && (at->exp.is_null() || exp < at->exp.get_ref<const std::string&>())) at->exp = exp;
    }
    return r;
}

// The medicines in stock that no sale from `from` to before `end` took, the
// most money tied up first (then the most units, the name, the id), `limit`
// of them: the medicines are looked up in their sales from the top of that
// order down until the list is full, not every medicine in stock.
std::vector<Json> deadStockOf(Db& db, int64_t businessId, std::vector<InStock> medicines, const std::string& from,
                              const std::string& end, size_t limit) {
    // Without a cost below any cost, as the database orders them.
    const auto above = [](const InStock& x, const InStock& y) {
        if (x.costed != y.costed) return x.costed;
        if (x.cost != y.cost) return x.cost > y.cost;
        return x.q > y.q;
    };
    std::sort(medicines.begin(), medicines.end(), [&](const InStock& x, const InStock& y) {
        return above(x, y) || (!above(y, x) && x.id < y.id);
    });
    // The medicines are looked up a block at a time, in order: the block's
    // ids are rows of the statement, not parameters a sale look-up is
    // planned around, so the statement is prepared once for every block.
    constexpr size_t kBlock = 256;
    Args soldArgs;
    const std::string sold = reportparts::medicineSoldIn(businessId, from, end, "v.column1", soldArgs);
    std::string ids = "(?)";
    for (size_t i = 1; i < kBlock; ++i) ids += ", (?)";
    Stepper unsold(db, "SELECT v.column1 FROM (VALUES " + ids + ") v WHERE NOT " + sold);
    Stepper named(db, "SELECT productName FROM products WHERE id = :id");
    std::vector<std::pair<const InStock*, Json>> dead;
    for (size_t first = 0; first < medicines.size(); first += kBlock) {
        // Full, and this block's first ranks below the last taken: so do the rest.
        if (dead.size() >= limit && above(*dead.back().first, medicines[first])) break;
        const size_t past = std::min(medicines.size(), first + kBlock);
        Args args;
        for (size_t i = first; i < first + kBlock; ++i) args.push_back(i < past ? medicines[i].id : int64_t{0});
        for (const Json& a : soldArgs) args.push_back(a);
        unsold.bind(args);
        std::unordered_map<int64_t, bool> notSold;
        while (unsold.step()) notSold[unsold.id(0)] = true;
        for (size_t i = first; i < past; ++i) {
            const InStock& m = medicines[i];
            if (dead.size() >= limit && above(*dead.back().first, m)) break;
            if (!notSold.count(m.id)) continue;
            named.bindId(":id", m.id);
            if (!named.step()) continue; // no such medicine
            dead.emplace_back(&m, named.value(0));
        }
    }
    // Those of one value and units by name (none first), then id.
    std::stable_sort(dead.begin(), dead.end(), [&](const auto& x, const auto& y) {
        if (above(*x.first, *y.first) || above(*y.first, *x.first)) return above(*x.first, *y.first);
        if (x.second.is_null() != y.second.is_null()) return x.second.is_null();
        if (!x.second.is_null() && x.second != y.second)
            return x.second.template get_ref<const std::string&>() < y.second.template get_ref<const std::string&>();
        return x.first->id < y.first->id;
    });
    std::vector<Json> rows;
    for (size_t i = 0; i < dead.size() && i < limit; ++i) {
        const InStock& m = *dead[i].first;
        rows.push_back(Json{{"id", m.id}, {"name", dead[i].second}, {"q", m.q},
                            {"cost", m.costed ? Json(m.cost) : Json()}, {"exp", m.exp}});
    }
    return rows;
}

// The first `n` of the rows as the page shows them (n, q, v, m).
std::vector<Json> firstOf(const std::vector<Sold>& rows, size_t n) {
    std::vector<Json> out;
    for (size_t i = 0; i < rows.size() && i < n; ++i)
        out.push_back(Json{{"n", rows[i].name}, {"q", rows[i].sums.q}, {"v", rows[i].sums.v}, {"m", rows[i].sums.m}});
    return out;
}

} // namespace

AbcCounts abcCounts(const std::vector<double>& values) {
    AbcCounts k;
    double total = 0;
    for (double v : values) total += v;
    double running = 0;
    for (double v : values) {
        running += v;
        const double share = total > 0 ? running / total : 1.0;
        if (share <= 0.8 + kRoom) ++k.a;
        else if (share <= 0.95 + kRoom) ++k.b;
        else ++k.c;
    }
    return k;
}

InsightsData loadInsights(Db& db, int64_t businessId, int days, const QDateTime& now) {
    InsightsData d;
    d.days = days;
    const Json biz = businessId;
    const std::string start = sstr(sqlDay(now.addSecs(-static_cast<qint64>(days) * 24 * 3600))) + " 00:00:00";
    // A stored expiry is compared by its day, so one written with a time on the
    // 90th day still counts.
    const std::string in90 = pastDay(sstr(sqlDay(now.addSecs(90LL * 24 * 3600))));

    const std::string startDay = sstr(sqlDay(now.addSecs(-static_cast<qint64>(days) * 24 * 3600)));
    Split split{start, pastDay(startDay), ""};
    if (const Json last = db.scalar("SELECT MAX(day) FROM sale_day_medicines WHERE business_id = ?", {biz});
        last.is_string())
        split.end = pastDay(last.get<std::string>());
    // The start's day from its sales, the days after it from the day sums.
    const Args slice{biz, split.start, split.after};
    const Args after{biz, split.after};
    const auto period =
        db.queryOne("SELECT TOTAL(n) AS n, TOTAL(total) AS total, TOTAL(profit) AS profit FROM (SELECT COUNT(*) AS n, "
                    "TOTAL(totalAmount) AS total, TOTAL(lossProfit) AS profit FROM sales WHERE business_id = ? AND "
                    "saleDate >= ? AND saleDate < ? UNION ALL SELECT SUM(sales), TOTAL(total), TOTAL(profit) FROM "
                    "sale_day_sums WHERE business_id = ? AND day >= ?)",
                    joinedArgs(slice, after));
    d.count = at(period, "n");
    d.sales = at(period, "total");
    d.profit = at(period, "profit");

    StockRead stock = stockInHand(db, businessId, in90);
    d.stockCost = stock.cost;
    d.stockRetail = stock.retail;
    d.expiring = stock.expiring;

    const auto dues = db.queryOne("SELECT COALESCE(SUM(CASE WHEN type <> ? THEN due END), 0) AS owed, "
                                  "COALESCE(SUM(CASE WHEN type = ? THEN due END), 0) AS owe FROM parties "
                                  "WHERE business_id = ?",
                                  {QT_TRID_NOOP("Supplier"), QT_TRID_NOOP("Supplier"), biz});
    d.owed = at(dues, "owed");
    d.owe = at(dues, "owe");

    std::vector<Sold> sold = productsSold(db, businessId, split);
    std::vector<double> values;
    values.reserve(sold.size());
    for (const Sold& r : sold) values.push_back(r.sums.v);
    const AbcCounts abc = abcCounts(values);
    d.a = abc.a;
    d.b = abc.b;
    d.c = abc.c;
    d.bestSellers = firstOf(sold, 10);
    std::stable_sort(sold.begin(), sold.end(), [](const Sold& x, const Sold& y) { return x.sums.m > y.sums.m; });
    d.mostProfitable = firstOf(sold, 10);

    // Every sale from the start on counts, one dated later too; the stock
    // without a cost stays (the screen shows its units).
    // No sale lies past the last day the sums hold.
    d.deadStock =
        deadStockOf(db, businessId, std::move(stock.medicines), start, split.end.empty() ? start : split.end, 15);

    d.staff = db.query("SELECT u.name AS n, SUM(x.c) AS c, SUM(x.v) AS v FROM (SELECT user_id AS id, COUNT(*) AS c, "
                       "SUM(totalAmount) AS v FROM sales WHERE business_id = ? AND saleDate >= ? AND saleDate < ? "
                       "GROUP BY user_id UNION ALL SELECT user_id, SUM(sales), TOTAL(total) FROM sale_day_sums "
                       "WHERE business_id = ? AND day >= ? GROUP BY user_id HAVING SUM(sales) > 0) x "
                       "JOIN users u ON u.id = x.id GROUP BY x.id ORDER BY v DESC",
                       joinedArgs(slice, after));
    // What was paid at the till, by method; a method paid only as debt
    // payments has no till row.
    d.payments = db.query("SELECT pt.name AS n, SUM(y.v) AS v FROM (SELECT x.payment_type_id AS id, SUM(x.amount) AS v "
                          "FROM sales s JOIN sale_payment_types x ON x.sale_id = s.id WHERE s.business_id = ? AND "
                          "s.saleDate >= ? AND s.saleDate < ? GROUP BY x.payment_type_id UNION ALL SELECT "
                          "payment_type_id, TOTAL(amount) FROM sale_day_payments WHERE business_id = ? AND day >= ? "
                          "GROUP BY payment_type_id HAVING SUM(sales) > 0) y JOIN payment_types pt ON pt.id = y.id "
                          "GROUP BY pt.name ORDER BY v DESC",
                          joinedArgs(slice, after));
    // By the hour each sale was rung up (its sold_at; its saleDate for a sale
    // stored before that was kept), not its business date's.
    const auto hours = db.query("SELECT h, TOTAL(v) AS v FROM (SELECT CASE WHEN length(m) >= 13 THEN substr(m, 12, 2) "
                                "ELSE '' END AS h, totalAmount AS v FROM (SELECT COALESCE(NULLIF(sold_at, ''), saleDate) "
                                "AS m, totalAmount FROM sales WHERE business_id = ? AND saleDate >= ? AND saleDate < ?) "
                                "UNION ALL SELECT hour, total FROM sale_day_hours WHERE business_id = ? AND day >= ?) "
                                "GROUP BY h",
                                joinedArgs(slice, after));
    for (const Json& r : hours) {
        bool ok = false;
        const QString h = textOf(r.value("h", Json()));
        const int hour = h.toInt(&ok);
        if (ok && hour >= 0 && hour <= 23) d.hours[static_cast<size_t>(hour)] = asNum(r.value("v", Json()));
    }
    return d;
}

QString insightsMargin(const InsightsData& d) {
    if (d.sales <= 0) return QStringLiteral("0%");
    return QString::number(d.profit / d.sales * 100, 'f', 1) + QLatin1Char('%');
}

QString insightsAverage(const InsightsData& d) { return d.count > 0 ? kes(d.sales / d.count) : kes(0); }

QString insightsSummary(const InsightsData& d) {
    return QStringList{
        QStringLiteral("Tillora summary, last %1 days").arg(d.days),
        QStringLiteral("Sales: %1 (%2)")
            .arg(kes(d.sales),
                 tlCountFor(QStringLiteral("en"), static_cast<qint64>(d.count), QStringLiteral("sale"), QStringLiteral("sales"))),
        QStringLiteral("Profit: ") + kes(d.profit),
        QStringLiteral("Stock at cost: ") + kes(d.stockCost),
        QStringLiteral("Expiring within 90 days: ") + kes(d.expiring),
        QStringLiteral("Customers owe: ") + kes(d.owed),
        QStringLiteral("Owed to suppliers: ") + kes(d.owe),
    }
        .join(QLatin1Char('\n'));
}

} // namespace tillora
