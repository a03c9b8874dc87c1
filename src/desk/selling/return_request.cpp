/*
 * Turns what was typed in a return dialog into the fields sent to the store. Both builders read
 * the document afresh, match the typed texts to its lines, check each quantity and pass the
 * quantities to docs::workOutReturn, whose figures fill both the sent fields and the amounts
 * shown. Refusals are thrown before any field is added. A sale sends each of its lines, zeros
 * included, while a purchase sends just the lines coming back. saleFullyReturned stands apart and
 * only asks whether anything is left.
 */
#include "desk/selling/return_request.h"

#include "desk/formats.h"
#include "store/formats.h"
#include "store/helpers.h"
#include "store/return_figures.h"
#include "store/translatable.h"

#include <cmath>
#include <map>
#include <optional>

namespace tillora {

namespace {

// A document and its lines (with the medicine's name), as stored now.
struct Document {
    Json row;
    std::vector<Json> lines;
};

// The business is checked on the document's own row, and the lines are then read by document id
// alone, so the first query must stay ahead of the second. Table and column names come from the
// fixed choices here; the ids are bound.
Document readDocument(Db& db, int64_t businessId, int64_t id, bool sale) {
    const std::string table = sale ? "sales" : "purchases";
    const std::string lines = sale ? "sale_details" : "purchase_details";
    const std::string key = sale ? "sale_id" : "purchase_id";
    const auto row = db.queryOne("SELECT * FROM " + table + " WHERE id=? AND business_id=?", {id, businessId});
    if (!row) throw ApiException(TLT("Record not found."));
    Document d;
    d.row = *row;
    // The LEFT JOIN keeps a line whose product row is gone; its name is then null and nameOf says
    // "this item". Ordering by id fixes the line order on which the field indexes rest.
    d.lines = db.query("SELECT d.*, p.productName AS productName FROM " + lines +
                           " d LEFT JOIN products p ON p.id=d.product_id WHERE d." + key + "=? ORDER BY d.id",
                       {id});
    return d;
}

QString nameOf(const Json& line) {
    const Json name = line.value("productName", Json());
    return name.is_null() ? QStringLiteral("this item") : textOf(name);
}

bool whole(double v) { return std::fabs(v - std::round(v)) < docs::kQtyEpsilon; }

// What was typed for each line of the document, in line order; a typed line
// the document no longer has means the document changed under the form.
std::vector<QString> typedPerLine(const Document& d, const std::vector<ReturnEntry>& entries) {
    std::map<int64_t, QString> typed;
    // If a line id is entered twice, the later text wins.
    for (const ReturnEntry& e : entries) typed[e.lineId] = e.typed;
    std::vector<QString> out;
    for (const Json& line : d.lines) {
        const auto it = typed.find(asInt(line["id"]));
        out.push_back(it == typed.end() ? QString() : it->second);
        // Matched entries are taken out, so anything left over names a line the document lacks.
        // Even a blank entry for such a line refuses the return.
        if (it != typed.end()) typed.erase(it);
    }
    if (!typed.empty()) throw ApiException(TLT("Record not found."));
    return out;
}

// The quantity typed for a line, checked against what it still holds.
double quantityFor(const Json& line, const QString& text) {
    const QString t = text.trimmed();
    const double left = num(line["quantities"]);
    // Blank text means nothing returned and must be caught before parsing, or an untouched line
    // would be refused as not a number.
    if (t.isEmpty()) return 0;
    const std::optional<double> v = readNumber(t);
    if (!v || !std::isfinite(*v))
        throw ApiException(tlFill(TLT("\"%1\" is not a number. Enter the quantity of %2 to return."), {t, nameOf(line)}));
    // The allowance applies to the upper bound only, so a remainder with a rounding error can
    // still be returned in full, while any negative quantity is refused.
    if (*v < 0 || *v > left + docs::kQtyEpsilon)
        throw ApiException(tlFill(TLT("You can return at most %1 of %2."), {qty(Json(left)), nameOf(line)}));
    // A line sold in whole units comes back in whole units.
    if (whole(left) && !whole(*v))
        throw ApiException(tlFill(TLT("%1 was sold in whole units. Enter a whole number to return."), {nameOf(line)}));
    // The whole-unit rule goes by what is left: with 10 left, 2.5 is refused; with 2.5 left, 1.25
    // passes.
    return *v;
}

QString plain(double v, int decimals) { return QString::number(v, 'f', decimals); }
// Fifteen significant digits write 0.1 as "0.1" and 2 as "2", without binary noise or the padding
// that plain gives money.
QString plainQty(double v) { return QString::number(v, 'g', 15); }
std::string s(const QString& t) { return t.toStdString(); }
std::string indexed(const char* name, size_t i) { return std::string(name) + "[" + std::to_string(i) + "]"; }

// The local time of sending: ISO-8601 with a T, milliseconds and no zone.
std::string isoNow(const QDateTime& now) { return s(storedTime(now, StoredTime::iso)); }

// The value, the cut in the debt and the refund arrive in cents and are converted; the new totals
// are copied unchanged.
void fillFigures(ReturnForm& form, const docs::ReturnFigures& f) {
    form.value = docs::fromCents(f.value);
    form.dueCut = docs::fromCents(f.settled.dueCut);
    form.refund = docs::fromCents(f.settled.refund);
    form.newDue = f.newDue;
    form.newPaid = f.newPaid;
    form.newTotal = f.newTotal;
}

// The discount is a parameter because the two returns differ: a sale passes keptDiscount, a
// purchase passes discount.
void addTotals(ReturnForm& form, const docs::ReturnFigures& f, double discount) {
    form.fields.emplace_back("dueAmount", s(plain(f.newDue, 2)));
    form.fields.emplace_back("paidAmount", s(plain(f.newPaid, 2)));
    form.fields.emplace_back("totalAmount", s(plain(f.newTotal, 2)));
    form.fields.emplace_back("discountAmount", s(plain(discount, 2)));
}

} // namespace

ReturnForm buildSaleReturn(Db& db, int64_t businessId, int64_t saleId, const std::vector<ReturnEntry>& entries,
                           const QDateTime& now) {
    const Document d = readDocument(db, businessId, saleId, true);
    const std::vector<QString> typed = typedPerLine(d, entries);
    // Holds one quantity per document line, zeros included, so index i means the same line in
    // d.lines, qtys, the pieces and the sent fields.
    Json qtys = Json::array();
    ReturnForm form;
    for (size_t i = 0; i < d.lines.size(); ++i) {
        const double v = quantityFor(d.lines[i], typed[i]);
        qtys.push_back(v);
        if (v > 0) ++form.lines;
    }
    if (form.lines == 0) throw ApiException(TLT("Enter a quantity to return."));

    const docs::ReturnFigures f = docs::workOutReturn(db, docs::kSaleLines, saleId, d.row, d.lines, qtys);
    fillFigures(form, f);
    form.fields.emplace_back("sale_id", std::to_string(saleId));
    form.fields.emplace_back("return_date", isoNow(now));
    for (size_t i = 0; i < d.lines.size(); ++i) {
        const Json& line = d.lines[i];
        // A line already returned in full has q at 0, which the test below keeps out of the
        // division. With q 10, v 4 and a profit of 50, the line keeps 50 * 6 / 10 = 30.
        const double q = num(line["quantities"]);
        const double v = num(qtys[i]);
        // The profit that stays on the line after the return.
        const double kept = q > 0 ? roundTo(num(line["lossProfit"]) * (q - v) / q) : 0;
        form.fields.emplace_back(indexed("sale_detail_id", i), std::to_string(asInt(line["id"])));
        form.fields.emplace_back(indexed("return_qty", i), s(plainQty(v)));
        form.fields.emplace_back(indexed("return_amount", i), s(plain(docs::fromCents(f.pieces[i]), 2)));
        form.fields.emplace_back(indexed("lossProfit", i), s(plain(kept, 2)));
    }
    // The sale keeps the bill discount of what the customer keeps.
    addTotals(form, f, f.keptDiscount);
    return form;
}

bool saleFullyReturned(Db& db, int64_t businessId, int64_t saleId) {
    // The count hangs on the sale's own row: a missing sale gives no row and so false, a sale
    // without lines counts 0 and so true. Comparing with the epsilon keeps a rounding remainder
    // from counting as goods left.
    const auto row = db.queryOne("SELECT (SELECT COUNT(*) FROM sale_details d WHERE d.sale_id = s.id AND "
                                 "d.quantities > ?) AS open FROM sales s WHERE s.id = ? AND s.business_id = ?",
                                 {docs::kQtyEpsilon, saleId, businessId});
    return row && asInt(row->value("open", Json())) == 0;
}

ReturnForm buildPurchaseReturn(Db& db, int64_t businessId, int64_t purchaseId,
                               const std::vector<ReturnEntry>& entries, const QDateTime& now) {
    const Document d = readDocument(db, businessId, purchaseId, false);
    const std::vector<QString> typed = typedPerLine(d, entries);
    std::vector<Json> lines;
    Json qtys = Json::array();
    for (size_t i = 0; i < d.lines.size(); ++i) {
        const double v = quantityFor(d.lines[i], typed[i]);
        // Skipped lines enter neither list, so lines and qtys stay parallel.
        if (v <= 0) continue;
        lines.push_back(d.lines[i]);
        qtys.push_back(v);
    }
    if (lines.empty()) throw ApiException(TLT("Enter a quantity to return."));

    const docs::ReturnFigures f = docs::workOutReturn(db, docs::kPurchaseLines, purchaseId, d.row, lines, qtys);
    ReturnForm form;
    form.lines = static_cast<int>(lines.size());
    fillFigures(form, f);
    form.fields.emplace_back("purchase_id", std::to_string(purchaseId));
    form.fields.emplace_back("return_date", isoNow(now));
    for (size_t i = 0; i < lines.size(); ++i) {
        // The index counts the sent lines, not the document's: if only the first and third come
        // back, they go as 0 and 1, and the detail id tells which line is meant.
        form.fields.emplace_back(indexed("purchase_detail_id", i), std::to_string(asInt(lines[i]["id"])));
        form.fields.emplace_back(indexed("return_qty", i), s(plainQty(num(qtys[i]))));
        form.fields.emplace_back(indexed("return_amount", i), s(plain(docs::fromCents(f.pieces[i]), 2)));
    }
    addTotals(form, f, f.discount);
    return form;
}

} // namespace tillora
