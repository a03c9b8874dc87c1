#include "pharmacy/runway_data.h"

#include "desk/formats.h"
#include "store/db.h"
#include "store/helpers.h"
#include "store/stock_queries.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace tillora {

QString runwayStart(const QDate& today, int days) { return sqlDay(today.addDays(-(std::max(days, 1) - 1))); }

std::vector<RunwayRow> loadRunway(Db& db, int64_t businessId, const QDate& today, int days) {
    days = std::max(days, 1);
    // Sales by their day range (the index on the sale's day), lines by sale.
    const std::vector<Json> sold = db.query(
        "SELECT d.product_id AS id, MAX(p.productName) AS name, SUM(d.quantities) AS sold FROM sales s "
        "JOIN sale_details d ON d.sale_id = s.id JOIN products p ON p.id = d.product_id AND p.business_id = ? "
        "WHERE s.business_id = ? AND s.saleDate >= ? GROUP BY d.product_id",
        {businessId, businessId, sstr(runwayStart(today, days))});
    std::unordered_map<int64_t, double> stock;
    for (const auto& [id, qty] : sellableStockByProduct(db, businessId, sstr(sqlDay(today)))) stock[id] = qty;
    std::vector<RunwayRow> out;
    out.reserve(sold.size());
    for (const Json& r : sold) {
        const double units = asNum(r.value("sold", Json()));
        if (!(units > 0)) continue;
        RunwayRow row;
        row.name = qstr(asText(r.value("name", Json())));
        const auto at = stock.find(asInt(r["id"]));
        row.stock = std::max(0.0, at == stock.end() ? 0.0 : at->second);
        row.perDay = units / days;
        row.daysLeft = row.stock / row.perDay;
        out.push_back(std::move(row));
    }
    std::sort(out.begin(), out.end(), [](const RunwayRow& a, const RunwayRow& b) {
        if (a.daysLeft != b.daysLeft) return a.daysLeft < b.daysLeft;
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return out;
}

QString runwayBand(double daysLeft) {
    if (daysLeft <= 7) return QStringLiteral("red");
    if (daysLeft <= 21) return QStringLiteral("amber");
    return QStringLiteral("green");
}

QStringList runwayHeader() {
    return {QStringLiteral("Medicine"), QStringLiteral("In stock"), QStringLiteral("Sold per day"),
            QStringLiteral("Days left")};
}

std::vector<ExportRow> runwayExport(const std::vector<RunwayRow>& rows) {
    std::vector<ExportRow> out;
    out.reserve(rows.size());
    for (const RunwayRow& r : rows)
        out.push_back({Json(sstr(r.name)), Json(r.stock), Json(std::round(r.perDay * 100) / 100),
                       Json(static_cast<int64_t>(std::floor(r.daysLeft)))});
    return out;
}

MarginData loadMargins(Db& db, int64_t businessId) {
    MarginData out;
    const std::vector<Json> rows =
        db.query("SELECT p.productName AS n, s.batch_no AS b, s.purchase_with_tax AS c, s.sales_price AS s, "
                 "s.productStock AS q FROM stocks s JOIN products p ON p.id = s.product_id "
                 "WHERE s.business_id = ? AND s.productStock > 0",
                 {businessId});
    out.candidates.reserve(rows.size());
    for (const Json& r : rows) {
        const double price = asNum(r.value("s", Json()));
        const double cost = asNum(r.value("c", Json()));
        if (!(price > 0)) {
            ++out.withoutPrice;
            continue;
        }
        if (!(cost > 0)) continue;
        MarginBatch b;
        b.name = qstr(asText(r.value("n", Json())));
        const Json batch = r.value("b", Json());
        b.batch = batch.is_null() ? QString() : qstr(asText(batch));
        b.cost = r.value("c", Json());
        b.price = r.value("s", Json());
        b.q = asNum(r.value("q", Json()));
        b.margin = (price - cost) / price * 100;
        out.candidates.push_back(std::move(b));
    }
    std::stable_sort(out.candidates.begin(), out.candidates.end(),
                     [](const MarginBatch& a, const MarginBatch& b) { return a.margin < b.margin; });
    return out;
}

std::vector<MarginBatch> marginsBelow(const MarginData& data, double threshold) {
    std::vector<MarginBatch> out;
    // Sorted already: the listed ones are a prefix.
    for (const MarginBatch& b : data.candidates) {
        if (!(b.margin < threshold)) break;
        out.push_back(b);
    }
    return out;
}

QStringList marginHeader() {
    return {QStringLiteral("Medicine"), QStringLiteral("Batch"), QStringLiteral("Cost"), QStringLiteral("Price"),
            QStringLiteral("Margin %")};
}

std::vector<ExportRow> marginExport(const std::vector<MarginBatch>& rows) {
    std::vector<ExportRow> out;
    out.reserve(rows.size());
    for (const MarginBatch& b : rows)
        out.push_back({Json(sstr(b.name)), Json(sstr(b.batch)), b.cost, b.price, Json(std::round(b.margin * 10) / 10)});
    return out;
}

} // namespace tillora
