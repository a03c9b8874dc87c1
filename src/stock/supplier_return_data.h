#pragma once

// What the Expired & Recalled Stock page does, without widgets: the batches
// to return or write off, the suppliers a return can go to, the credit typed
// in its dialog, and the one write that returns the ticked batches to a
// supplier against a credit note or writes them off.
#include "stock/stock_take_data.h"
#include "store/json.h"
#include "store/number_limits.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <set>
#include <vector>

namespace tillora {

class Db;

// How a write-off was disposed of, the default first.
const QStringList& disposalMethods();

// The days ahead the page's flag looks for batches about to expire.
inline constexpr int kExpiringDays = 90;

// The business's batches with stock above 0 that expired before `today` (or
// expire before today plus 90 days, with `expiring`), or that are held (a
// batch_holds row of the same medicine and batch number, a missing number
// counting as ""). By expiry date as text, undated first, then by id. Each
// row: id, product_id, productName, batch_no, expire_date, productStock,
// cost (the batch's purchase_with_tax), held (its number of holds),
// supplier_id (the party of the newest purchase that made the batch, null
// when none did) and supplier (the name of the newest such purchase's party
// that is still on record, null when none).
std::vector<Json> returnCandidates(Db& db, int64_t businessId, const QDate& today, bool expiring);

// The business's suppliers: id, name and due, by name.
std::vector<Json> returnSuppliers(Db& db, int64_t businessId);

// The rows whose id is ticked, in list order.
std::vector<Json> tickedRows(const std::vector<Json>& rows, const std::set<int64_t>& ticked);
// The units of the rows, and what they are worth at cost (productStock x
// cost summed, to the cent).
double unitsOf(const std::vector<Json>& rows);
double valueAtCost(const std::vector<Json>& rows);

// The largest credit note value taken: the shared limit of an amount; any
// more is a slip of the keyboard.
inline constexpr double kMaxCredit = kMaxAmount;

// The credit note value typed in the return dialog, to the cent: plain
// figures or with thousands separators ("1,200"). FormatError for an empty
// field, text that is no number, a value below 0 or above kMaxCredit, so
// nothing typed is ever taken as a credit of 0.
double creditValue(const QString& typed);

// How a credit settles what we owe a supplier: it comes off the balance down
// to 0 and no further; the rest is not applied. A balance of 0 or below
// (the supplier owes us) takes none of it and stays as it is.
struct CreditSplit {
    double applied = 0;
    double notApplied = 0;
    double newDue = 0;
};
CreditSplit splitCredit(double due, double credit);

// The dialog's warning while the typed credit is more than `due`: how much
// will not come off the balance; "" otherwise (also while the text is no
// number, which the save refuses).
QString creditWarning(const QString& supplierName, double due, const QString& typed);

// One return to a supplier, or one write-off, as the dialog hands it over.
struct ReturnRequest {
    bool toSupplier = false;
    std::vector<int64_t> stockIds; // the ticked batches, in list order
    int64_t supplierId = 0;        // a return's supplier (0: none chosen)
    double credit = 0;             // a return's credit note value
    QString method;                // a write-off's disposal method
    QString remarks;
};

// What the write recorded.
struct ReturnOutcome {
    QString docNo; // the credit note's number ("" for a write-off)
    int64_t docId = 0;
    int batches = 0;
    double units = 0;
    double valueAtCost = 0;
    double credit = 0;
    CreditSplit split;
};

// Returns the batches to the supplier against one credit note "CN", or
// writes them off, on the caller's open transaction (guardedWrite's): each
// batch's quantity and cost are read here, under the write lock, and the
// batch goes to 0 with a stock_adjustments row of exactly what it held; a
// return's credit note has one line per batch with that quantity and cost,
// the credit as its total, and notes telling any part of the credit that
// was more than we owed; the supplier's balance drops by the applied part.
// Refused, with nothing written: no batch (FormatError), a return without a
// supplier ("Choose the supplier.", FormatError) or with a credit that is
// not a number from 0 to kMaxCredit, a supplier or batch no longer on
// record, and a batch that holds nothing any more (sold or counted since the
// list was read; UserError naming it).
ReturnOutcome recordReturn(Db& db, const AdjustBy& by, const ReturnRequest& request);

// The activity row's action and detail, and the toast after the save.
QString returnAction(bool toSupplier);
QString returnDetail(const ReturnOutcome& outcome, bool toSupplier);
QString returnToast(const ReturnOutcome& outcome, bool toSupplier);

} // namespace tillora
