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
    // The lines summed by medicine first (the covering index of the sale
    // lines), then one name look-up a medicine rather than one a line.
    const std::vector<Json> sold = db.query(
        "SELECT t.id, p.productName AS name, t.sold FROM (SELECT d.product_id AS id, SUM(d.quantities) AS sold "
        "FROM sales s JOIN sale_details d ON d.sale_id = s.id WHERE s.business_id = ? AND s.saleDate >= ? "
        "GROUP BY d.product_id) t JOIN products p ON p.id = t.id AND p.business_id = ?",
        {businessId, sstr(runwayStart(today, days)), businessId});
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
    // Prices and costs read as numbers (anything else is 0).
    const std::string price = "CAST(s.sales_price AS REAL)";
    const std::string cost = "CAST(s.purchase_with_tax AS REAL)";
    out.withoutPrice = db.count("SELECT COUNT(*) FROM stocks s WHERE s.business_id = ? AND s.productStock > 0 AND " +
                                    price + " <= 0",
                                {businessId});
    // Only batches below the highest threshold the screen offers can ever be
    // listed, so the others are not read; lowest margin first.
    const std::vector<Json> rows = db.query(
        "SELECT p.productName AS n, s.batch_no AS b, s.purchase_with_tax AS c, s.sales_price AS s, s.productStock AS q, "
        "(" + price + " - " + cost + ") * 100.0 / " + price + " AS m FROM stocks s JOIN products p ON p.id = s.product_id "
        "WHERE s.business_id = ? AND s.productStock > 0 AND " + price + " > 0 AND " + cost + " > 0 AND (" + price +
            " - " + cost + ") * 100.0 / " + price + " < ? ORDER BY m, s.id",
        {businessId, kMarginReadBelow});
    out.candidates.reserve(rows.size());
    for (const Json& r : rows) {
        MarginBatch b;
        b.name = qstr(asText(r.value("n", Json())));
        const Json batch = r.value("b", Json());
        b.batch = batch.is_null() ? QString() : qstr(asText(batch));
        b.cost = r.value("c", Json());
        b.price = r.value("s", Json());
        b.q = asNum(r.value("q", Json()));
        b.margin = num(r.value("m", Json()));
        out.candidates.push_back(std::move(b));
    }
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
