/*
 * Reads one business's medicines with their stock figures in a single SQL pass, then narrows that
 * catalogue in memory by search text and chip, so a caller can keep it and filter again without
 * another query. The chip list and the row test share the same texts, and the rows and their
 * searchable text share the same index. The export takes the same path with the row limit lifted.
 * Batch saving checks the typed fields first, then does its lookups and the update inside one
 * guarded write, while deleting goes through the store's own API.
 */
#include "stock/medicines_data.h"
#include "desk/kit/swahili.h"

#include "desk/guard.h"
#include "desk/state.h"
#include "desk/formats.h"
#include "desk/kit/dialog.h"
#include "stock/medicine_data.h"
#include "store/api.h"
#include "store/db.h"
#include "store/helpers.h"
#include "store/translatable.h"

#include <QLocale>

namespace tillora {

namespace {

// Whether a row passes a chip ("yyyy-MM-dd" dates compared as text).
bool passes(const Json& r, const QString& chip, const std::string& day, const std::string& until) {
    // Only batches with a positive quantity are summed into stock. With an alert quantity of 10, a
    // stock of 10 is low, 11 is not, and 0 is out of stock rather than low.
    const double stock = asNum(r["stock"]);
    if (chip == QLatin1String("In stock")) return stock > 0;
    if (chip == QLatin1String("Low stock")) return stock > 0 && stock <= asNum(r["alert_qty"]);
    if (chip == QLatin1String("Out of stock")) return stock <= 0;
    if (chip == QLatin1String("Expiring 90 days")) {
        // Null when the medicine has no dated batch in stock; such a medicine never passes this
        // chip.
        const Json& n = r["nearest"];
        if (!n.is_string()) return false;
        const std::string& d = n.get_ref<const std::string&>();
        // Both ends count: with today at 2025-01-01 the range runs to 2025-04-01 inclusive.
        // Comparing text works because year, month and day stand in that order at fixed widths.
        return d >= day && d <= until;
    }
    // The figure is a quantity, not a number of batches: an expired batch that has sold out adds
    // nothing, and one that expires today is not yet counted.
    if (chip == QLatin1String("Expired")) return asNum(r["expired"]) > 0;
    // The price is the highest of all batches, sold-out ones included, so a medicine passes only
    // when none of its batches has a price.
    if (chip == QLatin1String("No price")) return asNum(r["price"]) <= 0;
    // Reached by "All", and by any text not tested above.
    return true;
}

} // namespace

const QStringList& medicineChips() {
    // These texts must stay equal to the ones compared in passes(): a chip renamed here alone
    // would fall through to its last line and let every medicine pass.
    static const QStringList chips = {TLT("All"),          TLT("In stock"),
                                      TLT("Low stock"),    TLT("Out of stock"),
                                      TLT("Expiring 90 days"), TLT("Expired"),
                                      TLT("No price")};
    return chips;
}

// The left joins keep a medicine without batches or category in the catalogue, with stock 0 and no
// nearest date. Grouping by p.id gives one row per medicine however many batches it has.
MedicineCatalogue loadMedicineCatalogue(Db& db, int64_t businessId, const QDate& today) {
    const std::string day = sstr(sqlDay(today));
    // One pass over the medicines and their batches (the batches by
    // idx_stocks_figures, which holds every figure read here). The generic
    // name is read by SQLite's JSON functions, and the searched text (name,
    // code, meta, batch numbers) is lower-cased as LIKE compares it.
    const std::string sql =
        "SELECT p.id, p.productName, p.productCode, p.alert_qty, c.categoryName AS category, "
        "COALESCE(SUM(CASE WHEN s.productStock > 0 THEN s.productStock ELSE 0 END), 0) AS stock, "
        "MIN(CASE WHEN s.productStock > 0 AND s.expire_date IS NOT NULL AND s.expire_date <> '' THEN s.expire_date END) "
        "AS nearest, "
        "COALESCE(SUM(CASE WHEN s.productStock > 0 AND s.expire_date IS NOT NULL AND s.expire_date <> '' AND "
        "s.expire_date < ?2 THEN s.productStock ELSE 0 END), 0) AS expired, "
        "COALESCE(MAX(s.purchase_with_tax), 0) AS cost, COALESCE(MAX(s.sales_price), 0) AS price, "
        "COALESCE(SUM(CASE WHEN s.productStock > 0 THEN s.productStock * s.purchase_with_tax ELSE 0 END), 0) AS value, "
        "CASE WHEN json_valid(p.meta) AND json_type(p.meta) = 'object' THEN json_extract(p.meta, '$.generic_name') END "
        "AS generic, "
        "lower(COALESCE(p.productName, '') || char(10) || COALESCE(p.productCode, '') || char(10) || "
        "COALESCE(p.meta, '') || char(10) || COALESCE(GROUP_CONCAT(s.batch_no, char(10)), '')) AS hay "
        "FROM products p LEFT JOIN stocks s ON s.product_id = p.id LEFT JOIN categories c ON c.id = p.category_id "
        "WHERE p.business_id = ?1 GROUP BY p.id ORDER BY p.productName COLLATE NOCASE, p.id";
    MedicineCatalogue all;
    // The values bind by number, the business to ?1 and today to ?2, although ?2 comes first in
    // the SQL text.
    all.rows = db.query(sql, {businessId, day});
    all.find.reserve(all.rows.size());
    for (Json& r : all.rows) {
        Json& hay = r["hay"];
        // One entry is added for each row, even an empty one, because filterMedicines pairs
        // rows[i] with find[i]. The text is moved out and its key then erased, so the rows handed
        // on don't carry a second copy.
        all.find.push_back(hay.is_string() ? std::move(hay.get_ref<std::string&>()) : std::string());
        r.erase("hay");
        // A generic name stored as a JSON number arrives as a number; it is turned into text so
        // that this field is a string in every row.
        Json& generic = r["generic"];
        if (generic.is_null()) generic = "";
        else if (!generic.is_string()) generic = generic.dump();
        const double price = asNum(r["price"]), cost = asNum(r["cost"]);
        // The margin is a share of the selling price: price 100 and cost 80 give 20. Both are the
        // highest over the batches, so they may come from different ones. With either at zero the
        // margin stays null, which also avoids dividing by zero.
        r["margin"] = price > 0 && cost > 0 ? Json((price - cost) / price * 100) : Json();
        all.products += 1;
        // Only batches in stock count toward the totals; each row's value is
        // their stock at cost.
        all.cost += asNum(r["value"]);
    }
    // This total can't be had from the rows, which keep only the highest price. Ten units at 50
    // and five at 60 are worth 800 here, where 15 units at the top price would give 900.
    all.retail = db.number(
        "SELECT COALESCE(SUM(s.productStock * s.sales_price), 0) FROM stocks s JOIN products p ON p.id = s.product_id "
        "WHERE p.business_id = ? AND s.productStock > 0",
        {businessId});
    return all;
}

MedicineList filterMedicines(const MedicineCatalogue& all, const QString& search, const QString& chip,
                             const QDate& today, std::optional<int> limit) {
    // Letters A to Z without regard to case, every other character as it is:
    // as SQLite's LIKE and lower() compare.
    std::string q = sstr(search.trimmed());
    for (char& ch : q)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    const std::string day = sstr(sqlDay(today));
    const std::string until = sstr(sqlDay(today.addDays(90)));
    MedicineList list;
    list.products = all.products;
    list.cost = all.cost;
    list.retail = all.retail;
    for (size_t i = 0; i < all.rows.size(); ++i) {
        // An empty search skips this test. The fields in the searched text are parted by line
        // breaks, so a search without one can't match across the end of a name into the code.
        if (!q.empty() && all.find[i].find(q) == std::string::npos) continue;
        if (!passes(all.rows[i], chip, day, until)) continue;
        // Counted before the limit is looked at, and the loop runs to the end: 6,200 matches under
        // a limit of 5,000 give matched 6,200 and 5,000 rows. cappedText relies on that
        // difference.
        ++list.matched;
        if (!limit || static_cast<int>(list.rows.size()) < *limit) list.rows.push_back(all.rows[i]);
    }
    return list;
}

MedicineList loadMedicineList(Db& db, int64_t businessId, const QString& search, const QString& chip,
                              const QDate& today, std::optional<int> limit) {
    // Each call reads the whole catalogue again; a caller that filters repeatedly should keep the
    // catalogue and call filterMedicines.
    return filterMedicines(loadMedicineCatalogue(db, businessId, today), search, chip, today, limit);
}

QString cappedText(const MedicineList& list) {
    if (list.matched <= static_cast<int64_t>(list.rows.size())) return {};
    // The counts keep English digit grouping, as in 5,000, whatever the desk's language.
    const QLocale english(QLocale::English);
    return tlTrFor(DeskState::instance().locale(),
                   TLT("Showing the first %1 of %2 medicines. Search to narrow the list; Excel exports all of them."))
        .arg(english.toString(static_cast<qlonglong>(list.rows.size())),
             english.toString(static_cast<qlonglong>(list.matched)));
}

QString medicinesSubtitle(const MedicineList& list) {
    return tlTrFor(DeskState::instance().locale(), TLT("%1 \u00B7 stock at cost %2 \u00B7 at selling price %3"))
        .arg(tlCount(nullptr, static_cast<qint64>(list.products), QStringLiteral("medicine"), QStringLiteral("medicines")),
             kes(list.cost), kes(list.retail));
}

// A missing batch number and an empty one count as the same on both sides, so a hold without a
// number applies to an unnumbered batch. In the order, a true comparison is 1 and a false one 0,
// hence DESC for in stock and ASC for undated. The id settles ties, so equal dates keep a steady
// order.
std::vector<Json> loadMedicineBatches(Db& db, int64_t productId) {
    return db.query(
        "SELECT s.*, (SELECT COUNT(*) FROM batch_holds h WHERE h.product_id = s.product_id AND "
        "COALESCE(h.batch_no, '') = COALESCE(s.batch_no, '')) AS held FROM stocks s WHERE s.product_id = ? "
        "ORDER BY (s.productStock > 0) DESC, (s.expire_date IS NULL OR s.expire_date = '') ASC, s.expire_date ASC, "
        "s.id ASC",
        {productId});
}

std::optional<int> daysLeft(const Json& expiry, const QDate& today) {
    if (!expiry.is_string()) return std::nullopt;
    const QDate d = storedDayOf(qstr(expiry.get<std::string>()).left(10));
    if (!d.isValid()) return std::nullopt;
    return static_cast<int>(today.daysTo(d));
}

void saveBatch(const Json& batch, const QString& productName, const BatchForm& f) {
    const QString expiry = f.expiry.trimmed();
    if (!expiry.isEmpty() && !storedDayOf(expiry.left(10)).isValid())
        throw FormatError(TLT("Type the expiry as YYYY-MM-DD, e.g. 2027-03-31."));
    const double cost = typedNumber(f.cost, QStringLiteral("cost price"), NumberKind::Price).value_or(0);
    const double retail = typedNumber(f.retail, QStringLiteral("retail price"), NumberKind::Price).value_or(0);
    // Without a typed number, wholesale and dealer follow the retail price, while cost and retail
    // become 0. Retail 120 with the other two left out saves 120 for all three, which passes the
    // checks below. A typed 0 stays 0.
    const double wholesale =
        typedNumber(f.wholesale, QStringLiteral("wholesale price"), NumberKind::Price).value_or(retail);
    const double dealer = typedNumber(f.dealer, QStringLiteral("dealer price"), NumberKind::Price).value_or(retail);
    // Equal prices are allowed and a zero wholesale price is not compared. Retail 100, wholesale
    // 90 and dealer 85 pass; retail 80 with wholesale 90 is refused.
    if (wholesale > 0 && retail < wholesale)
        throw FormatError(tlFill(TLT("The retail price (%1) cannot be below the wholesale price (%2)."), {money(Json(retail)), money(Json(wholesale))}));
    if (dealer > 0 && wholesale > 0 && dealer > wholesale)
        throw FormatError(tlFill(TLT("The dealer price (%1) should not be above the wholesale price (%2)."), {money(Json(dealer)), money(Json(wholesale))}));
    const QString oldNumber = textOf(batch.value("batch_no", Json())).trimmed();
    const QString number = f.number.trimmed();
    const int64_t id = asInt(batch["id"]);
    const int64_t product = asInt(batch["product_id"]);
    // The old price comes from the row as the caller loaded it, not from a fresh read.
    const std::string detail = sstr(productName + QLatin1Char(' ') + oldNumber + QStringLiteral(": price ") +
                                    money(batch.value("sales_price", Json())) + QStringLiteral(" to ") +
                                    money(Json(retail)));
    guardedWrite(TLT("Changed stock batch"), qstr(detail), [&](Db& w) {
        // An unchanged number skips both lookups, so the prices and expiry of a held batch can
        // still be edited. A refusal is thrown before the UPDATE runs.
        if (number != oldNumber) {
            // A hold names its batch by number: renaming a held batch would
            // release it, and a number another batch carries would merge two
            // batches in every lookup by number.
            if (w.count("SELECT COUNT(*) FROM batch_holds WHERE product_id = ? AND COALESCE(batch_no, '') = ?",
                        {product, sstr(oldNumber)}) > 0)
                throw FormatError(TLT("This batch is on hold. Release the hold before changing its number."));
            // The batch itself is left out by its id. An empty number is compared too, so clearing
            // the number is refused when the medicine already has another unnumbered batch.
            if (w.count("SELECT COUNT(*) FROM stocks WHERE product_id = ? AND id <> ? AND COALESCE(batch_no, '') = ?",
                        {product, id, sstr(number)}) > 0)
                throw FormatError(tlFill(TLT("Another batch of this medicine already has the number \"%1\"."), {number.isEmpty() ? QString::fromUtf8("\u2014") : number.left(60)}));
        }
        // A blank number or expiry is stored as null, and both purchase columns get the same cost.
        // The profit percent is taken on cost, unlike the list's margin: cost 80 and retail 100
        // give 25, and a cost of 0 gives 0. The stock quantity is not touched.
        w.run("UPDATE stocks SET batch_no = ?, expire_date = ?, purchase_with_tax = ?, purchase_without_tax = ?, "
              "sales_price = ?, wholesale_price = ?, dealer_price = ?, profit_percent = ?, updated_at = ? WHERE id = ?",
              {number.isEmpty() ? Json() : Json(sstr(number)), expiry.isEmpty() ? Json() : Json(sstr(expiry.left(10))),
               cost, cost, retail, wholesale, dealer, cost > 0 ? roundTo((retail - cost) / cost * 100, 2) : 0.0,
               stamp(), id});
    });
}

void deleteMedicine(int64_t id) {
    // A refusal throws here, so the tick below is raised only after a delete that went through.
    Api::del(QStringLiteral("products/") + QString::number(id));
    DeskState::instance().touch();
}

QStringList medicinesExportHeader() {
    return {TLT("Medicine"), TLT("Generic"), TLT("Code"),
            TLT("Category"), TLT("Stock"),   TLT("Next expiry"),
            TLT("Cost"),     TLT("Price"),   TLT("Margin"),
            TLT("Stock value")};
}

ExportRow medicineExportRow(const Json& r) {
    // The order must match medicinesExportHeader column for column; a column added to one belongs
    // at the same place in the other.
    return {r.value("productName", Json()), r.value("generic", Json()), r.value("productCode", Json()),
            r.value("category", Json()),    Json(asNum(r["stock"])),    r.value("nearest", Json()),
            Json(asNum(r["cost"])),         Json(asNum(r["price"])),    r.value("margin", Json()),
            Json(asNum(r["value"]))};
}

void writeMedicinesExport(Db& db, int64_t businessId, const QString& search, const QString& chip,
                          const QDate& today, const QString& path) {
    // Passing nullopt matters: leaving the argument out would apply the default cap of
    // kMedicineRowCap rows.
    const MedicineList list = loadMedicineList(db, businessId, search, chip, today, std::nullopt);
    std::vector<ExportRow> rows;
    rows.reserve(list.rows.size());
    for (const Json& r : list.rows) rows.push_back(medicineExportRow(r));
    writeWorkbook(path, QStringLiteral("Medicines - ") + chip, medicinesExportHeader(), rows);
}

} // namespace tillora
