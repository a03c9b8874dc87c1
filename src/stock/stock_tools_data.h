#pragma once

// The small stock pages without widgets: the sale packs of a medicine and the
// one-time conversion of stock counted in packs, prices of many batches as
// cost plus a markup, and batches placed on hold and released.
//
// Each change runs on the database writer in one transaction of its own; the
// `db` it is given is the caller's connection, which only names the file and
// is never written.
#include "stock/stock_take_data.h"
#include "store/json.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tillora {

class Db;

// --- packs -------------------------------------------------------------------

// The medicine's packs, fewest units first.
std::vector<Json> productPacks(Db& db, int64_t businessId, int64_t productId);

// Adds a pack as typed: a name, more than 1 unit and a price above 0, else
// FormatError "Enter a pack name, more than 1 unit and a price.". With its
// activity row "Added pack", in one transaction.
int64_t addPack(Db& db, const AdjustBy& by, int64_t productId, const QString& productName, const QString& name,
                const QString& units, const QString& price);
// Deletes one pack of the business.
void deletePack(Db& db, int64_t businessId, int64_t packId);

// The reason written on the corrections a conversion makes; also what marks a
// medicine as converted.
inline constexpr const char* kConvertedReason = "Converted to single units";
// Whether the medicine's stock was converted once already.
bool packStockConverted(Db& db, int64_t businessId, int64_t productId);
// The units-per-pack typed for a conversion: a whole number from 2 to 10,000,
// else FormatError.
int conversionUnits(const QString& typed);
// Converts stock counted in packs into single units, once per medicine, in
// one transaction: each batch's quantity times n and its prices divided by n,
// a correction row per batch (reason "Converted to single units"), the
// reorder level times n, the activity row. Refuses (UserError) a second
// conversion and a medicine without batches; the batches converted.
int convertPackStock(Db& db, const AdjustBy& by, int64_t productId, int units);

// --- bulk pricing --------------------------------------------------------------

// The typed markup: a number above 0 and at most 10,000, else FormatError
// "Enter a markup above zero." (or the limit).
double markupOf(const QString& typed);
// cost × (1 + markup/100) rounded to cents, then up to a multiple of the step
// (none when the step is 0), in cents again.
double bulkPrice(double cost, double markup, double step);
// How many of the business's batches a bulk update would price.
int64_t bulkPriceCount(Db& db, int64_t businessId, bool onlyUnpriced);
struct BulkPriceResult {
    int64_t updated = 0;
    // Batches whose new retail price is below their wholesale or dealer price.
    int64_t belowTrade = 0;
};
// Prices the batches with a cost (only those without a price when asked) in
// one transaction with its activity row "Bulk price update".
BulkPriceResult applyBulkPrice(Db& db, const AdjustBy& by, double markup, bool onlyUnpriced, double step);

// --- holds ---------------------------------------------------------------------

// The business's holds, newest first.
std::vector<Json> batchHolds(Db& db, int64_t businessId);
// Puts the batch on hold with its activity row "Batch placed on hold", in one
// transaction; a batch held already is left as it is with no new row: false.
bool placeHold(Db& db, const AdjustBy& by, int64_t productId, const QString& productName,
               const std::optional<QString>& batchNo, const QString& reason, const QString& reference);
// Releases one of the business's holds with its activity row; false when it was gone.
bool releaseHold(Db& db, const AdjustBy& by, int64_t holdId);

} // namespace tillora
