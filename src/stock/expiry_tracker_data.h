#pragma once

// What the Expiry Tracker shows and does, without widgets: the four expiry
// bands with their counts, the batches of one band and their value at cost,
// the supplier return list, the near-expiry mark-down worked out on whole
// cents, and the three writes (write-off, mark-down, hold), each one
// transaction with its activity row.
#include "stock/stock_take_data.h"
#include "store/json.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace tillora {

class Db;
struct TlSession;

// A band: its name and how many days ahead it reaches (-1: already expired).
struct ExpiryBand {
    QString name;
    int days = 0;
};

// "Expired", "Within 30 days", "Within 90 days", "Within 180 days", in that order.
const std::vector<ExpiryBand>& expiryBands();

// The first and last expiry day of a band, both included, as "yyyy-MM-dd":
// for a negative day count "0000-00-00" to yesterday, else today to today
// plus the days. The bands ahead all start today, so they overlap, and a
// batch that expires today is in them and not expired.
struct ExpiryRange {
    QString from;
    QString to;
};
ExpiryRange expiryRange(int days, const QDate& today);

// The most batches the list shows; the value and the return list cover the
// whole band.
inline constexpr int kExpiryListed = 300;

// What the page shows for one chosen band.
struct ExpiryView {
    std::vector<int64_t> counts; // batches in stock per band, in band order
    std::vector<Json> rows;      // the chosen band's first 300, soonest expiry first
    int64_t total = 0;           // batches in the chosen band
    double value = 0;            // quantity x unit cost over the whole band
};

// The business's batches in stock (quantity above 0) by band. A row: id,
// product_id, batch_no, productStock, purchase_with_tax, expire_date,
// productName. Batches without an expiry date, and batches whose medicine is
// not on record in the same pharmacy, are in no band. An unknown band name
// reads as "Expired".
ExpiryView loadExpiry(Db& db, int64_t businessId, const QString& band, const QDate& today);

// Every batch of the band, in the list's order (no cap): what the return
// list holds.
std::vector<Json> expiryBandRows(Db& db, int64_t businessId, const QString& band, const QDate& today);

// The return list: its name ("Supplier return list " + band), its header
// and one row per batch (medicine, batch, expiry as text; quantity and unit
// cost as numbers).
QString expiryReturnTitle(const QString& band);
QStringList expiryReturnHeader();
std::vector<std::vector<Json>> expiryReturnRows(const std::vector<Json>& rows);

// The price after a mark-down of `percent`: old x (1 - percent / 100),
// rounded up to a whole shilling, worked out on whole cents and hundredths
// of a percent so 20 at 70 % gives 6 and 99 at 20 % gives 80; never above the
// old price. None when nothing changes: a percent outside 0 < p < 100, a
// price of 0 or less, or a price the rounding would not lower (0.50 at 20 %).
std::optional<double> markedDownPrice(double oldPrice, double percent);

// What a mark-down did.
struct MarkDownResult {
    bool changed = false;
    double oldPrice = 0;
    double newPrice = 0; // the old price when nothing changed
};

// Marks the business's batch down by `percent` in one transaction: reads the
// batch's selling price inside it, writes the new price (updated_at now) and
// the activity row "Marked down near-expiry batch" ("<name> batch <no or ->:
// <old> to <new>", 2 decimals). Writes nothing when markedDownPrice gives
// none. UserError when the batch is gone.
MarkDownResult markDownBatch(const TlSession& session, int64_t stockId, double percent);

// Writes the business's batch off as "Expired": its quantity, read inside the
// write, becomes 0 with its stock_adjustments and activity rows.
AdjustResult writeOffBatch(const TlSession& session, int64_t stockId);

// Puts the row's batch on hold for a return to its supplier ("Near expiry, for
// supplier return", held by the signed-in user) unless it is held already,
// and writes the activity row "Batch placed on hold" in either case; one
// transaction.
void holdForReturn(const TlSession& session, const Json& row);

// The quantity the business's batch holds now; UserError when it is gone.
double batchQuantityNow(Db& db, int64_t businessId, int64_t stockId);

} // namespace tillora
