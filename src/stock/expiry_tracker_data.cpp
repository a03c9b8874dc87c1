#include "stock/expiry_tracker_data.h"

#include "desk/formats.h"
#include "desk/session/session.h"
#include "desk/session/tools.h"
#include "store/db.h"
#include "store/db_writer.h"
#include "store/errors.h"
#include "store/formats.h"
#include "store/helpers.h"
#include "store/pharmacy_logic.h"
#include "store/translatable.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace tillora {

namespace {

// Batches in stock of the business whose expiry day lies in the two dates,
// with their medicine on record in the same pharmacy.
constexpr const char* kInBand =
    " FROM stocks st JOIN products p ON p.id = st.product_id AND p.business_id = st.business_id "
    "WHERE st.business_id = ? AND st.productStock > 0 AND st.expire_date BETWEEN ? AND ?";

constexpr const char* kRowSelect =
    "SELECT st.id, st.product_id, st.batch_no, st.productStock, st.purchase_with_tax, st.expire_date, p.productName";

const ExpiryBand& bandNamed(const QString& name) {
    for (const ExpiryBand& b : expiryBands())
        if (b.name == name) return b;
    return expiryBands().front();
}

} // namespace

const std::vector<ExpiryBand>& expiryBands() {
    static const std::vector<ExpiryBand> bands = {{TLT("Expired"), -1},
                                                  {TLT("Within 30 days"), 30},
                                                  {TLT("Within 90 days"), 90},
                                                  {TLT("Within 180 days"), 180}};
    return bands;
}

ExpiryRange expiryRange(int days, const QDate& today) {
    if (days < 0) return {QStringLiteral("0000-00-00"), sqlDay(today.addDays(-1))};
    return {sqlDay(today), sqlDay(today.addDays(days))};
}

ExpiryView loadExpiry(Db& db, int64_t businessId, const QString& band, const QDate& today) {
    ExpiryView view;
    const ExpiryBand& chosen = bandNamed(band);
    const ExpiryRange shown = expiryRange(chosen.days, today);
    // One pass over the partial index of batches in stock, from the earliest
    // band's start to the latest band's end (the bands meet there without a
    // gap), counting each band and summing the chosen one's value. The
    // medicine is checked against the pharmacy's list of medicine ids, read
    // once from its index, rather than by one look-up of the wide medicine
    // row per batch.
    QString from = shown.from;
    QString to = shown.to;
    std::string sql = "SELECT ";
    Args args;
    for (size_t i = 0; i < expiryBands().size(); ++i) {
        const ExpiryRange r = expiryRange(expiryBands()[i].days, today);
        from = std::min(from, r.from);
        to = std::max(to, r.to);
        sql += "TOTAL(st.expire_date BETWEEN ? AND ?) AS c" + std::to_string(i) + ", ";
        args.push_back(sstr(r.from));
        args.push_back(sstr(r.to));
    }
    sql += "TOTAL(CASE WHEN st.expire_date BETWEEN ? AND ? THEN st.productStock * st.purchase_with_tax END) AS v "
           "FROM stocks st WHERE st.business_id = ? AND st.productStock > 0 AND st.expire_date BETWEEN ? AND ? "
           "AND st.product_id IN (SELECT id FROM products WHERE business_id = ?)";
    args.insert(args.end(), {sstr(shown.from), sstr(shown.to), businessId, sstr(from), sstr(to), businessId});
    const auto sums = db.queryOne(sql, args);
    const size_t bands = expiryBands().size();
    for (size_t i = 0; i < bands; ++i) {
        const int64_t n = sums ? std::llround(asNum((*sums)["c" + std::to_string(i)])) : 0;
        view.counts.push_back(n);
        if (expiryBands()[i].name == chosen.name) view.total = n;
    }
    view.value = sums ? asNum((*sums)["v"]) : 0;
    view.rows = db.query(std::string(kRowSelect) + kInBand + " ORDER BY st.expire_date, st.id LIMIT ?",
                         {businessId, sstr(shown.from), sstr(shown.to), kExpiryListed});
    return view;
}

std::vector<Json> expiryBandRows(Db& db, int64_t businessId, const QString& band, const QDate& today) {
    const ExpiryRange r = expiryRange(bandNamed(band).days, today);
    return db.query(std::string(kRowSelect) + kInBand + " ORDER BY st.expire_date, st.id",
                    {businessId, sstr(r.from), sstr(r.to)});
}

QString expiryReturnTitle(const QString& band) { return QStringLiteral("Supplier return list ") + band; }

QStringList expiryReturnHeader() {
    return {TLT("Medicine"), QStringLiteral("Batch"), TLT("Expiry"), TLT("Quantity"),
            TLT("Unit cost")};
}

std::vector<std::vector<Json>> expiryReturnRows(const std::vector<Json>& rows) {
    std::vector<std::vector<Json>> out;
    out.reserve(rows.size());
    for (const Json& r : rows) {
        out.push_back({sstr(textOf(r, "productName")), sstr(textOf(r, "batch_no")), sstr(textOf(r, "expire_date")),
                       asNum(r.value("productStock", Json())), asNum(r.value("purchase_with_tax", Json()))});
    }
    return out;
}

std::optional<double> markedDownPrice(double oldPrice, double percent) {
    if (!std::isfinite(percent) || !(percent > 0 && percent < 100)) return std::nullopt;
    // Prices beyond any shelf's are left alone rather than overflow.
    if (!std::isfinite(oldPrice) || oldPrice <= 0 || oldPrice > 1e12) return std::nullopt;
    // Whole cents and millionths of a percent: the new price in shillings is
    // cents x (10^8 - p) / 10^10, rounded up without a float ceiling, so a
    // product that is whole (20 at 70 % is 6) stays whole.
    constexpr int64_t kWhole = 100'000'000; // 100 % in millionths of a percent
    const auto cents = static_cast<__int128>(std::llround(oldPrice * 100));
    const auto off = static_cast<__int128>(std::llround(percent * 1'000'000));
    if (off <= 0 || off >= kWhole) return std::nullopt;
    const __int128 scaled = cents * (kWhole - off);
    constexpr __int128 perShilling = static_cast<__int128>(100) * kWhole;
    const __int128 shillings = (scaled + perShilling - 1) / perShilling;
    const double next = static_cast<double>(shillings);
    // Rounding up never lifts a price: a tablet at 0.50 stays at 0.50.
    if (next >= oldPrice) return std::nullopt;
    return next;
}

MarkDownResult markDownBatch(const TlSession& session, int64_t stockId, double percent) {
    if (!session.db) throw UserError(TLT("Not signed in"));
    MarkDownResult result;
    // A percent that changes nothing reads and writes nothing.
    if (!std::isfinite(percent) || !(percent > 0 && percent < 100)) return result;
    const TlSession by = session; // a copy the writer's thread reads
    DbWriter::write(session.db->path(), [&](Db& w) {
        const auto batch = w.queryOne("SELECT st.sales_price, st.batch_no, p.productName FROM stocks st "
                                      "JOIN products p ON p.id = st.product_id WHERE st.id = ? AND st.business_id = ?",
                                      {stockId, by.businessId});
        if (!batch) throw UserError(TLT("This batch is no longer in stock records."));
        result.oldPrice = asNum((*batch)["sales_price"]);
        result.newPrice = result.oldPrice;
        const std::optional<double> next = markedDownPrice(result.oldPrice, percent);
        if (!next) return; // nothing written: the empty transaction commits nothing
        result.newPrice = *next;
        result.changed = true;
        w.run("UPDATE stocks SET sales_price = ?, updated_at = ? WHERE id = ?", {*next, stamp(), stockId});
        auditRecord(w, TLT("Marked down near-expiry batch"), by.businessId,
                    textOf(*batch, "productName") + QStringLiteral(" batch ") + orDash(textOf(*batch, "batch_no")) +
                        QStringLiteral(": ") + moneyText(result.oldPrice) + QStringLiteral(" to ") + moneyText(*next),
                    by.userId, by.userName);
    });
    return result;
}

AdjustResult writeOffBatch(const TlSession& session, int64_t stockId) {
    if (!session.db) throw UserError(TLT("Not signed in"));
    return applyAdjustment(*session.db, {session.businessId, session.userId, session.userName}, stockId,
                           TLT("Expired"), 0);
}

void holdForReturn(const TlSession& session, const Json& row) {
    if (!session.db) throw UserError(TLT("Not signed in"));
    const Json batchNo = row.value("batch_no", Json());
    const std::optional<QString> batch =
        batchNo.is_null() ? std::nullopt : std::optional<QString>(textOf(batchNo));
    const QString name = textOf(row, "productName");
    const int64_t productId = asInt(row.value("product_id", Json()));
    const TlSession by = session; // a copy the writer's thread reads
    DbWriter::write(session.db->path(), [&](Db& w) {
        placeBatchHold(w, batch, by.businessId, by.userName, productId, name,
                       QStringLiteral("Near expiry, for supplier return"));
        auditRecord(w, TLT("Batch placed on hold"), by.businessId,
                    name + QStringLiteral(" batch ") + orDash(batch.value_or(QString())), by.userId, by.userName);
    });
}

double batchQuantityNow(Db& db, int64_t businessId, int64_t stockId) {
    const auto row =
        db.queryOne("SELECT productStock FROM stocks WHERE id = ? AND business_id = ?", {stockId, businessId});
    if (!row) throw UserError(TLT("This batch is no longer in stock records."));
    return asNum((*row)["productStock"]);
}

} // namespace tillora
