/*
 * Reads and changes the packs, batch prices and batch holds of a business. Pack entries, unit
 * counts and markups are checked before a write starts and refused with FormatError. Each change
 * then runs in one DbWriter::write call, whose lambda works on the writer's connection `w` and
 * hands its result back through a captured local. Conditions that depend on stored rows, such as a
 * medicine converted or a batch held already, are read on `w` too, so the check and the change
 * share one transaction. Apart from deletePack, each change also leaves an activity row there.
 */
#include "stock/stock_tools_data.h"

#include "desk/formats.h"
#include "desk/kit/dialog.h"
#include "store/db.h"
#include "store/db_writer.h"
#include "store/errors.h"
#include "store/helpers.h"
#include "store/number_limits.h"
#include "store/pharmacy_logic.h"
#include "store/translatable.h"

#include <cmath>

namespace tillora {

namespace {

// Halves go away from zero: 0.125 becomes 12.5, then 13, then 0.13.
double cents(double v) { return std::round(v * 100.0) / 100.0; }

QString batchText(const Json& v) {
    const QString b = textOf(v);
    return b.isEmpty() ? QStringLiteral("-") : b;
}

} // namespace

std::vector<Json> productPacks(Db& db, int64_t businessId, int64_t productId) {
    return db.query("SELECT * FROM product_packs WHERE product_id = ? AND business_id = ? ORDER BY units, id",
                    {productId, businessId});
}

int64_t addPack(Db& db, const AdjustBy& by, int64_t productId, const QString& productName, const QString& name,
                const QString& units, const QString& price) {
    const QString trimmed = name.trimmed();
    const auto n = readNumber(units);
    const auto p = readNumber(price);
    // The finite test has to stay beside the comparisons: NaN compares false with everything, so
    // `*n <= 1` alone would let it through. Exactly 1 unit is refused, since a pack must hold more
    // than the single unit.
    if (trimmed.isEmpty() || !n || !std::isfinite(*n) || *n <= 1 || !p || !std::isfinite(*p) || *p <= 0)
        throw FormatError(TLT("Enter a pack name, more than 1 unit and a price."));
    if (const auto refusal = limitRefusal(NumberKind::Quantity, *n, QStringLiteral("number of units")))
        throw FormatError(*refusal);
    if (const auto refusal = limitRefusal(NumberKind::Price, *p, QStringLiteral("pack price")))
        throw FormatError(*refusal);
    int64_t id = 0;
    DbWriter::write(db.path(), [&](Db& w) {
        w.run("INSERT INTO product_packs (business_id, product_id, name, units, sell_price, created_at) "
              "VALUES (?, ?, ?, ?, ?, ?)",
              {by.businessId, productId, sstr(trimmed), *n, *p, stamp()});
        // Taken before auditRecord() writes on the same connection, because a later insert would
        // replace the last inserted id and the caller would get the wrong one.
        id = w.lastInsertId();
        auditRecord(w, TLT("Added pack"), by.businessId,
                    productName + QStringLiteral(": ") + trimmed + QStringLiteral(" of ") + plainQty(*n), by.userId,
                    by.userName);
    });
    return id;
}

// Leaves no activity row. An id that is gone, or that belongs to another business, matches nothing
// and the call ends without an error.
void deletePack(Db& db, int64_t businessId, int64_t packId) {
    DbWriter::write(db.path(), [&](Db& w) {
        w.run("DELETE FROM product_packs WHERE id = ? AND business_id = ?", {packId, businessId});
    });
}

// The correction rows are the only record of a conversion that is looked at here. Changing
// kConvertedReason, or removing those rows, would let the same stock be multiplied a second time.
bool packStockConverted(Db& db, int64_t businessId, int64_t productId) {
    return db.queryOne("SELECT 1 FROM stock_adjustments WHERE product_id = ? AND business_id = ? AND reason = ? LIMIT 1",
                       {productId, businessId, kConvertedReason})
        .has_value();
}

int conversionUnits(const QString& typed) {
    const auto n = readNumber(typed);
    // The floor comparison turns away fractions such as 2.5, and the range test comes before the
    // cast below, so the value fits an int.
    if (!n || !std::isfinite(*n) || *n != std::floor(*n) || *n < 2 || *n > 10000)
        throw FormatError(TLT("Enter the units in each pack: a whole number from 2 to 10,000."));
    return static_cast<int>(*n);
}

// Throws before the first update when the medicine is gone, converted already or without batches.
// Quantities and prices move in opposite directions by the same factor, so the stock keeps its
// value while its unit changes.
int convertPackStock(Db& db, const AdjustBy& by, int64_t productId, int units) {
    if (units < 2 || units > 10000)
        throw FormatError(TLT("Enter the units in each pack: a whole number from 2 to 10,000."));
    int converted = 0;
    DbWriter::write(db.path(), [&](Db& w) {
        const auto product = w.queryOne("SELECT productName, alert_qty FROM products WHERE id = ? AND business_id = ?",
                                        {productId, by.businessId});
        if (!product) throw UserError(TLT("This medicine is no longer in the catalogue."));
        const QString name = textOf((*product)["productName"]);
        // Asked on `w` although the screen asks beforehand: another till may have converted the
        // medicine while the dialog was open.
        if (packStockConverted(w, by.businessId, productId))
            throw UserError(tlFill(TLT("%1: the stock was converted to single units already."), {name}));
        const std::vector<Json> batches =
            w.query("SELECT id, batch_no, productStock, purchase_without_tax, purchase_with_tax, sales_price, "
                    "wholesale_price, dealer_price FROM stocks WHERE product_id = ? AND business_id = ? ORDER BY id",
                    {productId, by.businessId});
        if (batches.empty()) throw UserError(tlFill(TLT("%1: there is no stock to convert."), {name}));
        const double n = units;
        const std::string now = stamp();
        const std::string day = today();
        // With 100 units in a pack, a batch of 3 packs costing 500 each becomes 300 units costing
        // 5 each, worth 1,500 both times. Its correction row shows 3 on record, 300 counted and a
        // difference of 297, at the cost of a single unit.
        for (const Json& b : batches) {
            const double before = asNum(b["productStock"]);
            const double after = before * n;
            const double cost = asNum(b["purchase_with_tax"]) / n;
            w.run("UPDATE stocks SET productStock = ?, purchase_without_tax = ?, purchase_with_tax = ?, "
                  "sales_price = ?, wholesale_price = ?, dealer_price = ?, updated_at = ? WHERE id = ?",
                  {after, asNum(b["purchase_without_tax"]) / n, cost, asNum(b["sales_price"]) / n,
                   asNum(b["wholesale_price"]) / n, asNum(b["dealer_price"]) / n, now, b["id"]});
            w.run("INSERT INTO stock_adjustments (business_id, stock_id, product_id, product_name, batch_no, "
                  "system_qty, counted_qty, difference, unit_cost, reason, adjusted_by, adjust_date, created_at) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                  {by.businessId, b["id"], productId, sstr(name), b["batch_no"], before, after, after - before,
                   costForValue(cost), kConvertedReason, sstr(by.userName), day, now});
        }
        // The reorder level was counted in packs as well: a level of 2 becomes 200 at 100 units a
        // pack. Left alone, it would warn far too late.
        w.run("UPDATE products SET alert_qty = ? WHERE id = ?", {asNum((*product)["alert_qty"]) * n, productId});
        auditRecord(w, TLT("Converted stock to single units"), by.businessId,
                    name + QStringLiteral(" x ") + QString::number(units), by.userId, by.userName);
        converted = static_cast<int>(batches.size());
    });
    return converted;
}

double markupOf(const QString& typed) {
    const auto m = readNumber(typed);
    if (!m || !std::isfinite(*m) || *m <= 0) throw FormatError(QStringLiteral("Enter a markup above zero."));
    if (*m > 10000) throw FormatError(TLT("Enter a markup of at most 10,000%."));
    return *m;
}

double bulkPrice(double cost, double markup, double step) {
    // In cents first: 100 at 10 % is 110.00000000000001 in floating point,
    // which a ceiling to 10 would lift to 120.
    double price = cents(cost * (1 + markup / 100.0));
    // The quotient is rounded to four decimals before the ceiling, so floating-point dust cannot
    // push an exact multiple up a step. A cost of 80 at 33 % is 106.40; with a step of 5 the
    // quotient is 21.28, the ceiling 22 and the price 110.
    if (step > 0) price = cents(std::ceil(cents(price / step * 100.0) / 100.0) * step);
    return price;
}

namespace {
// Shared by the count and the update so both pick batches by the same conditions. It begins with a
// space because it is appended to a select list, and it takes one parameter, the business id.
std::string bulkWhere(bool onlyUnpriced) {
    return std::string(" FROM stocks WHERE business_id = ? AND purchase_with_tax > 0") +
           (onlyUnpriced ? " AND sales_price <= 0" : "");
}
} // namespace

int64_t bulkPriceCount(Db& db, int64_t businessId, bool onlyUnpriced) {
    return db.count("SELECT COUNT(*)" + bulkWhere(onlyUnpriced), {businessId});
}

BulkPriceResult applyBulkPrice(Db& db, const AdjustBy& by, double markup, bool onlyUnpriced, double step) {
    if (!std::isfinite(markup) || markup <= 0) throw FormatError(QStringLiteral("Enter a markup above zero."));
    BulkPriceResult result;
    DbWriter::write(db.path(), [&](Db& w) {
        // The rows are read in full before the loop starts, since the updates change sales_price,
        // which the condition itself tests when only unpriced batches are wanted.
        const std::vector<Json> rows = w.query(
            "SELECT id, purchase_with_tax, wholesale_price, dealer_price" + bulkWhere(onlyUnpriced), {by.businessId});
        const std::string now = stamp();
        for (const Json& r : rows) {
            const double price = bulkPrice(asNum(r["purchase_with_tax"]), markup, step);
            // profit_percent gets the markup asked for, not the one that results from rounding up:
            // 80 at 33 % with a step of 5 sells at 110 but keeps 33.
            w.run("UPDATE stocks SET sales_price = ?, profit_percent = ?, updated_at = ? WHERE id = ?",
                  {price, markup, now, r["id"]});
            // Half a cent of tolerance keeps equal prices from counting as lower. A batch below
            // both trade prices counts once, and a trade price of zero does not count.
            if (price < asNum(r["wholesale_price"]) - 0.005 || price < asNum(r["dealer_price"]) - 0.005)
                ++result.belowTrade;
        }
        result.updated = static_cast<int64_t>(rows.size());
        auditRecord(w, TLT("Bulk price update"), by.businessId,
                    QString::number(result.updated) + QStringLiteral(" batches, ") +
                        QString::number(markup, 'f', 1) + QStringLiteral("% markup"),
                    by.userId, by.userName);
    });
    return result;
}

std::vector<Json> batchHolds(Db& db, int64_t businessId) {
    return db.query("SELECT * FROM batch_holds WHERE business_id = ? ORDER BY id DESC", {businessId});
}

bool placeHold(Db& db, const AdjustBy& by, int64_t productId, const QString& productName,
               const std::optional<QString>& batchNo, const QString& reason, const QString& reference) {
    bool placed = false;
    DbWriter::write(db.path(), [&](Db& w) {
        // A missing batch number and an empty one compare as the same batch here. Leaving the
        // lambda early keeps `placed` false, which tells the caller that nothing was written.
        const bool held =
            w.queryOne("SELECT 1 FROM batch_holds WHERE product_id = ? AND IFNULL(batch_no, '') = ? LIMIT 1",
                       {productId, sstr(batchNo.value_or(QString()))})
                .has_value();
        if (held) return;
        placeBatchHold(w, batchNo, by.businessId, by.userName, productId, productName, reason.trimmed(),
                       reference.trimmed());
        auditRecord(w, TLT("Batch placed on hold"), by.businessId,
                    productName + QStringLiteral(" batch ") + batchText(batchNo ? Json(sstr(*batchNo)) : Json()) +
                        QStringLiteral(": ") + reason.trimmed(),
                    by.userId, by.userName);
        placed = true;
    });
    return placed;
}

bool releaseHold(Db& db, const AdjustBy& by, int64_t holdId) {
    bool released = false;
    DbWriter::write(db.path(), [&](Db& w) {
        // Read before the delete, because the activity row needs the medicine's name and batch
        // number, which are gone with the hold.
        const auto hold = w.queryOne("SELECT product_name, batch_no FROM batch_holds WHERE id = ? AND business_id = ?",
                                     {holdId, by.businessId});
        if (!hold) return;
        w.run("DELETE FROM batch_holds WHERE id = ?", {holdId});
        auditRecord(w, TLT("Batch released from hold"), by.businessId,
                    textOf((*hold)["product_name"]) + QStringLiteral(" batch ") + batchText((*hold)["batch_no"]),
                    by.userId, by.userName);
        released = true;
    });
    return released;
}

} // namespace tillora
