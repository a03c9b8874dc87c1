/*
 * Finds the batches that can go back to a supplier or be written off, works out what they and a
 * credit are worth, and records the outcome. The rows of returnCandidates() are narrowed by the
 * ticks and summed; the typed credit passes through creditValue() and reaches recordReturn() in a
 * request, whose outcome the last functions turn into log and toast text. The warning shown while
 * typing and the final write share splitCredit(), so both follow one rule. Whether part of a
 * credit is left over is decided in whole cents throughout.
 */
#include "stock/supplier_return_data.h"
#include "desk/kit/swahili.h"

#include "desk/formats.h"
#include "desk/kit/dialog.h"
#include "store/db.h"
#include "store/documents.h"
#include "store/errors.h"
#include "store/helpers.h"
#include "store/return_figures.h"
#include "store/translatable.h"

#include <cmath>

namespace tillora {

// recordReturn() falls back to the first entry when a request names no method, so a change of
// order changes what such a write-off is recorded as. The chosen words become the start of each
// adjustment's reason.
const QStringList& disposalMethods() {
    static const QStringList methods = {QStringLiteral("Destroyed under pharmacist supervision"),
                                        QStringLiteral("Handed to PPB-approved disposal company"),
                                        QStringLiteral("Damaged or broken"), QStringLiteral("Lost or stolen")};
    return methods;
}

// UNION, unlike UNION ALL, drops repeated ids, so a batch that is both expired and held, or held
// several times, is listed once.
std::vector<Json> returnCandidates(Db& db, int64_t businessId, const QDate& today, bool expiring) {
    // The comparison with the cut-off is strict. On 1 March with the flag set the cut-off is 30
    // May: a batch expiring on 29 May is taken, one expiring on 30 May is not unless it is held.
    // Without the flag, a batch that expires today does not count as expired yet.
    const std::string cutoff = sstr(sqlDay(expiring ? today.addDays(kExpiringDays) : today));
    // The dated batches before the cut-off are one range of the in-stock
    // expiry index; the held ones are the few batches of the hold rows, each
    // hold looking up its medicine's batches (CROSS JOIN keeps the holds
    // outside: the other way round reads every batch of the business). Each
    // batch's newest purchase is the last entry of its run in the purchase
    // lines' batch index.
    return db.query(
        "WITH picked(id) AS ("
        " SELECT st.id FROM stocks st WHERE st.business_id = ?1 AND st.productStock > 0"
        "  AND st.expire_date > '' AND st.expire_date < ?2 AND TRIM(st.expire_date) <> ''"
        " UNION"
        " SELECT st.id FROM batch_holds h CROSS JOIN stocks st ON st.product_id = h.product_id"
        "  AND COALESCE(st.batch_no, '') = COALESCE(h.batch_no, '')"
        "  WHERE st.business_id = ?1 AND st.productStock > 0) "
        "SELECT st.id, st.product_id, p.productName, st.batch_no, st.expire_date, st.productStock, "
        "st.purchase_with_tax AS cost, "
        "(SELECT COUNT(*) FROM batch_holds h WHERE h.product_id = st.product_id "
        "  AND COALESCE(h.batch_no, '') = COALESCE(st.batch_no, '')) AS held, "
        "(SELECT pu.party_id FROM purchase_details pd JOIN purchases pu ON pu.id = pd.purchase_id "
        "  WHERE pd.stock_id = st.id AND pu.business_id = ?1 ORDER BY pd.purchase_id DESC LIMIT 1) AS supplier_id, "
        "(SELECT pa.name FROM purchase_details pd JOIN purchases pu ON pu.id = pd.purchase_id "
        "  JOIN parties pa ON pa.id = pu.party_id "
        "  WHERE pd.stock_id = st.id AND pu.business_id = ?1 ORDER BY pd.purchase_id DESC LIMIT 1) AS supplier "
        "FROM picked JOIN stocks st ON st.id = picked.id JOIN products p ON p.id = st.product_id "
        "ORDER BY st.expire_date, st.id",
        {businessId, cutoff});
}

// The balance read here can be out of date by the time of the save, so recordReturn() reads it
// again.
std::vector<Json> returnSuppliers(Db& db, int64_t businessId) {
    return db.query("SELECT id, name, due FROM parties WHERE business_id = ? AND type = 'Supplier' "
                    "ORDER BY name COLLATE NOCASE, id",
                    {businessId});
}

// A ticked id that no row has is passed over silently, so a tick left from an earlier list adds
// nothing to the sums.
std::vector<Json> tickedRows(const std::vector<Json>& rows, const std::set<int64_t>& ticked) {
    std::vector<Json> out;
    for (const Json& r : rows)
        if (ticked.count(asInt(r["id"]))) out.push_back(r);
    return out;
}

double unitsOf(const std::vector<Json>& rows) {
    double units = 0;
    for (const Json& r : rows) units += asNum(r["productStock"]);
    return units;
}

double valueAtCost(const std::vector<Json>& rows) {
    double value = 0;
    for (const Json& r : rows) value += asNum(r["productStock"]) * asNum(r["cost"]);
    // Rounded once, after the sum: two single units at 0.004 give 0.008 and so 0.01, where
    // rounding each row would give 0.
    return roundTo(value, 2);
}

double creditValue(const QString& typed) {
    const QString t = typed.trimmed();
    if (t.isEmpty())
        throw FormatError(TLT("Enter the credit note value: what the supplier credits, 0 for nothing."));
    const std::optional<double> value = readNumber(t);
    if (!value)
        throw FormatError(tlFill(TLT("\"%1\" is not an amount. Enter the credit note value in figures, such as "
                                         "1,200 or 1200.50."), {t}));
    // Rounding comes before the range checks, so -0.004 turns into a negative zero and passes as
    // no credit; the return below removes its sign.
    const double credit = roundTo(*value, 2);
    if (credit < 0)
        throw FormatError(TLT("The credit note value cannot be below 0: a credit lowers what you owe."));
    if (credit > kMaxCredit)
        throw FormatError(tlFill(TLT("Enter a credit note value of at most %1."), {kes(kMaxCredit)}));
    return credit == 0 ? 0.0 : credit; // never -0
}

// Due 500 and credit 800 give 500 applied, 300 not applied and a new balance of 0. Due -200 and
// credit 100 give 0 applied, 100 not applied and a balance still at -200. The test for a positive
// balance also protects std::clamp, whose behaviour is undefined when the upper bound is below the
// lower one.
CreditSplit splitCredit(double due, double credit) {
    const int64_t owed = docs::cents(due);
    const int64_t given = docs::cents(credit);
    const int64_t applied = owed > 0 ? std::clamp<int64_t>(given, 0, owed) : 0;
    CreditSplit s;
    s.applied = docs::fromCents(applied);
    s.notApplied = docs::fromCents(given - applied);
    s.newDue = docs::fromCents(owed - applied);
    return s;
}

QString creditWarning(const QString& supplierName, double due, const QString& typed) {
    const std::optional<double> value = readNumber(typed.trimmed());
    if (!value || *value < 0 || *value > kMaxCredit) return {};
    const CreditSplit s = splitCredit(due, roundTo(*value, 2));
    if (docs::cents(s.notApplied) <= 0) return {};
    // A negative balance is shown as 0 owed, since the supplier then owes us.
    return kes(s.notApplied) + QStringLiteral(" of this credit is more than you owe ") + supplierName +
           QStringLiteral(" (") + kes(docs::fromCents(std::max<int64_t>(docs::cents(due), 0))) +
           QStringLiteral(") and will not come off the balance. It is noted on the credit note.");
}

namespace {

// A credit note line's name: the medicine, " batch " and the number ("-"
// for a batch without one).
QString lineName(const AdjustResult& a) {
    const QString batch = a.batchNo.is_null() ? QString() : textOf(a.batchNo).trimmed();
    return a.productName + QStringLiteral(" batch ") + (batch.isEmpty() ? QStringLiteral("-") : batch);
}

QString notAppliedNote(const ReturnOutcome& o) {
    return kes(o.split.notApplied) + QStringLiteral(" of this credit was not applied: it is more than was owed.");
}

} // namespace

// The request is checked first, then the note is numbered, the batches are emptied, and the note
// and the balance are written last. A failure can come after some batches are already at 0, so the
// caller must roll its transaction back when this throws.
ReturnOutcome recordReturn(Db& db, const AdjustBy& by, const ReturnRequest& request) {
    // Repeated ids are dropped in order of first appearance: 7, 3, 7 becomes 7, 3. A second pass
    // over batch 7 would find it empty and refuse the whole return.
    std::vector<int64_t> ids;
    for (const int64_t id : request.stockIds)
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    if (ids.empty()) throw FormatError(TLT("Tick the batches first."));
    const QString remarks = request.remarks.trimmed();

    ReturnOutcome out;
    std::optional<Json> supplier;
    if (request.toSupplier) {
        if (request.supplierId <= 0) throw FormatError(TLT("Choose the supplier."));
        // NaN is neither below 0 nor above the limit, so the two comparisons alone would let it
        // through; isfinite() stops it.
        if (!std::isfinite(request.credit) || request.credit < 0 || request.credit > kMaxCredit)
            throw FormatError(tlFill(TLT("Enter a credit note value from 0 to %1."), {kes(kMaxCredit)}));
        out.credit = roundTo(request.credit, 2);
        supplier = db.queryOne("SELECT id, name, due FROM parties WHERE id = ? AND business_id = ? AND "
                               "type = 'Supplier'",
                               {request.supplierId, by.businessId});
        if (!supplier) throw UserError(TLT("This supplier is no longer on record. Choose the supplier again."));
        // Numbered first: every batch's reason names the note.
        out.docNo = nextDocNo(db, QStringLiteral("CN"));
    }
    // Remarks follow the reason after a colon: "Damaged or broken" with the remark "fell off the
    // shelf" is recorded as "Damaged or broken: fell off the shelf".
    QString reason = request.toSupplier ? QStringLiteral("Returned to supplier (") + out.docNo + QLatin1Char(')')
                                        : (request.method.trimmed().isEmpty() ? disposalMethods().front()
                                                                              : request.method.trimmed());
    if (!remarks.isEmpty()) reason += QStringLiteral(": ") + remarks;

    // One time for the whole operation, so the adjustments, the credit note and the supplier's row
    // carry the same stamp.
    const std::string now = stamp();
    std::vector<DocLine> lines;
    double value = 0;
    for (const int64_t id : ids) {
        // The batch is set to 0 and the result tells what it held before, which is the quantity
        // returned. The check follows the write, so an empty batch is refused by throwing and
        // leaves the undoing to the rollback. Written as a negation, it also refuses a quantity
        // that is NaN.
        const AdjustResult a = recordAdjustment(db, by, id, reason, 0, now);
        if (!(a.systemQty > 0))
            throw UserError(tlFill(TLT("%1 holds nothing now: it was sold or counted since the list was read. Close this "
                                       "window and choose from the list again."),
                                   {lineName(a)}));
        out.units += a.systemQty;
        value += a.systemQty * a.unitCost;
        lines.push_back(DocLine{a.productId, lineName(a), a.systemQty, a.unitCost});
    }
    out.batches = static_cast<int>(ids.size());
    out.valueAtCost = roundTo(value, 2);

    if (request.toSupplier) {
        // Split against the balance read above in this same transaction, not the one the dialog
        // showed.
        out.split = splitCredit(asNum((*supplier)["due"]), out.credit);
        NewDocument doc;
        doc.businessId = by.businessId;
        doc.docType = QStringLiteral("CN");
        doc.partyId = request.supplierId;
        doc.partyName = textOf((*supplier)["name"]);
        doc.docDate = qstr(now.substr(0, 10));
        doc.status = QStringLiteral("Credited");
        doc.lines = lines;
        doc.notes = remarks;
        if (docs::cents(out.split.notApplied) > 0)
            doc.notes += (remarks.isEmpty() ? QString() : QStringLiteral("\n")) + notAppliedNote(out);
        doc.createdBy = by.userName;
        doc.createdAt = qstr(now);
        // The total is what the supplier credits, not the sum of the lines: goods worth 1,000 at
        // cost with a credit of 700 make a note of 700.
        doc.total = out.credit;
        const InsertedDocument made = insertDocument(db, doc);
        // The reasons already written name the number taken earlier. If the inserted note got
        // another one, they would point to the wrong document, so the whole return is given up.
        if (made.docNo != out.docNo) throw UserError(TLT("The credit note could not be numbered. Try again."));
        out.docId = made.id;
        // The new balance is stored as a finished figure, not subtracted in SQL, so it is right
        // only while nothing else changes the balance between the read above and this line.
        db.run("UPDATE parties SET due = ?, updated_at = ? WHERE id = ?",
               {out.split.newDue, now, request.supplierId});
    }
    return out;
}

QString returnAction(bool toSupplier) {
    return toSupplier ? TLT("Returned expired stock to supplier") : TLT("Wrote off stock");
}

// The amount after the batch count is the value at cost, not the credit; of the credit, only a
// part left over is mentioned.
QString returnDetail(const ReturnOutcome& o, bool toSupplier) {
    // Kept in the activity log, which is written in English.
    QString detail = tlCountFor(QStringLiteral("en"), static_cast<qint64>(o.batches), QStringLiteral("batch"),
                                QStringLiteral("batches")) +
                     QStringLiteral(", ") + kes(o.valueAtCost);
    if (toSupplier && docs::cents(o.split.notApplied) > 0)
        detail += QStringLiteral("; ") + kes(o.split.notApplied) + QStringLiteral(" of credit note ") + o.docNo +
                  QStringLiteral(" not applied (more than was owed)");
    return detail;
}

QString returnToast(const ReturnOutcome& o, bool toSupplier) {
    if (!toSupplier) return QStringLiteral("Write-off recorded. It appears in Stock Losses and on the stock card.");
    QString text = QStringLiteral("Return recorded and supplier balance reduced.");
    // The same test in cents decides whether recordReturn() adds its remark to the note, so the
    // toast sends the user there only when the remark exists.
    if (docs::cents(o.split.notApplied) > 0)
        text += QLatin1Char(' ') + kes(o.split.notApplied) + QStringLiteral(" was more than you owed; it is noted on ") +
                o.docNo + QLatin1Char('.');
    return text;
}

} // namespace tillora
