#include "pharmacy/runway_data.h"

#include "desk/formats.h"
#include "store/db.h"
#include "store/errors.h"
#include "store/helpers.h"
#include "store/stock_queries.h"
#include "store/translatable.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <optional>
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
        row.name = textOf(r.value("name", Json()));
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
    return {TLT("Medicine"), TLT("In stock"), TLT("Sold per day"),
            TLT("Days left")};
}

std::vector<ExportRow> runwayExport(const std::vector<RunwayRow>& rows) {
    std::vector<ExportRow> out;
    out.reserve(rows.size());
    for (const RunwayRow& r : rows)
        out.push_back({Json(sstr(r.name)), Json(r.stock), Json(std::round(r.perDay * 100) / 100),
                       Json(static_cast<int64_t>(std::floor(r.daysLeft)))});
    return out;
}

namespace {

// A stored price or cost as the row layer reads it: a whole number, a
// fraction, text, or null.
Json storedValue(sqlite3_stmt* stmt, int i) {
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER: return Json(static_cast<int64_t>(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT: return Json(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, i));
        return Json(std::string(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(stmt, i))));
    }
    default: return Json(nullptr);
    }
}

// A name or batch number as text ("" for none); a number as asText writes it.
QString textAt(sqlite3_stmt* stmt, int i) {
    const int type = sqlite3_column_type(stmt, i);
    if (type == SQLITE_NULL) return {};
    if (type != SQLITE_TEXT) return textOf(storedValue(stmt, i));
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
    return QString::fromUtf8(p, sqlite3_column_bytes(stmt, i));
}

} // namespace

// A prepared statement that finalises itself.
class Statement {
public:
    Statement(Db& db, const std::string& sql) : db(db) {
        if (sqlite3_prepare_v2(db.raw(), sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
            throw DbError(sqlite3_errcode(db.raw()), sqlite3_errmsg(db.raw()));
    }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return stmt; }
    // The next row: false when there is none.
    bool step() {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) return false;
        if (rc != SQLITE_ROW) throw DbError(rc, sqlite3_errmsg(db.raw()));
        return true;
    }

private:
    Db& db;
    sqlite3_stmt* stmt = nullptr;
};

MarginData loadMargins(Db& db, int64_t businessId) {
    MarginData out;
    // Every batch in stock once: prices and costs read as numbers by SQL's
    // own CAST (anything else is 0, nothing stays null), then counted,
    // filtered and ordered here. Only batches below the highest threshold
    // the screen offers can ever be listed, so only they are kept; lowest
    // margin first, then by batch. Tens of thousands of batches: stepped
    // straight into the structs, no row objects between.
    Statement batches(db, "SELECT s.id, s.product_id, s.batch_no, s.purchase_with_tax, s.sales_price, s.productStock, "
                          "CAST(s.sales_price AS REAL), CAST(s.purchase_with_tax AS REAL) FROM stocks s "
                          "WHERE s.business_id = ? AND s.productStock > 0");
    sqlite3_bind_int64(batches.get(), 1, businessId);
    struct Candidate {
        int64_t id, product;
        MarginBatch batch;
    };
    std::vector<Candidate> kept;
    std::unordered_map<int64_t, std::optional<QString>> names; // of the kept batches' medicines
    while (batches.step()) {
        sqlite3_stmt* row = batches.get();
        const bool priced = sqlite3_column_type(row, 6) != SQLITE_NULL;
        const double price = sqlite3_column_double(row, 6);
        if (priced && price <= 0) ++out.withoutPrice;
        if (!priced || !(price > 0) || sqlite3_column_type(row, 7) == SQLITE_NULL) continue;
        const double cost = sqlite3_column_double(row, 7);
        if (!(cost > 0)) continue;
        const double margin = (price - cost) * 100.0 / price;
        if (!(margin < kMarginReadBelow)) continue;
        Candidate c{sqlite3_column_int64(row, 0), sqlite3_column_int64(row, 1), {}};
        c.batch.batch = textAt(row, 2);
        c.batch.cost = storedValue(row, 3);
        c.batch.price = storedValue(row, 4);
        c.batch.q = asNum(storedValue(row, 5));
        c.batch.margin = margin;
        names.try_emplace(c.product);
        kept.push_back(std::move(c));
    }
    // The medicines' names in one pass; a batch whose medicine is gone is
    // not listed.
    Statement products(db, "SELECT id, productName FROM products");
    while (products.step()) {
        const auto it = names.find(sqlite3_column_int64(products.get(), 0));
        if (it != names.end()) it->second = textAt(products.get(), 1);
    }
    std::sort(kept.begin(), kept.end(), [](const Candidate& x, const Candidate& y) {
        if (x.batch.margin != y.batch.margin) return x.batch.margin < y.batch.margin;
        return x.id < y.id;
    });
    out.candidates.reserve(kept.size());
    for (Candidate& c : kept) {
        const std::optional<QString>& name = names[c.product];
        if (!name) continue;
        c.batch.name = *name;
        out.candidates.push_back(std::move(c.batch));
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
    return {TLT("Medicine"), QStringLiteral("Batch"), TLT("Cost"), TLT("Price"),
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
