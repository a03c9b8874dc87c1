#include "stock/stock_take_data.h"

#include "desk/kit/dialog.h"
#include "desk/formats.h"
#include "store/db.h"
#include "store/db_writer.h"
#include "store/errors.h"
#include "store/helpers.h"
#include "store/number_limits.h"
#include "store/pharmacy_logic.h"
#include "store/translatable.h"

#include <cmath>

namespace tillora {

const QStringList& adjustReasons() {
    static const QStringList reasons = {TLT("Count correction"), TLT("Expired"),   TLT("Damaged"),
                                        TLT("Theft or loss"),    TLT("Returned to supplier"), TLT("Donated")};
    return reasons;
}

namespace {

// The select list and the test every listed batch passes, whichever way the
// candidates are found.
constexpr const char* kTakeSelect =
    "SELECT st.id, st.product_id, st.batch_no, st.productStock, st.purchase_with_tax, st.expire_date, p.productName "
    "FROM products p CROSS JOIN stocks st ON st.product_id = p.id WHERE p.business_id = ? ";
constexpr const char* kTakeMatch =
    "AND +st.business_id = ? AND (p.productName LIKE ? OR p.productCode LIKE ? OR st.batch_no LIKE ?) "
    "ORDER BY p.productName COLLATE NOCASE, st.id LIMIT ?";

// Whether the medicines' trigram table can name every medicine whose name or
// code holds the text: 3 characters or more (it knows nothing shorter) and no
// LIKE wildcard, which a trigram would take literally. It folds case at least
// as widely as LIKE, so what it names is never fewer than LIKE finds.
bool trigramsAnswer(Db& db, const QString& text) {
    if (text.toUcs4().size() < 3 || text.contains(QLatin1Char('%')) || text.contains(QLatin1Char('_'))) return false;
    return db.count("SELECT COUNT(*) FROM sqlite_master WHERE name = 'product_search'") > 0;
}

// The text as one phrase of the trigram table, on the name and code columns.
std::string trigramPhrase(const QString& text) {
    std::string phrase = "{name code} : \"";
    for (const char c : sstr(text)) {
        if (c == '"') phrase += '"';
        phrase += c;
    }
    return phrase + '"';
}

} // namespace

std::vector<Json> stockTakeRows(Db& db, int64_t businessId, const QString& search) {
    const QString text = search.trimmed();
    const std::string like = "%" + sstr(text) + "%";
    const Args match{businessId, like, like, like, kStockTakeRows};
    // Medicines in name order down the listing index, each with its batches
    // by the product index, so the first 40 that match end the read. A text
    // that few medicines hold would walk every medicine and batch that way:
    // the walk then only opens the medicines the trigram table names or
    // whose batch numbers hold the text (a scan of a narrow index), and the
    // same test as before decides.
    if (trigramsAnswer(db, text)) {
        Args args{businessId, trigramPhrase(text), like};
        args.insert(args.end(), match.begin(), match.end());
        return db.query(std::string(kTakeSelect) +
                            "AND p.id IN (SELECT rowid FROM product_search WHERE product_search MATCH ? "
                            "UNION ALL SELECT product_id FROM stocks WHERE batch_no LIKE ?) " + kTakeMatch,
                        args);
    }
    Args args{businessId};
    args.insert(args.end(), match.begin(), match.end());
    return db.query(std::string(kTakeSelect) + kTakeMatch, args);
}

std::vector<Json> adjustmentHistory(Db& db, int64_t businessId) {
    return db.query("SELECT * FROM stock_adjustments WHERE business_id = ? ORDER BY id DESC LIMIT ?",
                    {businessId, kStockTakeHistory});
}

double countedQuantity(const QString& typed) {
    const std::optional<double> n = readNumber(typed);
    if (!n || !std::isfinite(*n) || *n < 0)
        throw FormatError(TLT("Enter the quantity counted: a number of 0 or more."));
    if (const auto refusal = limitRefusal(NumberKind::Quantity, *n, QStringLiteral("quantity counted")))
        throw FormatError(*refusal);
    return *n;
}

QString plainQty(double value) {
    if (!std::isfinite(value)) return QStringLiteral("0");
    QString text = QString::number(value, 'f', 6);
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    if (text == QLatin1String("-0")) text = QStringLiteral("0");
    return text;
}

AdjustResult recordAdjustment(Db& db, const AdjustBy& by, int64_t stockId, const QString& reason, double counted,
                              const std::string& adjustDate) {
    // Read under the write lock: what is on record now, not what the list
    // showed when it was read.
    const auto batch = db.queryOne("SELECT st.product_id, st.batch_no, st.productStock, st.purchase_with_tax, "
                                   "p.productName FROM stocks st JOIN products p ON p.id = st.product_id "
                                   "WHERE st.id = ? AND st.business_id = ?",
                                   {stockId, by.businessId});
    if (!batch) throw UserError(TLT("This batch is no longer in stock records."));
    AdjustResult result;
    result.systemQty = asNum((*batch)["productStock"]);
    result.counted = counted;
    result.difference = counted - result.systemQty;
    result.productId = asInt((*batch)["product_id"]);
    const Json name = (*batch)["productName"];
    result.productName = name.is_null() ? QString() : textOf(name);
    result.batchNo = (*batch)["batch_no"];
    // A cost stored below 0 values the movement at 0, never as a gain for a loss.
    result.unitCost = costForValue(asNum((*batch)["purchase_with_tax"]));
    const std::string now = stamp();
    db.run("UPDATE stocks SET productStock = ?, updated_at = ? WHERE id = ?", {counted, now, stockId});
    db.run("INSERT INTO stock_adjustments (business_id, stock_id, product_id, product_name, batch_no, system_qty, "
           "counted_qty, difference, unit_cost, reason, adjusted_by, adjust_date, created_at) "
           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
           {by.businessId, stockId, (*batch)["product_id"], name, result.batchNo, result.systemQty, counted,
            result.difference, result.unitCost, sstr(reason), sstr(by.userName), adjustDate, now});
    result.adjustmentId = db.lastInsertId();
    return result;
}

AdjustResult applyAdjustment(Db& db, const AdjustBy& by, int64_t stockId, const QString& reason, double counted) {
    if (!std::isfinite(counted) || counted < 0)
        throw FormatError(TLT("Enter the quantity counted: a number of 0 or more."));
    if (const auto refusal = limitRefusal(NumberKind::Quantity, counted, QStringLiteral("quantity counted")))
        throw FormatError(*refusal);
    AdjustResult result;
    DbWriter::write(db.path(), [&](Db& w) {
        result = recordAdjustment(w, by, stockId, reason, counted, today());
        auditRecord(w, TLT("Stock adjusted"), by.businessId,
                    result.productName + QStringLiteral(": ") + plainQty(result.systemQty) + QStringLiteral(" to ") +
                        plainQty(counted) + QStringLiteral(" (") + reason + QStringLiteral(")"),
                    by.userId, by.userName);
    });
    return result;
}

} // namespace tillora
