#pragma once

// The forms in which a return goes to the store: a customer's return of a
// sale (to "sales-return") and a return of a purchase to its supplier (to
// "purchases-return"). Each is built from the document as it is stored now,
// never from a screen's older copy, and carries the figures the store will
// record, so the form shows before sending exactly what the return does.

#include "store/api.h"
#include "store/db.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <vector>

namespace tillora {

// What was typed for one line of the document ("" counts as nothing).
struct ReturnEntry {
    int64_t lineId = 0;
    QString typed;
};

// A return ready to send, with what it does to the document.
struct ReturnForm {
    FormFields fields;  // the form's text fields, indexed names as name[i]
    double value = 0;   // what the returned goods are worth
    double dueCut = 0;  // taken off what is still owed on the document
    double refund = 0;  // money handed back (to the customer, or by the supplier)
    double newDue = 0;  // the document after the return
    double newPaid = 0;
    double newTotal = 0;
    int lines = 0;      // lines with a quantity returned
};

// The customer return of a sale of the business. Every line of the sale is
// sent, in line order, 0 for those not returned; a line's amount is its
// share of what the sale was paid for (its net, scaled by the sale's total
// over its lines' nets, so a bill discount and tax count), and the refund
// is what the return is worth above the sale's unpaid part, never more than
// the sale brought in. Refusals (ApiException, the dialog stays open): the
// sale or a line is gone, "Record not found."; text that is not a number; a
// quantity below 0 or above what the line still holds, "You can return at
// most <qty> of <medicine>."; a fraction of a line sold in whole units;
// nothing to return, "Enter a quantity to return.".
ReturnForm buildSaleReturn(Db& db, int64_t businessId, int64_t saleId, const std::vector<ReturnEntry>& entries,
                           const QDateTime& now);

// Whether a sale of the business has nothing left to return: every line of
// it came back whole already (or it has none). False for a sale that is no
// longer there: the return itself then refuses with "Record not found.".
bool saleFullyReturned(Db& db, int64_t businessId, int64_t saleId);

// The return of a purchase to its supplier: only the lines with a quantity
// above 0 are sent, numbered from 0 in line order, with the same refusals.
ReturnForm buildPurchaseReturn(Db& db, int64_t businessId, int64_t purchaseId,
                               const std::vector<ReturnEntry>& entries, const QDateTime& now);

} // namespace tillora
