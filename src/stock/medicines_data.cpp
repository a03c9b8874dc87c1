#include "stock/medicines_data.h"

#include "desk/desk_guard.h"
#include "desk/desk_state.h"
#include "desk/formats.h"
#include "desk/kit/desk_dialog.h"
#include "stock/medicine_data.h"
#include "store/api.h"
#include "store/db.h"
#include "store/helpers.h"

#include <QLocale>

namespace tillora {

namespace {

// The chip's condition on the grouped row (names from our own code only).
std::string chipCondition(const QString& chip) {
    if (chip == QLatin1String("In stock")) return "stock > 0";
    if (chip == QLatin1String("Low stock")) return "stock > 0 AND stock <= alert_qty";
    if (chip == QLatin1String("Out of stock")) return "stock <= 0";
    if (chip == QLatin1String("Expiring 90 days")) return "nearest IS NOT NULL AND nearest >= ?2 AND nearest <= ?3";
    if (chip == QLatin1String("Expired")) return "expired > 0";
    if (chip == QLatin1String("No price")) return "price <= 0";
    return "1";
}

// A LIKE pattern that finds the text anywhere, its own % and _ taken as
// themselves.
std::string anywhere(const QString& text) {
    QString t = text;
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    t.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    t.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return sstr(QLatin1Char('%') + t + QLatin1Char('%'));
}

QString textOf(const Json& v) { return v.is_null() ? QString() : qstr(asText(v)); }

} // namespace

const QStringList& medicineChips() {
    static const QStringList chips = {QStringLiteral("All"),          QStringLiteral("In stock"),
                                      QStringLiteral("Low stock"),    QStringLiteral("Out of stock"),
                                      QStringLiteral("Expiring 90 days"), QStringLiteral("Expired"),
                                      QStringLiteral("No price")};
    return chips;
}

MedicineList loadMedicineList(Db& db, int64_t businessId, const QString& search, const QString& chip,
                              const QDate& today, std::optional<int> limit) {
    const QString q = search.trimmed();
    const std::string day = sstr(sqlDay(today));
    const std::string until = sstr(sqlDay(today.addDays(90)));
    // ?1 business, ?2 today, ?3 ninety days on, ?4 the pattern, ?5 the cap.
    std::string matched = "SELECT id FROM products WHERE business_id = ?1";
    if (!q.isEmpty())
        matched += " AND (productName LIKE ?4 ESCAPE '\\' OR productCode LIKE ?4 ESCAPE '\\' OR meta LIKE ?4 ESCAPE "
                   "'\\' OR EXISTS (SELECT 1 FROM stocks b WHERE b.product_id = products.id AND b.batch_no LIKE ?4 "
                   "ESCAPE '\\'))";
    const std::string sql =
        "WITH m AS (" + matched +
        "), s AS (SELECT product_id, "
        "SUM(CASE WHEN productStock > 0 THEN productStock ELSE 0 END) AS stock, "
        "MIN(CASE WHEN productStock > 0 AND expire_date IS NOT NULL AND expire_date <> '' THEN expire_date END) "
        "AS nearest, "
        "SUM(CASE WHEN productStock > 0 AND expire_date IS NOT NULL AND expire_date <> '' AND expire_date < ?2 "
        "THEN productStock ELSE 0 END) AS expired, "
        "MAX(purchase_with_tax) AS cost, MAX(sales_price) AS price, "
        "SUM(CASE WHEN productStock > 0 THEN productStock * purchase_with_tax ELSE 0 END) AS value "
        "FROM stocks WHERE product_id IN (SELECT id FROM m) GROUP BY product_id), "
        "g AS (SELECT p.id, p.productName, p.productCode, p.meta, p.alert_qty, c.categoryName AS category, "
        "COALESCE(s.stock, 0) AS stock, s.nearest, COALESCE(s.expired, 0) AS expired, COALESCE(s.cost, 0) AS cost, "
        "COALESCE(s.price, 0) AS price, COALESCE(s.value, 0) AS value "
        "FROM m JOIN products p ON p.id = m.id LEFT JOIN categories c ON c.id = p.category_id "
        "LEFT JOIN s ON s.product_id = p.id) "
        "SELECT g.*, COUNT(*) OVER () AS matched FROM g WHERE " +
        chipCondition(chip) + " ORDER BY productName COLLATE NOCASE, id LIMIT ?5";
    MedicineList list;
    list.rows = db.query(sql, {businessId, day, until, anywhere(q), limit ? int64_t(*limit) : int64_t(-1)});
    for (Json& r : list.rows) {
        list.matched = asInt(r["matched"]);
        r.erase("matched");
        r["generic"] = sstr(genericOf(r.value("meta", Json())));
        const double price = asNum(r["price"]), cost = asNum(r["cost"]);
        r["margin"] = price > 0 && cost > 0 ? Json((price - cost) / price * 100) : Json();
    }
    const auto totals = db.queryOne(
        "SELECT (SELECT COUNT(*) FROM products WHERE business_id = ?1) AS products, "
        "COALESCE(SUM(s.productStock * s.purchase_with_tax), 0) AS cost, "
        "COALESCE(SUM(s.productStock * s.sales_price), 0) AS retail "
        "FROM stocks s JOIN products p ON p.id = s.product_id WHERE p.business_id = ?1 AND s.productStock > 0",
        {businessId});
    if (totals) {
        list.products = asNum((*totals)["products"]);
        list.cost = asNum((*totals)["cost"]);
        list.retail = asNum((*totals)["retail"]);
    }
    return list;
}

QString cappedText(const MedicineList& list) {
    if (list.matched <= static_cast<int64_t>(list.rows.size())) return {};
    const QLocale english(QLocale::English);
    return QStringLiteral("Showing the first %1 of %2 medicines. Search to narrow the list; Excel exports all of them.")
        .arg(english.toString(static_cast<qlonglong>(list.rows.size())),
             english.toString(static_cast<qlonglong>(list.matched)));
}

QString medicinesSubtitle(const MedicineList& list) {
    return qty(Json(list.products)) + QString::fromUtf8(" medicines \u00B7 stock at cost ") + kes(list.cost) +
           QString::fromUtf8(" \u00B7 at selling price ") + kes(list.retail);
}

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
    const QDate d = QDate::fromString(qstr(expiry.get<std::string>()).left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) return std::nullopt;
    return static_cast<int>(today.daysTo(d));
}

void saveBatch(const Json& batch, const QString& productName, const BatchForm& f) {
    const QString expiry = f.expiry.trimmed();
    if (!expiry.isEmpty() && !QDate::fromString(expiry.left(10), QStringLiteral("yyyy-MM-dd")).isValid())
        throw FormatError(QStringLiteral("Type the expiry as YYYY-MM-DD, e.g. 2027-03-31."));
    const double cost = typedNumber(f.cost, QStringLiteral("cost price")).value_or(0);
    const double retail = typedNumber(f.retail, QStringLiteral("retail price")).value_or(0);
    const double wholesale = typedNumber(f.wholesale, QStringLiteral("wholesale price")).value_or(retail);
    const double dealer = typedNumber(f.dealer, QStringLiteral("dealer price")).value_or(retail);
    if (wholesale > 0 && retail < wholesale)
        throw FormatError(QStringLiteral("The retail price (%1) cannot be below the wholesale price (%2).")
                              .arg(money(Json(retail)), money(Json(wholesale))));
    if (dealer > 0 && wholesale > 0 && dealer > wholesale)
        throw FormatError(QStringLiteral("The dealer price (%1) should not be above the wholesale price (%2).")
                              .arg(money(Json(dealer)), money(Json(wholesale))));
    const QString oldNumber = textOf(batch.value("batch_no", Json())).trimmed();
    const QString number = f.number.trimmed();
    const int64_t id = asInt(batch["id"]);
    const int64_t product = asInt(batch["product_id"]);
    const std::string detail = sstr(productName + QLatin1Char(' ') + oldNumber + QStringLiteral(": price ") +
                                    money(batch.value("sales_price", Json())) + QStringLiteral(" to ") +
                                    money(Json(retail)));
    guardedWrite(QStringLiteral("Changed stock batch"), qstr(detail), [&](Db& w) {
        if (number != oldNumber) {
            // A hold names its batch by number: renaming a held batch would
            // release it, and a number another batch carries would merge two
            // batches in every lookup by number.
            if (w.count("SELECT COUNT(*) FROM batch_holds WHERE product_id = ? AND COALESCE(batch_no, '') = ?",
                        {product, sstr(oldNumber)}) > 0)
                throw FormatError(QStringLiteral("This batch is on hold. Release the hold before changing its number."));
            if (w.count("SELECT COUNT(*) FROM stocks WHERE product_id = ? AND id <> ? AND COALESCE(batch_no, '') = ?",
                        {product, id, sstr(number)}) > 0)
                throw FormatError(QStringLiteral("Another batch of this medicine already has the number \"%1\".")
                                      .arg(number.isEmpty() ? QString::fromUtf8("\u2014") : number.left(60)));
        }
        w.run("UPDATE stocks SET batch_no = ?, expire_date = ?, purchase_with_tax = ?, purchase_without_tax = ?, "
              "sales_price = ?, wholesale_price = ?, dealer_price = ?, profit_percent = ?, updated_at = ? WHERE id = ?",
              {number.isEmpty() ? Json() : Json(sstr(number)), expiry.isEmpty() ? Json() : Json(sstr(expiry.left(10))),
               cost, cost, retail, wholesale, dealer, cost > 0 ? roundTo((retail - cost) / cost * 100, 2) : 0.0,
               stamp(), id});
    });
}

void deleteMedicine(int64_t id) {
    Api::del(QStringLiteral("products/") + QString::number(id));
    DeskState::instance().touch();
}

QStringList medicinesExportHeader() {
    return {QStringLiteral("Medicine"), QStringLiteral("Generic"), QStringLiteral("Code"),
            QStringLiteral("Category"), QStringLiteral("Stock"),   QStringLiteral("Next expiry"),
            QStringLiteral("Cost"),     QStringLiteral("Price"),   QStringLiteral("Margin"),
            QStringLiteral("Stock value")};
}

ExportRow medicineExportRow(const Json& r) {
    return {r.value("productName", Json()), r.value("generic", Json()), r.value("productCode", Json()),
            r.value("category", Json()),    Json(asNum(r["stock"])),    r.value("nearest", Json()),
            Json(asNum(r["cost"])),         Json(asNum(r["price"])),    r.value("margin", Json()),
            Json(asNum(r["value"]))};
}

void writeMedicinesExport(Db& db, int64_t businessId, const QString& search, const QString& chip,
                          const QDate& today, const QString& path) {
    const MedicineList list = loadMedicineList(db, businessId, search, chip, today, std::nullopt);
    std::vector<ExportRow> rows;
    rows.reserve(list.rows.size());
    for (const Json& r : list.rows) rows.push_back(medicineExportRow(r));
    writeWorkbook(path, QStringLiteral("Medicines - ") + chip, medicinesExportHeader(), rows);
}

} // namespace tillora
