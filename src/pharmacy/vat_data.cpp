/*
 * Keeps a pharmacy's regulatory details and works out its monthly VAT. A profile is split on
 * saving: the PIN and a note go to the business row, the other details into one app_kv text that
 * loading splits again. The month's figures come from day sums and the purchases, while the sales
 * register is read sale by sale and scaled for returns here. Register rows then become cells in
 * the header's order, ready for a workbook. A month is named by its "yyyy-MM" key in these
 * queries.
 */
#include "pharmacy/vat_data.h"

#include "desk/formats.h"
#include "store/db_writer.h"
#include "store/errors.h"
#include "store/translatable.h"

#include <QRegularExpression>

#include <cmath>

#include <unordered_map>

namespace tillora {

std::string ppbKey(int64_t businessId) { return "ppb_" + std::to_string(businessId); }

// Empty parts still get their line feeds, so a lone licence L is stored as L and two line feeds,
// and loading finds each value by its position.
QString ppbRecordValue(const PharmacyProfile& p) {
    return p.licence.trimmed() + QLatin1Char('\n') + p.superintendent.trimmed() + QLatin1Char('\n') +
           p.registration.trimmed();
}

PharmacyProfile loadPharmacyProfile(Db& db, int64_t businessId) {
    PharmacyProfile p;
    const Json pin = db.scalar("SELECT tax_no FROM businesses WHERE id = ?", {businessId});
    if (!pin.is_null()) p.kraPin = textOf(pin);
    const auto record = db.queryOne("SELECT v FROM app_kv WHERE k = ?", {ppbKey(businessId)});
    if (record) {
        const Json v = record->value("v", Json());
        // Splitting keeps empty parts, so a missing superintendent does not shift the registration
        // number. A null value becomes one empty part, which leaves the licence empty.
        const QStringList parts = v.is_null() ? QStringList{QString()} : textOf(v).split(QLatin1Char('\n'));
        p.licence = parts.value(0);
        if (parts.size() > 2) {
            p.superintendent = parts.value(1);
            p.registration = parts.value(2);
        }
    }
    return p;
}

QString regulatoryNote(const PharmacyProfile& p) {
    QStringList pieces;
    const QString licence = p.licence.trimmed();
    const QString name = p.superintendent.trimmed();
    if (!licence.isEmpty()) pieces << QStringLiteral("PPB Licence: ") + licence;
    // The outer trim removes the trailing space left when there is no registration number.
    if (!name.isEmpty())
        pieces << (QStringLiteral("Pharmacist: ") + name + QLatin1Char(' ') + p.registration.trimmed()).trimmed();
    return pieces.join(QStringLiteral("  "));
}

QString kraPinOf(const QString& typed) { return typed.trimmed().toUpper(); }

bool kraPinLooksRight(const QString& pin) {
    // Normalising first lets " a123456789b " pass although the pattern takes capitals only;
    // "A12345678B" fails for having eight digits.
    const QString p = kraPinOf(pin);
    if (p.isEmpty()) return true;
    static const QRegularExpression shape(QStringLiteral("^[A-Z][0-9]{9}[A-Z]$"));
    return shape.match(p).hasMatch();
}

FormFields profileBusinessFields(const PharmacyProfile& p) {
    const std::string note = regulatoryNote(p).toStdString();
    return {{"_method", "put"},
            {"tax_name", "KRA PIN"},
            {"tax_no", kraPinOf(p.kraPin).toStdString()},
            {"invoice_note", note},
            {"invoice_note_level", "Regulatory"},
            {"note", note},
            {"note_label", "Regulatory"},
            {"show_note", "1"}};
}

void savePharmacyProfile(Db& db, int64_t businessId, const PharmacyProfile& p) {
    // The business update runs in the store's own transaction; only once it
    // is in does the regulator record follow, so a refused update leaves the
    // old record too.
    Api::form(QStringLiteral("business/%1").arg(businessId), profileBusinessFields(p));
    const std::string record = ppbRecordValue(p).toStdString();
    // The insert goes through the writer's own handle w; db only lends its path.
    DbWriter::write(db.path(), [&](Db& w) {
        w.run("INSERT OR REPLACE INTO app_kv (k, v) VALUES (?, ?)", {ppbKey(businessId), record});
    });
}

QString monthKey(const QDate& day) { return day.toString(QStringLiteral("yyyy-MM")); }

QDate shiftMonth(const QDate& day, int by) {
    // Counting from the first keeps short months from clamping the day: 31 January plus one gives
    // 1 February. An offset of 0 gives the first of the day's own month.
    const QDate first(day.year(), day.month(), 1);
    return first.addMonths(by);
}

double vatAfterReturns(double taxAmount, double totalNow, double returned) {
    if (returned <= 0) return taxAmount;
    // With 750 left and 250 returned, 1000 was sold, so a VAT of 160 becomes 160 * 0.75 = 120.
    const double sold = totalNow + returned;
    if (sold <= 0 || totalNow <= 0) return 0;
    return taxAmount * (totalNow / sold);
}

VatMonth loadVatMonth(Db& db, int64_t businessId, const QString& key) {
    VatMonth m;
    m.key = key;
    const std::string k = key.toStdString();
    // The month by a range of days (the sums' key serves it), the same rows
    // as "the first seven characters equal the key". The sales and what each
    // kept of its VAT after its returns are kept added up per day.
    const std::string from = k;
    // 0x7f sorts after the "-" and digits of a date, so for "2024-05" this bound lies beyond
    // "2024-05-31 23:59:59" and before "2024-06".
    const std::string to = k + "\x7f";
    // TOTAL gives 0.0 over no rows, where SUM would give null. Its result is floating point, hence
    // the cast of the count below.
    const auto sales = db.queryOne("SELECT TOTAL(sales) AS n, TOTAL(total) AS total, TOTAL(vat) AS vat "
                                   "FROM sale_day_taxes WHERE business_id = ? AND day >= ? AND day < ? "
                                   "AND substr(day, 1, 7) = ?",
                                   {businessId, from, to, k});
    if (sales) {
        m.count = static_cast<int64_t>(asNum(sales->value("n", Json())));
        m.sales = asNum(sales->value("total", Json()));
        m.outputVat = asNum(sales->value("vat", Json()));
    }
    const auto purchases = db.queryOne(
        "SELECT COALESCE(SUM(totalAmount), 0) AS total, COALESCE(SUM(tax_amount), 0) AS tax FROM purchases "
        "WHERE business_id = ? AND purchaseDate >= ? AND purchaseDate < ? AND substr(purchaseDate, 1, 7) = ?",
        {businessId, from, to, k});
    if (purchases) {
        m.purchases = asNum(purchases->value("total", Json()));
        m.inputVat = asNum(purchases->value("tax", Json()));
    }
    return m;
}

std::vector<Json> loadSalesRegister(Db& db, int64_t businessId, const QString& key) {
    const std::string k = key.toStdString();
    const std::string from = k;
    const std::string to = k + "\x7f";
    // What was returned of each of the month's sales, in one pass over the
    // return lines (each return and its sale found by their key). Asked per
    // sale, SQLite scanned every return line once for each sale of the month:
    // the lines have no index by return.
    std::unordered_map<int64_t, double> returned;
    // CROSS JOIN makes SQLite keep the written table order, so the return lines are the outer loop
    // and the returns and sales are looked up from them. Several returns of one sale add up to one
    // amount.
    for (const Json& r : db.query(
             "SELECT r.sale_id AS sale, SUM(d.return_amount) AS amount FROM sale_return_details d "
             "CROSS JOIN sale_returns r ON r.id = d.sale_return_id CROSS JOIN sales s ON s.id = r.sale_id "
             "WHERE s.business_id = ? AND s.saleDate >= ? AND s.saleDate < ? AND substr(s.saleDate, 1, 7) = ? "
             "GROUP BY r.sale_id",
             {businessId, from, to, k}))
        returned[asInt(r["sale"])] = asNum(r.value("amount", Json()));
    // LEFT JOIN keeps the sales without a party, which COALESCE then names "Walk-in"; an inner
    // join would drop them from the register.
    std::vector<Json> rows = db.query(
        "SELECT s.id, s.invoiceNumber, substr(s.saleDate, 1, 10) AS day, "
        "COALESCE(p.name, 'Walk-in') AS customer, s.totalAmount, s.tax_amount, s.paymentType "
        "FROM sales s LEFT JOIN parties p ON p.id = s.party_id "
        "WHERE s.business_id = ? AND s.saleDate >= ? AND s.saleDate < ? AND substr(s.saleDate, 1, 7) = ? "
        "ORDER BY s.id",
        {businessId, from, to, k});
    for (Json& s : rows) {
        const auto back = returned.find(asInt(s["id"]));
        // The VAT alone is scaled, as totalAmount is already lowered by the returns. A sale
        // missing from the map counts 0 returned and keeps its VAT as stored.
        s["tax_amount"] = vatAfterReturns(asNum(s.value("tax_amount", Json())), asNum(s.value("totalAmount", Json())),
                                          back == returned.end() ? 0.0 : back->second);
    }
    return rows;
}

// The order must match the six cells of salesRegisterCells, since only position ties a caption to
// its column.
QStringList salesRegisterHeader() {
    return {TLT("Invoice"),     TLT("Date"),      TLT("Customer"),
            QStringLiteral("Total (KES)"), QStringLiteral("VAT (KES)"), QStringLiteral("Payment")};
}

std::vector<std::vector<Json>> salesRegisterCells(const std::vector<Json>& rows) {
    // Null becomes empty text. The total and the VAT bypass this helper and stay numbers in their
    // cells.
    auto text = [](const Json& v) { return v.is_null() ? std::string() : asText(v); };
    std::vector<std::vector<Json>> out;
    out.reserve(rows.size());
    for (const Json& r : rows)
        out.push_back({Json(text(r.value("invoiceNumber", Json()))), Json(text(r.value("day", Json()))),
                       Json(text(r.value("customer", Json()))), Json(asNum(r.value("totalAmount", Json()))),
                       Json(asNum(r.value("tax_amount", Json()))), Json(text(r.value("paymentType", Json())))});
    return out;
}

QString salesRegisterFileName(const QString& key) { return QStringLiteral("Sales_Register_") + key + QStringLiteral(".xlsx"); }

} // namespace tillora
