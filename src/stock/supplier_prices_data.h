#pragma once

#include "store/json.h"

#include <cstdint>
#include <vector>

namespace tillora {

class Db;

// What each supplier charged for one medicine of the business: one row per
// supplier (a purchase whose party row is gone is left out) with party_id,
// supplier, phone, times, low, high, lastDate and bought over the lines with a
// cost above 0, and last, the cost of the supplier's newest line of any cost
// (newest purchase date, and of lines of the same date the one entered last,
// the highest line id). Only suppliers with a line above 0 are listed. The
// cheapest last price first; equal ones by supplier name, then party id.
std::vector<Json> supplierPrices(Db& db, int64_t businessId, int64_t productId);

} // namespace tillora
