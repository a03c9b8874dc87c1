#pragma once

// What the stock take does, without widgets: the batches a search finds, the
// newest corrections, and the one transaction that sets a batch to a counted
// quantity and records the difference with its activity row.
#include "store/json.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace tillora {

class Db;

// The reasons the count dialog offers, the default first.
const QStringList& adjustReasons();

// The most batches the count list shows, and the most corrections the history shows.
inline constexpr int kStockTakeRows = 40;
inline constexpr int kStockTakeHistory = 100;

// The business's batches whose medicine name, code or batch number holds the
// trimmed text, by medicine name without regard to case; at most 40. Each row:
// id, product_id, batch_no, productStock, purchase_with_tax, expire_date,
// productName. Batches with nothing on hand count too.
std::vector<Json> stockTakeRows(Db& db, int64_t businessId, const QString& search);

// The business's newest corrections (every writer's), newest first; at most 100.
std::vector<Json> adjustmentHistory(Db& db, int64_t businessId);

// Who makes a correction.
struct AdjustBy {
    int64_t businessId = 0;
    int64_t userId = 0;
    QString userName;
};

// What a correction recorded, with the batch as it was read for it.
struct AdjustResult {
    int64_t adjustmentId = 0;
    double systemQty = 0;
    double counted = 0;
    double difference = 0;
    int64_t productId = 0;
    QString productName;
    Json batchNo; // as stored: null for a batch without number
    double unitCost = 0; // the cost the movement is valued at: never below 0 (costForValue)
};

// A count typed in the dialog: a number of 0 or more. FormatError
// "Enter the quantity counted: a number of 0 or more." otherwise.
double countedQuantity(const QString& typed);

// A quantity as it is, without thousands separators and without trailing
// zeros (2.5 stays 2.5, 48 is 48): what the dialog shows and prefills and
// what the activity row says, so saving the prefilled value changes nothing.
QString plainQty(double value);

// Sets the business's batch `stockId` to `counted` and records it, in one
// transaction on the database writer (`db`, the caller's connection, names
// the file and is never written): the batch's quantity and cost
// are read inside it, so a sale made since the list was read is not
// overwritten and the difference is the real one; the batch gets the count,
// a stock_adjustments row the figures (adjust_date the day "yyyy-MM-dd") and
// the activity log "Stock adjusted". A count that is not finite or below 0 is
// refused (FormatError); a batch that is gone (UserError). Nothing is written
// when anything fails.
AdjustResult applyAdjustment(Db& db, const AdjustBy& by, int64_t stockId, const QString& reason, double counted);

// The batch and its stock_adjustments row alone, on the caller's open
// transaction and without an activity row: for writers that record one
// activity row for a whole action of many batches. The batch's quantity and
// cost are read here, under the write lock; `adjustDate` is the row's
// adjust_date. UserError when the business has no such batch.
AdjustResult recordAdjustment(Db& db, const AdjustBy& by, int64_t stockId, const QString& reason, double counted,
                              const std::string& adjustDate);

} // namespace tillora
