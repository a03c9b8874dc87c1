#include "office/insights_data.h"
#include "desk/kit/swahili.h"

#include "desk/formats.h"
#include "office/reports_data.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/stock_queries.h"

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

// The products sold since `start` (n, q, v, m), largest value first. The
// lines are read once and added up here: a GROUP BY would sort every line
// of the period (half a million in a year of a large pharmacy).
std::vector<Json> productsSold(Db& db, int64_t businessId, const std::string& start) {
    struct Sums {
        double q = 0, v = 0, m = 0;
    };
    std::unordered_map<int64_t, Sums> sums;
    const std::string sql = "SELECT d.product_id, d.quantities, d.quantities * d.price, d.lossProfit FROM sales s "
                            "JOIN sale_details d ON d.sale_id = s.id WHERE s.business_id = ? AND s.saleDate >= ?";
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db.raw(), sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        throw DbError(sqlite3_errcode(db.raw()), sqlite3_errmsg(db.raw()));
    struct Finish {
        sqlite3_stmt* s;
        ~Finish() { sqlite3_finalize(s); }
    } finish{stmt};
    sqlite3_bind_int64(stmt, 1, businessId);
    sqlite3_bind_text(stmt, 2, start.c_str(), -1, SQLITE_TRANSIENT);
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) throw DbError(rc, sqlite3_errmsg(db.raw()));
        Sums& x = sums[sqlite3_column_int64(stmt, 0)];
        x.q += sqlite3_column_double(stmt, 1);
        x.v += sqlite3_column_double(stmt, 2);
        x.m += sqlite3_column_double(stmt, 3);
    }
    std::vector<Json> rows;
    if (sums.empty()) return rows;
    for (const Json& p : db.query("SELECT id, productName FROM products WHERE business_id = ?", {businessId})) {
        const auto it = sums.find(asInt(p["id"]));
        if (it == sums.end()) continue;
        rows.push_back(Json{{"n", p["productName"]}, {"q", it->second.q}, {"v", it->second.v}, {"m", it->second.m}});
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Json& x, const Json& y) { return asNum(x["v"]) > asNum(y["v"]); });
    return rows;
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

    const auto period = db.queryOne("SELECT COUNT(*) AS n, COALESCE(SUM(totalAmount), 0) AS total, "
                                    "COALESCE(SUM(lossProfit), 0) AS profit FROM sales WHERE business_id = ? "
                                    "AND saleDate >= ?",
                                    {biz, start});
    d.count = at(period, "n");
    d.sales = at(period, "total");
    d.profit = at(period, "profit");

    const auto stock = db.queryOne(
        "SELECT COALESCE(SUM(productStock * purchase_with_tax), 0) AS cost, "
        "COALESCE(SUM(productStock * sales_price), 0) AS retail, "
        "COALESCE(SUM(CASE WHEN expire_date > '' AND expire_date < ? THEN productStock * purchase_with_tax END), 0) "
        "AS expiring FROM stocks WHERE business_id = ? AND productStock > 0",
        {in90, biz});
    d.stockCost = at(stock, "cost");
    d.stockRetail = at(stock, "retail");
    d.expiring = at(stock, "expiring");

    const auto dues = db.queryOne("SELECT COALESCE(SUM(CASE WHEN type <> ? THEN due END), 0) AS owed, "
                                  "COALESCE(SUM(CASE WHEN type = ? THEN due END), 0) AS owe FROM parties "
                                  "WHERE business_id = ?",
                                  {QT_TRID_NOOP("Supplier"), QT_TRID_NOOP("Supplier"), biz});
    d.owed = at(dues, "owed");
    d.owe = at(dues, "owe");

    const std::vector<Json> sold = productsSold(db, businessId, start);
    std::vector<double> values;
    values.reserve(sold.size());
    for (const Json& r : sold) values.push_back(asNum(r.value("v", Json())));
    const AbcCounts abc = abcCounts(values);
    d.a = abc.a;
    d.b = abc.b;
    d.c = abc.c;
    d.bestSellers.assign(sold.begin(), sold.begin() + std::min<size_t>(10, sold.size()));
    std::vector<Json> byProfit = sold;
    std::stable_sort(byProfit.begin(), byProfit.end(), [](const Json& x, const Json& y) {
        return asNum(x.value("m", Json())) > asNum(y.value("m", Json()));
    });
    d.mostProfitable.assign(byProfit.begin(), byProfit.begin() + std::min<size_t>(10, byProfit.size()));

    // Every sale from the start on counts, one dated later too; the stock
    // without a cost stays (the screen shows its units).
    d.deadStock = deadStockRows(db, biz, start, "9999-12-31 23:59:59", false, 15);

    d.staff = db.query("SELECT u.name AS n, COUNT(*) AS c, SUM(s.totalAmount) AS v FROM sales s "
                       "JOIN users u ON u.id = s.user_id WHERE s.business_id = ? AND s.saleDate >= ? "
                       "GROUP BY s.user_id ORDER BY v DESC",
                       {biz, start});
    d.payments = db.query("SELECT pt.name AS n, SUM(x.amount) AS v FROM sales s JOIN sale_payment_types x "
                          "ON x.sale_id = s.id JOIN payment_types pt ON pt.id = x.payment_type_id "
                          "WHERE s.business_id = ? AND s.saleDate >= ? GROUP BY pt.name ORDER BY v DESC",
                          {biz, start});
    const auto hours = db.query("SELECT substr(created_at, 12, 2) AS h, SUM(totalAmount) AS v FROM sales "
                                "WHERE business_id = ? AND saleDate >= ? GROUP BY h",
                                {biz, start});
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
